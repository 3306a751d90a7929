#!/usr/bin/python3
"""Writes the expected unit-cell contents of the test SHELX files, expanded by gemmi.

Run with Debian's interpreter, which sees python3-gemmi:
    /usr/bin/python3 tools/make_shelx_expectations.py [DATA_FOLDER]

DATA_FOLDER defaults to shared/data beside the work tree (or beside its folder). gemmi does not read SHELX
files, so the few instructions that place atoms are parsed here: TITL opens the atom
section and END closes it, REM and L.S. lines are skipped, CELL, LATT, SYMM, SFAC and
FVAR are read, and every other line of the atom section whose first word has at most
three letters is an atom (name, SFAC number, x, y, z; fixed parameters 10 + v and
free-variable references m * 10 + p decoded). The space group is found from the
operators (SYMM, the LATT centring and, for a positive LATT, the inversion) with
gemmi.find_spacegroup_by_ops, and one unit cell is expanded with gemmi's
get_all_unit_cell_sites. The multiset of (element, x, y, z) is written with fractional
positions rounded to 1e-3 and reduced into [0, 1).

Output: tests/structure/fixtures/foreign/shelx_unit_cell_sites.txt, in the layout of
cif_unit_cell_sites.txt (the block column holds the space group found):
    file NAME GROUP SITES CELL_ATOMS
    El x y z
    skip NAME REASON
"""
import math
import os
import re
import sys
from fractions import Fraction

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
OUT = os.path.join(ROOT, 'tests', 'structure', 'fixtures', 'foreign', 'shelx_unit_cell_sites.txt')

CENTRING = {
    1: [],
    2: ['x+1/2,y+1/2,z+1/2'],
    3: ['x+2/3,y+1/3,z+1/3', 'x+1/3,y+2/3,z+2/3'],
    4: ['x,y+1/2,z+1/2', 'x+1/2,y,z+1/2', 'x+1/2,y+1/2,z'],
    5: ['x,y+1/2,z+1/2'],
    6: ['x+1/2,y,z+1/2'],
    7: ['x+1/2,y+1/2,z'],
}


def reduced(v):
    n = int(round(v * 1000.0)) % 1000
    return '%.3f' % (n / 1000.0)


def number(text):
    try:
        v = float(text)
    except ValueError:
        return None
    return v if math.isfinite(v) else None


def triplet(text):
    """A SYMM operator in the form gemmi reads: lower case, decimals as fractions."""
    def fraction(m):
        f = Fraction(m.group(0)).limit_denominator(24)
        return '%d/%d' % (f.numerator, f.denominator)
    return re.sub(r'\d*\.\d+|\d+\.\d*', fraction, text.lower().replace(' ', ''))


def decode(v, fvar):
    a = abs(v)
    if a <= 19.0:
        return v - 10.0 if v > 5.0 else v
    m = int(a / 10.0)
    p = a - 10.0 * m
    fv = fvar[m - 1]
    return fv * p if v >= 0 else p * (1.0 - fv)


def element_of(symbol):
    e = gemmi.Element(symbol)
    return e.name if e.atomic_number > 0 else None


def parse(path):
    cell = None
    latt = 1
    symm = []
    sfac = []
    fvar = []
    atoms = []
    in_atoms = False
    with open(path, 'rb') as f:
        text = f.read().replace(b'\0', b' ').replace(b'\r', b'').decode('latin-1')
    for line in text.split('\n'):
        fields = line[:80].split()
        if not fields or not fields[0][0].isalpha():
            continue
        letters = re.match(r'[A-Za-z]*', fields[0]).group(0).upper()
        if letters == 'REM':
            continue
        if len(letters) >= 4:
            key = letters[:3]
            if key == 'TIT':
                in_atoms = True
            elif key == 'CEL':
                cell = [float(x) for x in fields[2:8]]
            elif key == 'LAT':
                latt = int(float(fields[1]))
            elif key == 'SYM':
                symm.append(triplet(line[:80].split(None, 1)[1]))
            elif key == 'FVA':
                fvar += [math.fmod(float(x), 10.0) for x in fields[1:]]
            elif key == 'SFA':
                sfac += [x for x in fields[1:] if x[0].isalpha()]
            continue
        if not in_atoms:
            continue
        if letters == 'END':
            in_atoms = False
            continue
        if fields[0].upper().startswith('L.S'):
            continue
        values = [number(x) for x in fields[1:5]]
        if len(values) < 4 or None in values:
            continue
        n = int(values[0])
        element = element_of(sfac[n - 1]) if 1 <= n <= len(sfac) else None
        atoms.append((fields[0], element, [decode(v, fvar) for v in values[1:]]))
    return cell, latt, symm, atoms


def expansion(path):
    cell, latt, symm, atoms = parse(path)
    if not atoms:
        return None, 'no atoms'
    if any(element is None for _, element, _ in atoms):
        return None, 'an atom without SFAC element'
    ops = ['x,y,z'] + symm
    if latt > 0:
        ops.append('-x,-y,-z')
    ops += CENTRING.get(abs(latt), CENTRING[2])
    group = gemmi.GroupOps([gemmi.Op(o) for o in ops])
    group.add_missing_elements()
    sg = gemmi.find_spacegroup_by_ops(group)
    if sg is None:
        return None, 'operators form no known space group'
    st = gemmi.SmallStructure()
    st.cell = gemmi.UnitCell(*cell)
    st.spacegroup_hm = sg.xhm()
    for name, element, xyz in atoms:
        site = gemmi.SmallStructure.Site()
        site.label = name
        site.type_symbol = element
        site.element = gemmi.Element(element)
        site.fract = gemmi.Fractional(*xyz)
        site.occ = 1.0
        st.add_site(site)
    st.setup_cell_images()
    sites = []
    for s in st.get_all_unit_cell_sites():
        sites.append((s.element.name, reduced(s.fract.x), reduced(s.fract.y), reduced(s.fract.z)))
    return (sg.xhm().replace(' ', '_'), len(atoms), sorted(sites)), None


def main():
    beside = [os.path.join(os.path.dirname(ROOT), 'shared', 'data'),
              os.path.join(os.path.dirname(os.path.dirname(ROOT)), 'shared', 'data')]
    data = sys.argv[1] if len(sys.argv) > 1 else next((d for d in beside if os.path.isdir(d)), beside[0])
    folder = os.path.join(data, 'shelx')
    lines = ['# Unit-cell contents of the SHELX files of the shared test data, expanded by gemmi %s.'
             % gemmi.__version__,
             '# Written by tools/make_shelx_expectations.py; do not edit.']
    for name in sorted(os.listdir(folder)):
        result, reason = expansion(os.path.join(folder, name))
        if result is None:
            lines.append('skip %s %s' % (name, reason))
            continue
        group, count, sites = result
        lines.append('file %s %s %d %d' % (name, group, count, len(sites)))
        lines.extend('%s %s %s %s' % s for s in sites)
    with open(OUT, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
