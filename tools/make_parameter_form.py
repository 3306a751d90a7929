#!/usr/bin/env python3
"""Writes data/gtn99.gwy, the templates of the parameter listing (L P and L Q), scrambled.

    /usr/bin/python3 tools/make_parameter_form.py            write data/gtn99.gwy
    /usr/bin/python3 tools/make_parameter_form.py --check    exit 1 when that file differs,
                                                           or a template is malformed

The file holds two sections. The short form (L Q) is the 22 lines after the first marker
line (a line beginning with '.'); the full form (L P) is the 44 lines after the first marker
line beginning with ".#". The program writes the current values into fixed columns of each
template line; FIELDS below lists those columns (first column, width) so that the check can
make sure no label text lies under a value.

Each template line is scrambled character by character up to its last non-blank character,
with a generator started afresh after each marker line and carried from line to line:
state := (state * MULTIPLIER + INCREMENT) mod MODULUS, shift := state div DIVISOR, and the
character moves shift places forward within the printable characters (blank to '~'). The
program (analysis/parameter_listing.cpp) moves it back. MULTIPLIER and MODULUS are words of
the parameter block; SEED, INCREMENT and DIVISOR are fixed in the listing routine.
"""
import os
import sys

MULTIPLIER = 171
MODULUS = 30269
SEED = 4711
INCREMENT = 7
DIVISOR = 1000
WIDTH = 78
FIRST, LAST = 32, 126

# ---- the full form: 44 lines of (column, text) ----------------------------------------------
FULL = [
    [(1, "Device :"), (36, "(*=b/w)"), (50, "Model"), (56, "Shading"), (68, "Code")],
    [(1, "Pixels:"), (32, "Models:"), (53, "bl"), (58, "outline")],
    [(32, "  and"), (53, "cp"), (58, "shaded")],
    [(1, "Dev/Res:"), (32, "shading"), (53, "wr"), (58, "grid lines")],
    [(1, "Res/Dots:"), (58, "grid merid.")],
    [(58, "grid both")],
    [(1, "Steps:"), (21, "Hue/Pattern"), (58, "section at")],
    [(1, "-" * 78)],
    [(1, "Shading"), (15, "Hatch"), (26, "Dither"), (37, "Depth"), (48, "Outline"), (70, "Jitter")],
    [(1, "  kinds:")],
    [(1, "-" * 78)],
    [(1, "Window x:"), (32, "Cell outline"), (46, "mode"), (57, "drawn:")],
    [(1, "       y:"), (32, "Stereo pair"), (46, "half"), (56, "angle"), (61, "deg")],
    [(1, "       z:"), (32, "Stick hiding"), (46, "code"), (57, "active:")],
    [(1, "Origin:"), (32, "Perspective"), (44, "dist"), (57, "active:")],
    [(1, "-" * 78)],
    [(1, "Scale:"), (33, "cm/A"), (42, "Background"), (56, "fill:")],
    [(1, "Labels:"), (26, "size 1 and 2"), (42, "Labels"), (56, "shown:")],
    [(1, "Texts:"), (26, "size x and y"), (42, "Pen groups"), (56, "used:")],
    [(1, "-" * 78)],
    [(1, "Place:"), (20, ":"), (34, "layout"), (41, "choice"), (56, "turn"), (67, "deg,"), (72, "q")],
    [(1, "(second page)")],
    [(1, "Scale:"), (33, "stretch"), (48, "scale cm/A:")],
    [(1, "Widths:"), (33, "labl dist"), (48, "origin x cm:")],
    [(1, "Label:"), (40, "cm high"), (48, "origin y cm:")],
    [(1, "Text:"), (40, "cm high"), (48, "scale:")],
    [(1, "-" * 78)],
    [(1, "Dark:"), (33, "cue"), (40, "curve"), (53, "atom limit:")],
    [(1, "Density:"), (33, "cue"), (40, "curve")],
    [(1, "Light:"), (33, "highlight"), (53, "taper:")],
    [(1, "Dens:"), (26, "shadow"), (53, "dash per/len:")],
    [(1, "Contrast:"), (53, "grid factor:")],
    [(1, "Grid:"), (53, "grid lines:")],
    [(1, "Lights:"), (26, "4-5"), (33, "ring"), (38, "dir"), (53, "section:")],
    [(1, "-" * 78)],
    [(1, "Lights:"), (26, "1-2"), (53, "view dist:")],
    [(1, "Backgr.:"), (33, "hue, sat, light")],
    [(1, "Colour2:"), (33, "hue, light")],
    [(1, "Colours:"), (26, "mode"), (46, "(mode, step)")],
    [(1, "-" * 78)],
    [(1, "Lines:"), (33, "cue"), (40, "curve"), (53, "balls:")],
    [(1, "Copies:"), (33, "spacing"), (53, "balls:")],
    [(1, "Work:"), (26, "arrows"), (53, "sticks:")],
    [(1, "=" * 78)],
]

# ---- the short form: 22 lines ---------------------------------------------------------------
SHORT = [
    [(21, "Model"), (33, "Shading")],
    [(1, "-" * 78)],
    [(1, "Device"), (20, "Backgr.:"), (47, "Cell:"), (62, "shown:")],
    [(1, "Res"), (20, "Labels:"), (47, "Stereo:"), (62, "pair:")],
    [(1, "Col"), (24, "Pens:"), (47, "Sticks:"), (62, "hidden:")],
    [(44, "Default code:")],
    [(1, "Kinds:"), (44, "Persp.:"), (64, "on:")],
    [(1, "-" * 78)],
    [(1, "Win x"), (26, "Scale:"), (58, "Place:")],
    [(1, "Win y"), (26, "Widths:"), (58, "Pl:")],
    [(1, "Win z"), (26, "Labels:")],
    [(1, "Origin"), (26, "Texts:"), (58, "Turn:"), (70, "qu")],
    [(1, "-" * 78)],
    [(1, "Dark"), (28, "Lights:"), (58, "taper:")],
    [(1, "Dens"), (28, "Lights:"), (58, "dash:")],
    [(1, "Light"), (28, "Backgr:"), (58, "grid:")],
    [(1, "Dens2"), (28, "Colr2:"), (58, "lines:")],
    [(1, "Contrast"), (28, "Colours:"), (58, "code:")],
    [(1, "-" * 78)],
    [(1, "Lines"), (28, "balls"), (58, "balls:")],
    [(1, "Copies"), (30, "work"), (58, "sticks:")],
    [(1, "=" * 78)],
]

# ---- value columns (first column, width) of each line ---------------------------------------
FIELDS_FULL = [
    [(15, 8), (25, 8), (34, 1)],
    [(16, 15), (51, 2), (56, 2), (71, 3)],
    [(51, 2), (56, 2), (71, 3)],
    [(12, 1), (14, 8), (51, 2), (56, 2), (71, 3)],
    [(14, 8), (56, 2), (71, 3)],
    [(56, 2), (71, 3)],
    [(12, 8), (36, 18), (54, 1), (56, 2), (70, 4)],
    [],
    [(13, 1), (24, 1), (33, 3), (44, 3), (57, 9), (68, 1)],
    [(13, 6), (24, 6), (35, 6), (46, 6), (57, 1), (68, 7)],
    [],
    [(11, 17), (54, 1), (71, 4)],
    [(11, 17), (54, 1), (65, 4), (71, 4)],
    [(11, 17), (52, 3), (71, 4)],
    [(11, 18), (50, 5), (71, 4)],
    [],
    [(11, 21), (54, 1), (71, 4)],
    [(11, 14), (54, 1), (71, 4)],
    [(11, 14), (54, 1), (71, 4)],
    [],
    [(12, 7), (22, 11), (50, 5), (63, 3), (74, 1)],
    [],
    [(11, 21), (67, 8)],
    [(11, 21), (67, 8)],
    [(11, 28), (67, 8)],
    [(11, 28), (62, 9)],
    [],
    [(11, 14), (29, 3), (46, 6), (71, 5)],
    [(11, 14), (29, 3), (46, 6)],
    [(11, 14), (69, 7)],
    [(11, 14), (69, 7)],
    [(1, -10), (11, 30), (69, 7)],
    [(69, 7)],
    [(11, 14), (31, 1), (46, 6), (68, 8)],
    [],
    [(11, 14), (68, 8)],
    [(11, 21)],
    [(11, 14)],
    [(11, 14), (34, 11)],
    [],
    [(11, 14), (29, 3), (46, 6), (69, 7)],
    [(11, 14), (25, 7), (69, 7)],
    [(11, 14), (69, 7)],
    [],
]

FIELDS_SHORT = [
    [(1, 8), (11, 10), (28, 4), (53, 10)],
    [],
    [(10, 9), (36, 1), (42, 4), (59, 1), (72, 4)],
    [(10, 8), (36, 1), (42, 4), (59, 1), (72, 4)],
    [(9, 13), (36, 1), (42, 4), (57, 3), (72, 4)],
    [(57, 3)],
    [(12, 31), (57, 6), (72, 4)],
    [],
    [(10, 14), (39, 18), (69, 7)],
    [(10, 14), (39, 18), (64, 6), (72, 4)],
    [(10, 14), (39, 12), (68, 5)],
    [(10, 15), (39, 12), (66, 3), (75, 1)],
    [],
    [(10, 17), (39, 18), (69, 7)],
    [(10, 17), (39, 12), (69, 7)],
    [(10, 14), (39, 18), (69, 7)],
    [(10, 14), (39, 12), (69, 7)],
    [(1, -9), (10, 15), (39, 12), (73, 3)],
    [],
    [(10, 17), (39, 6), (70, 6)],
    [(10, 19), (39, 12), (70, 6)],
    [],
]

HEADER = "This file holds the templates of the parameter listing; do not edit it, run tools/make_parameter_form.py."


def build(entries, fields, name):
    """The template lines, 78 columns, blank under every value column."""
    lines = []
    faults = []
    for number, (labels, spans) in enumerate(zip(entries, fields), start=1):
        row = [" "] * WIDTH
        for column, text in labels:
            if column < 1 or column + len(text) - 1 > WIDTH:
                raise SystemExit(f"{name} line {number}: '{text}' leaves the 78 columns")
            for k, ch in enumerate(text):
                row[column - 1 + k] = ch
        # A negative width marks label columns that the listing replaces as a whole.
        for column, width in spans:
            for k in range(column - 1, column - 1 + max(width, 0)):
                if row[k] != " ":
                    faults.append(f"{name} line {number}: label text in value column {k + 1}")
        lines.append("".join(row).rstrip())
    if faults:
        raise SystemExit("\n".join(faults))
    return lines


def scramble(lines):
    state = SEED
    out = []
    for line in lines:
        chars = []
        for ch in line:
            state = (state * MULTIPLIER + INCREMENT) % MODULUS
            shift = state // DIVISOR
            code = ord(ch)
            if code < FIRST or code > LAST:
                raise SystemExit(f"character {ch!r} is not printable")
            chars.append(chr(FIRST + (code - FIRST + shift) % (LAST - FIRST + 1)))
        text = "".join(chars)
        if line and text.endswith(" "):
            raise SystemExit(f"template line {line!r} scrambles to a trailing blank; change its last word")
        if text.startswith(".#"):
            raise SystemExit(f"template line {line!r} scrambles to a marker line; change its first word")
        out.append(text)
    return out


def make():
    if len(FULL) != 44 or len(FIELDS_FULL) != 44 or len(SHORT) != 22 or len(FIELDS_SHORT) != 22:
        raise SystemExit("the full form needs 44 lines and the short form 22")
    text = [HEADER, ". short form (L Q)"]
    text += scramble(build(SHORT, FIELDS_SHORT, "short form"))
    text += [".# full form (L P)"]
    text += scramble(build(FULL, FIELDS_FULL, "full form"))
    return "\n".join(text) + "\n"


def main(argv):
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "gtn99.gwy")
    content = make()
    if len(argv) > 1 and argv[1] == "--check":
        try:
            with open(target, encoding="ascii") as f:
                current = f.read()
        except OSError:
            current = None
        if current != content:
            print("data/gtn99.gwy differs from what tools/make_parameter_form.py makes", file=sys.stderr)
            return 1
        return 0
    with open(target, "w", encoding="ascii") as f:
        f.write(content)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
