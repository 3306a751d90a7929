#!/usr/bin/python3
"""Writes the operator lists that the space-group file test compares with.

Run with Debian's interpreter, which sees python3-gemmi:
    /usr/bin/python3 tools/make_space_group_oracle.py [spg] [output]
(defaults data/gtn99.spg and tests/structure/fixtures/space_group_operators.txt)

For every entry line of the space-group file, the entry's symbol is turned into
gemmi's own notation (':2' for a trailing '#', ':R' for an 'R' after the first
'3', the reverse setting of the hexagonal axes for an R symbol with '#') and
looked up by gemmi's name search, independently of the generators in the file.
One output line per entry, in file order:

    symbol number centrings operators

symbol     the entry's symbol without blanks
number     the space-group number gemmi found
centrings  the centring translations as operator codes of x+t, y+u, z+v,
           comma-separated (the first is always the identity, 16484)
operators  the operators of one coset (gemmi's list without centring), as
           operator codes, comma-separated

Operator codes are written in base 36. The code of an operator x' = R x + t is
sum over k of (r_k + 1) 3^k (rotation entries row by row) + 19683 (T1 + 24 T2
+ 576 T3) with the translations in 24ths, reduced to 0..23. The whole group is
every centring translation added to every operator of the coset.
"""

import os
import sys

import gemmi

DEN = 24
DIGITS = '0123456789abcdefghijklmnopqrstuvwxyz'


def base36(n):
    if n == 0:
        return '0'
    out = ''
    while n:
        n, d = divmod(n, 36)
        out = DIGITS[d] + out
    return out


def code(rot, tran):
    c = 0
    k = 0
    for row in rot:
        for r in row:
            c += (r + 1) * 3 ** k
            k += 1
    t = [v % DEN for v in tran]
    return c + 19683 * (t[0] + 24 * t[1] + 576 * t[2])


def op_parts(op):
    return [[v // DEN for v in row] for row in op.rot], list(op.tran)


FLIP = [[-1, 0, 0], [0, -1, 0], [0, 0, 1]]


def reverse(rot, tran):
    """Conjugates by a' = -a, b' = -b: the reverse setting of an obverse operator."""
    r = [[FLIP[i][i] * rot[i][j] * FLIP[j][j] for j in range(3)] for i in range(3)]
    t = [FLIP[i][i] * tran[i] for i in range(3)]
    return r, t


def gemmi_name(spelling):
    """(gemmi name, reverse flag) of a symbol as the space-group file writes it."""
    parts = spelling.split()
    rev = False
    if parts[-1] == '#':
        parts = parts[:-1]
        if parts[0] == 'R':
            rev = True
            return ' '.join(parts) + ':H', rev
        return ' '.join(parts) + ':2', rev
    joined = ' '.join(parts)
    i = joined.find('3')
    if parts[0] == 'R' and i >= 0 and joined[i + 1:i + 2] == 'R':
        return joined[:i + 1] + joined[i + 2:] + ':R', rev
    return joined, rev


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    spg = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'data', 'gtn99.spg')
    out_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        here, '..', 'tests', 'structure', 'fixtures', 'space_group_operators.txt')

    out = []
    with open(spg, encoding='ascii') as f:
        for line in f:
            words = line.split()
            if len(words) < 2 or not words[0].isdigit():
                continue
            number = int(words[0])
            spelling = ' '.join(words[1:])
            name, rev = gemmi_name(spelling)
            sg = gemmi.find_spacegroup_by_name(name)
            if sg is None:
                raise SystemExit(f'gemmi does not know {name!r} (entry {spelling!r})')
            if sg.number != number:
                raise SystemExit(f'{spelling}: gemmi gives group {sg.number}, the file {number}')
            ops = gemmi.symops_from_hall(sg.hall)
            identity = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
            centrings = []
            for c in ops.cen_ops:
                r, t = identity, list(c)
                if rev:
                    r, t = reverse(r, t)
                centrings.append(code(r, t))
            coset = []
            for op in ops.sym_ops:
                r, t = op_parts(op)
                if rev:
                    r, t = reverse(r, t)
                coset.append(code(r, t))
            out.append(' '.join([
                ''.join(spelling.split()), str(number),
                ','.join(base36(c) for c in centrings),
                ','.join(base36(c) for c in coset)]))

    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    with open(out_path, 'w', encoding='ascii', newline='\n') as f:
        f.write('\n'.join(out) + '\n')
    print(f'{out_path}: {len(out)} entries')


if __name__ == '__main__':
    main()
