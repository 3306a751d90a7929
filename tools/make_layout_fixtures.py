#!/usr/bin/python3
"""Writes rock salt, quartz and gypsum as CSD-style, ICSD-style and STN files.

Run with Debian's interpreter, which sees python3-gemmi:
    /usr/bin/python3 tools/make_layout_fixtures.py [CIF_FOLDER]

CIF_FOLDER defaults to tests/structure/fixtures/foreign/cif. The cell, the atom sites
(with their standard uncertainties as the CIF gives them) and the space group of each
CIF are written in the layouts the converters read (see structure/csd_converter.hpp and
structure/record_converters.hpp):
    NAME.csd             sections #FORM, #CELL (symbol after "sg"), #ATOM
    NAME_symbol.icsd     records TITL, CELL, SGR, PARM
    NAME_operators.icsd  the same with a SYM block of the operators (the lattice
                         centring comes from the symbol's letter)
    NAME_symbol.stn, NAME_operators.stn  the same in the STN layout
The CSD-style layout has no operator lines, so it is written by symbol only.
Output folder: tests/structure/fixtures/foreign/layouts/.
"""
import os
import re
import sys

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
OUT = os.path.join(ROOT, 'tests', 'structure', 'fixtures', 'foreign', 'layouts')

# name, CIF file, title, CSD symbol, ICSD symbol field, STN symbol field
STRUCTURES = [
    ('nacl', 'NaCl-Halite.cif', 'Sodium chloride (rock salt)', 'Fm-3m', ' F m -3 m', 'Fm3-m'),
    ('quartz', 'SiO2-Quartz-alpha.cif', 'Silicon dioxide (alpha quartz)', 'P3221', ' P 32 2 1', 'P3221'),
    ('gypsum', 'CaSO4-2H2O-Gypsum.cif', 'Calcium sulfate dihydrate (gypsum)', 'I2/c', ' I 1 2/c 1', 'I12/c1'),
]

SEPARATOR = b'\xa6\xa6'          # two bytes above 128 end an ICSD-style operator
GREEK = [b'\xe1', b'\xe2', b'\xe3']  # alpha, beta, gamma in an 8-bit Greek code page


def raw_values(block, tag):
    return [gemmi.cif.as_string(v) for v in block.find_values(tag)]


def structure(cif):
    block = gemmi.cif.read_file(cif).sole_block()
    st = gemmi.make_small_structure_from_block(block)
    cell = [raw_values(block, t)[0] for t in ('_cell_length_a', '_cell_length_b', '_cell_length_c',
                                              '_cell_angle_alpha', '_cell_angle_beta', '_cell_angle_gamma')]
    xyz = list(zip(raw_values(block, '_atom_site_fract_x'), raw_values(block, '_atom_site_fract_y'),
                   raw_values(block, '_atom_site_fract_z')))
    atoms = []
    serial = {}
    for site, coordinates in zip(st.sites, xyz):
        element = site.element.name
        serial[element] = serial.get(element, 0) + 1
        atoms.append((element, serial[element], list(coordinates)))
    ops = [op.triplet() for op in st.find_spacegroup().operations().sym_ops]
    return cell, atoms, ops


def plain(value):
    """A CIF number without its uncertainty."""
    return re.sub(r'\(\d+\)$', '', value)


def csd_number(value):
    """A CIF number with its uncertainty after a comma: 0.07872(29) -> 0.07872,29."""
    return re.sub(r'\((\d+)\)$', r',\1', value)


def csd(name, source, title, symbol, cell, atoms):
    lines = ['#COMM written by tools/make_layout_fixtures.py from %s' % source,
             '#FORM  %s' % title,
             '#CELL']
    a, b, c, alpha, beta, gamma = (plain(v) for v in cell)
    if name == 'nacl':
        lines.append(' a %s' % a)  # cubic: the rest is completed
    elif name == 'quartz':
        lines.append(' a %s c %s gamma %s' % (a, c, gamma))
    else:
        lines.append(' a %s b %s c %s' % (a, b, c))
        lines.append(' alpha %s beta %s gamma %s' % (alpha, beta, gamma))
    lines.append(' sg %s origin 1' % symbol)
    first = True
    for element, serial, xyz in atoms:
        text = '%s%d %s' % (element, serial, ' '.join(csd_number(v) for v in xyz))
        lines.append(('#ATOM ' + text) if first else text)
        first = False
    lines.append('#END')
    return '\n'.join(lines) + '\n'


def icsd_operator_lines(ops):
    """The SYM block: the identity field of the first line, then up to three per line."""
    rest = [op.replace(',', ', ') for op in ops if op != 'x,y,z']
    lines = []
    first = b'SYM  ' + b'x, y, z'.ljust(11) + SEPARATOR
    chunk = rest[:2]
    lines.append(first + b''.join(op.encode() + SEPARATOR for op in chunk))
    rest = rest[2:]
    while rest:
        chunk, rest = rest[:3], rest[3:]
        lines.append(b'     ' + b''.join(op.encode() + SEPARATOR for op in chunk))
    return lines


def icsd(name, source, title, symbol, cell, atoms, ops):
    a, b, c, alpha, beta, gamma = (plain(v) for v in cell)
    lines = [('COL  written by tools/make_layout_fixtures.py from %s' % source).encode(),
             ('TITL  %s' % title).encode(),
             ('CELL  a=%s b=%s c=%s ' % (a, b, c)).encode()
             + GREEK[0] + ('=%s ' % alpha).encode() + GREEK[1] + ('=%s ' % beta).encode()
             + GREEK[2] + ('=%s' % gamma).encode(),
             ('SGR  %s (%d)' % (symbol, gemmi.find_spacegroup_by_name(symbol.strip()).number)).encode()]
    if ops is not None:
        lines += icsd_operator_lines(ops)
    lines.append(b'PARM  Atom No OxStat Mult Wyck -----X----- -----Y----- -----Z-----')
    for element, serial, xyz in atoms:
        values = xyz
        if name == 'nacl':
            values = ['1/2' if plain(v) in ('0.5', '0.50000') else v for v in xyz]  # fractions
        lines.append(('     %-2s %3d   0.000   4 a  %-11s %-11s %-11s' % (element, serial, *values)).rstrip().encode())
    return b'\n'.join(lines) + b'\n'


def stn_operator_lines(ops):
    """The identity opens the block; every further operator stands on its own line."""
    lines = ['     X, Y, Z']
    for op in ops:
        if op != 'x,y,z':
            lines.append('      ' + op.upper().replace(',', ', '))
    return lines


def stn(name, source, title, symbol, cell, atoms, ops):
    a, b, c, alpha, beta, gamma = (plain(v) for v in cell)
    lines = ['REM  written by tools/make_layout_fixtures.py from %s' % source,
             'TITL ***%s***' % title,
             'CELL a=%s b=%s c=%s alpha=%s beta=%s gamma=%s' % (a, b, c, alpha, beta, gamma),
             'SGR  %s' % symbol]
    if ops is not None:
        lines += stn_operator_lines(ops)
    lines += ['PARM',
              ' Atom  No OxStat Mult Wyck   X           Y           Z',
              ' ****  ** ****** **** ****   *********** *********** ***********',
              '']
    for element, serial, xyz in atoms:
        lines.append((' %-2s %3d   0.000   4 a  %-11s %-11s %-11s' % (element, serial, *xyz)).rstrip())
    lines.append('')
    lines.append('REM  end of the atom list')
    return '\n'.join(lines) + '\n'


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'tests', 'structure', 'fixtures', 'foreign', 'cif')
    os.makedirs(OUT, exist_ok=True)
    for name, source, title, csd_symbol, icsd_symbol, stn_symbol in STRUCTURES:
        cell, atoms, ops = structure(os.path.join(folder, source))
        files = {
            name + '.csd': csd(name, source, title, csd_symbol, cell, atoms).encode(),
            name + '_symbol.icsd': icsd(name, source, title, icsd_symbol, cell, atoms, None),
            name + '_operators.icsd': icsd(name, source, title, icsd_symbol, cell, atoms, ops),
            name + '_symbol.stn': stn(name, source, title, stn_symbol, cell, atoms, None).encode(),
            name + '_operators.stn': stn(name, source, title, stn_symbol, cell, atoms, ops).encode(),
        }
        for file_name, data in files.items():
            with open(os.path.join(OUT, file_name), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()
