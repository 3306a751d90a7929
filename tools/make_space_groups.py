#!/usr/bin/python3
"""Generates the space-group file data/gtn99.spg from gemmi's table of settings.

Run with Debian's interpreter, which sees python3-gemmi:
    /usr/bin/python3 tools/make_space_groups.py [output]     (default data/gtn99.spg)

File layout (80-column text lines, tokenized with one letter per word):
  '#' lines         comments (skipped by the look-up; at least two items)
  'G' lines         generator line: 'G', two blanks, then from column 4 the
                    generators of the entries that follow, separated by ';',
                    each in the x,y,z text form of the symmetry cards
  number lines      entry line: space-group number, two blanks, the symbol
                    with blanks between its parts

Every setting of gemmi's table gets one generator line: the generators of its
Hall symbol in Hall order, without the identity and without the centring
translations (the look-up adds those by the symbol's lattice letter). The
entry lines after it are the spellings of that setting:
  - the symbol with blanks (gemmi's Hermann-Mauguin symbol); the look-up also
    finds it written without blanks;
  - origin choice 2 with a trailing ' #' (origin choice 1 has none);
  - rhombohedral axes with 'R' right after the first '3' (R -3R m);
  - hexagonal axes of R groups also as the reverse setting with ' #';
  - the short monoclinic symbol for the settings with unique axis b (P 21/c);
  - the 'e' symbols of the standard settings of groups 39, 41, 64, 67, 68.
No line holds ':' or ';' outside the generator texts, and the last line is a
comment. The script closes every entry's generators with the centring
translations and checks the result against gemmi's full operator list.
"""

import os
import sys

import gemmi

DEN = 24  # gemmi's translation and rotation denominator

# Centring translations the look-up writes for a lattice letter, in 24ths.
CENTRING = {
    'P': [],
    'A': [(0, 12, 12)],
    'B': [(12, 0, 12)],
    'C': [(12, 12, 0)],
    'F': [(0, 12, 12), (12, 0, 12), (12, 12, 0)],
    'I': [(12, 12, 12)],
    'R obverse': [(16, 8, 8)],
    'R reverse': [(8, 16, 8)],
    'R axes': [],
}

MAX_GENERATOR_TEXT = 76      # columns 4-79 of the generator line
MAX_GENERATOR_CARD = 30      # 'GE ' + generator text with ', ' for each ','
MAX_SYMBOL = 10              # characters of the symbol without blanks
MAX_CARD_ITEMS = 6           # items of a symbol with blanks that the look-up keeps
MAX_OPERATORS = 200          # capacity of the operator list


def op_key(rot, tran):
    """Hashable operator: rotation entries (integers) and translation in 24ths mod 24."""
    return (tuple(tuple(r) for r in rot), tuple(t % DEN for t in tran))


def gemmi_key(op):
    rot = [[v // DEN for v in row] for row in op.rot]
    return op_key(rot, op.tran)


def compose(a, b):
    """a o b (b applied first)."""
    ra, ta = a
    rb, tb = b
    rot = [[sum(ra[i][k] * rb[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    tran = [sum(ra[i][k] * tb[k] for k in range(3)) + ta[i] for i in range(3)]
    return op_key(rot, tran)


def close(generators):
    identity = op_key([[1, 0, 0], [0, 1, 0], [0, 0, 1]], [0, 0, 0])
    group = {identity}
    frontier = [identity]
    while frontier:
        new = []
        for g in frontier:
            for h in generators:
                p = compose(h, g)
                if p not in group:
                    group.add(p)
                    new.append(p)
        frontier = new
    return group


def lattice_kind(symbol):
    """Centring the look-up chooses for a symbol without blanks."""
    letter = symbol[0]
    if letter != 'R':
        return letter
    if symbol.endswith('#'):
        return 'R reverse'
    first3 = symbol.find('3')
    if first3 >= 0 and symbol[first3 + 1:first3 + 2] in ('R', 'r'):
        return 'R axes'
    return 'R obverse'


def items(spelling):
    """Tokens as the tokenizer splits them: runs of digits and runs of letters."""
    out = []
    current = ''
    kind = None
    for ch in spelling:
        k = 'd' if ch.isdigit() or ch == '.' else ('l' if ch.isalpha() or ch == '#' else None)
        if k != kind and current:
            out.append(current)
            current = ''
        if k:
            current += ch
        kind = k
    if current:
        out.append(current)
    return out


def insert_r_after_first_3(hm):
    i = hm.index('3')
    return hm[:i + 1] + 'R' + hm[i + 1:]


def short_monoclinic(sg):
    """'P 1 21/c 1' -> 'P 21/c' for the settings with unique axis b."""
    parts = sg.hm.split()
    if not (3 <= sg.number <= 15) or len(parts) != 4 or parts[1] != '1' or parts[3] != '1':
        return None
    short = parts[0] + ' ' + parts[2]
    found = gemmi.find_spacegroup_by_name(short)
    if found is None or found.hall != sg.hall:
        return None
    return short


E_SYMBOLS = {39: 'A e m 2', 41: 'A e a 2', 64: 'C m c e', 67: 'C m m e', 68: 'C c c e'}


def spellings(sg):
    hm = sg.hm
    if sg.ext == 'R':
        return [insert_r_after_first_3(hm)]
    if sg.ext == 'H':
        return [hm, hm + ' #']
    suffix = ' #' if sg.ext == '2' else ''
    out = [hm + suffix]
    short = short_monoclinic(sg)
    if short:
        out.append(short)
    if sg.number in E_SYMBOLS and sg.qualifier == '':
        e = E_SYMBOLS[sg.number]
        name = e + (':' + sg.ext if sg.ext in ('1', '2') else '')
        found = gemmi.find_spacegroup_by_name(name)
        if found is not None and found.hall == sg.hall:
            out.append(e + suffix)
    return out


def expected_group(sg, kind):
    ops = {gemmi_key(op) for op in gemmi.symops_from_hall(sg.hall)}
    if kind != 'R reverse':
        return ops
    # Reverse setting: a' = -a, b' = -b, c' = c.
    flip = op_key([[-1, 0, 0], [0, -1, 0], [0, 0, 1]], [0, 0, 0])
    return {compose(compose(flip, op), flip) for op in ops}


def generator_texts(sg):
    gens = gemmi.generators_from_hall(sg.hall)
    triplets = [op.triplet() for op in gens.sym_ops]
    if triplets[0] != 'x,y,z':
        raise SystemExit(f'{sg.hall}: first Hall generator is not the identity')
    return triplets[1:] if len(triplets) > 1 else ['x,y,z']


def check_setting(sg, texts, spelling):
    symbol = spelling.replace(' ', '')
    kind = lattice_kind(symbol)
    gens = [gemmi_key(gemmi.Op(t)) for t in texts]
    for c in CENTRING[kind]:
        gens.append(op_key([[1, 0, 0], [0, 1, 0], [0, 0, 1]], list(c)))
    closed = close(gens)
    expected = expected_group(sg, kind)
    if closed != expected:
        raise SystemExit(f'{spelling}: generators close to {len(closed)} operators, '
                         f'gemmi lists {len(expected)}')
    if len(closed) > MAX_OPERATORS:
        raise SystemExit(f'{spelling}: {len(closed)} operators')
    if len(symbol) > MAX_SYMBOL:
        raise SystemExit(f'{spelling}: symbol longer than {MAX_SYMBOL}')
    if len(items(spelling)) > MAX_CARD_ITEMS:
        raise SystemExit(f'{spelling}: more than {MAX_CARD_ITEMS} items')


def fold(symbol):
    return symbol[0] + symbol[1:].upper()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'data', 'gtn99.spg')

    lines = [
        '# GITTRON space-group file gtn99.spg',
        '# generated by tools/make_space_groups.py from the settings of gemmi ' + gemmi.__version__,
        '# G lines hold generators, number lines the symbols of the entries that follow',
    ]
    seen = {}
    settings = 0
    entries = 0
    longest_text = 0
    for sg in gemmi.spacegroup_table():
        texts = generator_texts(sg)
        joined = ';'.join(texts)
        longest_text = max(longest_text, len(joined))
        if len(joined) > MAX_GENERATOR_TEXT:
            raise SystemExit(f'{sg.hm}: generator text of {len(joined)} characters')
        for t in texts:
            card = 'GE ' + t.replace(',', ', ')
            if len(card) > MAX_GENERATOR_CARD:
                raise SystemExit(f'{sg.hm}: generator card "{card}" too long')
        entry_lines = []
        for spelling in spellings(sg):
            key = fold(spelling.replace(' ', ''))
            if key in seen:
                if seen[key] != (sg.hall, spelling.endswith('#')):
                    raise SystemExit(f'{spelling}: symbol already names another setting')
                continue
            seen[key] = (sg.hall, spelling.endswith('#'))
            check_setting(sg, texts, spelling)
            entry_lines.append(f'{sg.number:3d}  {spelling}')
        if not entry_lines:
            continue
        lines.append('G  ' + joined)
        lines.extend(entry_lines)
        settings += 1
        entries += len(entry_lines)
    lines.append('# end of the space-group file')

    for number, line in enumerate(lines, 1):
        if len(line) > 80:
            raise SystemExit(f'line {number} longer than 80 columns')
        if not line.startswith('G  ') and (':' in line or ';' in line):
            raise SystemExit(f'line {number} holds a statement separator')

    with open(out_path, 'w', encoding='ascii', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')
    print(f'{out_path}: {settings} settings, {entries} entries, '
          f'longest generator text {longest_text}')


if __name__ == '__main__':
    main()
