#!/usr/bin/python3
"""Writes the expected unit-cell contents of the test CIF files, computed by gemmi.

Run with Debian's interpreter, which sees python3-gemmi:
    /usr/bin/python3 tools/make_cif_expectations.py [DATA_FOLDER]

DATA_FOLDER defaults to ../shared/data beside the work tree. For every file of its
cif/ folder that gemmi reads (its first data block with atom sites), the expansion of one unit cell
(gemmi's get_all_unit_cell_sites) is written as a multiset of
(element, x, y, z): fractional positions rounded to 1e-3 and reduced into [0, 1).
Where gemmi knows no space group for the H-M symbol but the file has an operator
loop, the group is found from those operators (gemmi.find_spacegroup_by_ops).

Output: tests/structure/fixtures/foreign/cif_unit_cell_sites.txt
    # comment lines
    file NAME BLOCK SITES CELL_ATOMS  one header per file (BLOCK: the data block used)
    El x y z                          the sorted multiset, one site per line
    skip NAME REASON                  files without an independent expansion
"""
import math
import os
import sys

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
OUT = os.path.join(ROOT, 'tests', 'structure', 'fixtures', 'foreign', 'cif_unit_cell_sites.txt')


def reduced(v):
    n = int(round(v * 1000.0)) % 1000
    return '%.3f' % (n / 1000.0)


def operator_loop(block):
    for tag in ('_space_group_symop_operation_xyz', '_symmetry_equiv_pos_as_xyz'):
        values = list(block.find_values(tag))
        if values:
            return [gemmi.cif.as_string(v) for v in values]
    return []


def atom_block(path):
    """The block with atom sites (files with several blocks: the first such block)."""
    doc = gemmi.cif.read_file(path)
    for block in doc:
        if block.find_values('_atom_site_fract_x'):
            return block
    return doc.sole_block()


def expansion(path):
    block = atom_block(path)
    if block.find_values('_space_group_symop_ssg_operation_algebraic'):
        return None, 'superspace symmetry (modulated structure)'
    st = gemmi.make_small_structure_from_block(block)
    if any(math.isnan(s.fract.x) or math.isnan(s.fract.y) or math.isnan(s.fract.z) for s in st.sites):
        return None, 'sites without coordinates'
    if st.find_spacegroup() is None:
        ops = operator_loop(block)
        if not ops:
            if st.spacegroup_hm.strip():
                return None, 'gemmi knows no space group "%s"' % st.spacegroup_hm.strip()
        else:
            sg = gemmi.find_spacegroup_by_ops(gemmi.GroupOps([gemmi.Op(o) for o in ops]))
            if sg is None:
                return None, 'operators form no known space group'
            st.spacegroup_hm = sg.xhm()
            st.setup_cell_images()
    sites = []
    for s in st.get_all_unit_cell_sites():
        sites.append((s.element.name, reduced(s.fract.x), reduced(s.fract.y), reduced(s.fract.z)))
    return (block.name, len(st.sites), sorted(sites)), None


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(ROOT), 'shared', 'data')
    folder = os.path.join(data, 'cif')
    lines = ['# Unit-cell contents of the CIF files of the shared test data, by gemmi %s.' % gemmi.__version__,
             '# Written by tools/make_cif_expectations.py; do not edit.']
    for name in sorted(os.listdir(folder)):
        if not name.endswith('.cif'):
            continue
        path = os.path.join(folder, name)
        try:
            result, reason = expansion(path)
        except Exception as e:  # gemmi does not read the file
            result, reason = None, 'gemmi: %s' % str(e).replace(path, name).replace('\n', ' ')
        if result is None:
            lines.append('skip %s %s' % (name, reason))
            continue
        block, count, sites = result
        lines.append('file %s %s %d %d' % (name, block, count, len(sites)))
        lines.extend('%s %s %s %s' % s for s in sites)
    with open(OUT, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
