#!/usr/bin/python3
"""Packs the stroke font: data/stroke_font.txt (readable) -> render/addition/stroke_font_table.cpp.

The stroke font draws every text inside a picture (atom labels, legends, titles). Its
glyphs live on a grid 16 units wide (x -8..8) and 28 units high from the base line y = -14
to the cap line y = 14, descenders down to y = -24 and accents up to y = 18. The packed
form is two tables of integers:

  glyph words  a head word 30000 + k starts glyph k; at most 20 words follow it:
               an insert word 29000 + k first (glyph k is drawn first), then point words
               and shape references; the sign of a word is the pen (negative = move).
  shape words  a head word 4000 + s starts shape s; its point words follow (all draws).

  point word   w = (x + 8) * 100 + r with r = y + 14 for y >= -14, r = y + 74 below.
  shape ref.   a = 4000 + 100 s + 20 m + b (shift up or right) or 10000 + 100 s + 20 m + b
               (shift down or left); m = 1 mirrors left-right, 2 up-down, 3 both;
               b = 1..10 shifts y by 2b, b = 11..19 shifts x by 2(b - 10).

Readable source, one line per glyph:  <code> <name> <tokens...>
  Mx,y  move to (x, y)          Dx,y  draw to (x, y)
  M@s / D@s  shape s, its first point a move / a draw; suffixes h (mirror left-right),
             v (mirror up-down), x+n / x-n / y+n / y-n (shift, n even)
  Ik    first token only: draw glyph 30000 + k first
The first point of a glyph is always a move; the packed table keeps it as a draw word (the
drawing routine reverses the pen of a glyph's first point). Shape lines are
"shape <s> <point words...>".

Run from anywhere, with any Python 3:
    tools/make_stroke_font.py               writes render/addition/stroke_font_table.cpp
    tools/make_stroke_font.py --check       exit 1 when that file differs from the source
    tools/make_stroke_font.py --from-hershey [font.jhf ...]
        prints glyph lines derived from the Roman and Greek simplex fonts of Debian's
        hershey-fonts-data (/usr/share/hershey-fonts/rowmans.jhf, greeks.jhf): scaled onto
        the grid, snapped, and simplified to at most 20 words. This is how most lines of
        data/stroke_font.txt were made; the hand-made lines (the quoted rows, marks,
        accents) are kept in the source only.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "data", "stroke_font.txt")
OUTPUT = os.path.join(HERE, "..", "render", "addition", "stroke_font_table.cpp")
MAX_WORDS = 20
X_RANGE = (-8, 8)
Y_RANGE = (-24, 18)


class FontError(Exception):
    pass


def point_word(x, y):
    if not (X_RANGE[0] <= x <= X_RANGE[1] and Y_RANGE[0] <= y <= Y_RANGE[1]):
        raise FontError("point (%d, %d) outside the grid" % (x, y))
    r = y + 14 if y >= -14 else y + 74
    return (x + 8) * 100 + r


def decode_point(w):
    w = abs(w)
    r = w % 100
    return w // 100 - 8, (r - 14 if r < 50 else r - 74)


def shape_reference(s, flags, shift_axis, shift):
    m = (1 if "h" in flags else 0) + (2 if "v" in flags else 0)
    if shift_axis is None or shift == 0:
        return 4000 + 100 * s + 20 * m
    if shift % 2 != 0:
        raise FontError("odd shape shift %d" % shift)
    n = abs(shift) // 2
    b = n if shift_axis == "y" else n + 10
    if (shift_axis == "y" and not 1 <= n <= 10) or (shift_axis == "x" and not 1 <= n <= 9):
        raise FontError("shape shift %d out of range" % shift)
    return (4000 if shift > 0 else 10000) + 100 * s + 20 * m + b


def parse_token(token, first):
    """Packed word of one source token (the sign is the pen)."""
    kind, rest = token[0], token[1:]
    if kind == "I":
        if not first:
            raise FontError("insert %s not first" % token)
        return 29000 + int(rest) - 30000 if int(rest) >= 30000 else 29000 + int(rest)
    if kind not in "MD":
        raise FontError("bad token %s" % token)
    pen = -1 if kind == "M" else 1
    if rest.startswith("@"):
        body = rest[1:]
        i = 0
        while i < len(body) and body[i].isdigit():
            i += 1
        s = int(body[:i])
        flags = ""
        while i < len(body) and body[i] in "hv":
            flags += body[i]
            i += 1
        axis, shift = None, 0
        if i < len(body):
            axis = body[i]
            shift = int(body[i + 1:])
            if axis not in "xy":
                raise FontError("bad shift in %s" % token)
        word = shape_reference(s, flags, axis, shift)
    else:
        x, y = (int(v) for v in rest.split(","))
        word = point_word(x, y)
        if pen < 0 and word == 0:
            raise FontError("a move to (-8, -14) cannot be packed")
    return pen * word


def read_source(path=SOURCE):
    shapes, glyphs = [], []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.split("#", 1)[0].split()
            if not text:
                continue
            try:
                if text[0] == "shape":
                    shapes.append((int(text[1]), [int(w) for w in text[2:]]))
                    continue
                code = int(text[0])
                words = []
                for k, token in enumerate(text[2:]):
                    words.append(parse_token(token, k == 0))
                if words:
                    own = 1 if 29000 <= words[0] < 30000 else 0
                    if own < len(words) and own == 0 and words[0] < 0:
                        words[0] = -words[0]  # the first point is a move by definition
                glyphs.append((code, text[1], words))
            except (FontError, ValueError, IndexError) as e:
                raise FontError("%s:%d: %s" % (path, number, e))
    return shapes, glyphs


def packed_tables(shapes, glyphs):
    shape_words = []
    for s, words in shapes:
        shape_words.append(4000 + s)
        shape_words.extend(words)
    glyph_words = []
    for code, _, words in glyphs:
        if len(words) > MAX_WORDS:
            raise FontError("glyph %d has %d words" % (code, len(words)))
        glyph_words.append(code)
        glyph_words.extend(words)
    return shape_words, glyph_words


def cpp_text(shape_words, glyph_words, glyphs):
    def rows(values):
        out, line = [], "    "
        for v in values:
            item = "%d, " % v
            if len(line) + len(item) > 100:
                out.append(line.rstrip())
                line = "    "
            line += item
        if line.strip():
            out.append(line.rstrip())
        return "\n".join(out)

    return (
        "// Generated by tools/make_stroke_font.py from data/stroke_font.txt; do not edit.\n"
        "// " + str(len(glyphs)) + " glyphs, " + str(len(shapes_of(shape_words))) + " shapes.\n"
        '#include "render/addition/stroke_font_table.hpp"\n\n'
        "namespace gittron {\n\n"
        "const int32_t kStrokeShapeWords[kStrokeShapeWordCount] = {\n" + rows(shape_words) + "\n};\n\n"
        "const int32_t kStrokeGlyphWords[kStrokeGlyphWordCount] = {\n" + rows(glyph_words) + "\n};\n\n"
        "}  // namespace gittron\n"
    )


def shapes_of(shape_words):
    return [w for w in shape_words if w >= 4000]


def header_counts_ok(shape_words, glyph_words):
    header = os.path.join(HERE, "..", "render", "addition", "stroke_font_table.hpp")
    text = open(header, encoding="utf-8").read()
    return ("kStrokeShapeWordCount = %d;" % len(shape_words)) in text and (
        "kStrokeGlyphWordCount = %d;" % len(glyph_words)) in text


# ---- derivation from the Hershey simplex fonts ------------------------------------------------

HERSHEY = "/usr/share/hershey-fonts"

# Glyph code -> (font file, character position in the file).
def hershey_glyph_map():
    m = {}
    for k, c in enumerate("0123456789"):
        m[30000 + k] = ("rowmans.jhf", c)
    for k in range(26):
        m[30011 + k] = ("rowmans.jhf", chr(ord("A") + k))
        m[30041 + k] = ("rowmans.jhf", chr(ord("a") + k))
    m[30037] = ("rowmans.jhf", "#")
    m[30038] = ("rowmans.jhf", "$")
    m[30067] = ("rowmans.jhf", "%")
    for code, c in zip(range(30102, 30122), "-+*/=:;,'\"<>()[]{}!?"):
        m[code] = ("rowmans.jhf", c)
    # Greek by the symbol-font letters; greeks.jhf holds the Greek alphabet at A..X, a..x.
    greek = "ABGDEZHQIKLMNXOPRSTUFCYW"  # Greek order as symbol-font letters
    for letter in "DGILOPSX":
        m[30200 + ord(letter) - ord("A") + 11] = ("greeks.jhf", chr(ord("A") + greek.index(letter)))
    for letter in "abcdefghijklmnopqrstxyz":
        sym = "f" if letter == "j" else letter
        m[30200 + ord(letter) - ord("a") + 41] = ("greeks.jhf", chr(ord("a") + greek.lower().index(sym)))
    return m


def parse_hershey(path):
    glyphs = {}
    with open(path, encoding="latin-1") as f:
        for index, line in enumerate(f.read().split("\n")):
            if not line.strip():
                continue
            body = line[8:]
            strokes = [[]]
            for i in range(2, len(body) - 1, 2):
                pair = body[i:i + 2]
                if pair == " R":
                    strokes.append([])
                    continue
                strokes[-1].append((ord(pair[0]) - 82, ord(pair[1]) - 82))
            glyphs[chr(index + 32)] = [s for s in strokes if s]
    return glyphs


def simplify(points, eps):
    """Douglas-Peucker on one polyline (end points kept)."""
    if len(points) < 3:
        return list(points)
    (x1, y1), (x2, y2) = points[0], points[-1]
    dx, dy = x2 - x1, y2 - y1
    norm = math.hypot(dx, dy)
    best, index = -1.0, 0
    for i in range(1, len(points) - 1):
        px, py = points[i]
        d = math.hypot(px - x1, py - y1) if norm == 0 else abs((px - x1) * dy - (py - y1) * dx) / norm
        if d > best:
            best, index = d, i
    if best <= eps:
        return [points[0], points[-1]]
    return simplify(points[: index + 1], eps)[:-1] + simplify(points[index:], eps)


def snapped(strokes):
    out = []
    for s in strokes:
        line = []
        for x, y in s:
            p = (int(round(x)), int(round(y)))
            if not line or line[-1] != p:
                line.append(p)
        # Drop middle points on a straight line.
        k = 1
        while k + 1 < len(line):
            (ax, ay), (bx, by), (cx, cy) = line[k - 1], line[k], line[k + 1]
            if (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) == 0 and (bx - ax) * (cx - bx) + (by - ay) * (cy - by) >= 0:
                del line[k]
            else:
                k += 1
        out.append(line)
    return out


def derive(strokes):
    xs = [p[0] for s in strokes for p in s]
    ys = [p[1] for s in strokes for p in s]
    wide = max(abs(min(xs)), abs(max(xs)), 1)
    kx = min(8.0 / 7.0, 8.0 / wide)
    ky = 4.0 / 3.0
    # Hershey's base line is y = 9 (y grows downwards); keep everything inside the grid.
    if (9 - min(ys)) * ky > 32:
        ky = 32.0 / (9 - min(ys))
    if (max(ys) - 9) * ky > 10:
        ky = 10.0 / (max(ys) - 9)
    scaled = [[(x * kx, -14 + (9 - y) * ky) for x, y in s] for s in strokes]
    eps = 0.0
    while True:
        result = snapped([simplify(s, eps) for s in scaled])
        words = sum(len(s) for s in result)
        if words <= MAX_WORDS:
            return result
        eps += 0.25


def tokens(strokes):
    out = []
    for s in strokes:
        if s[0] == (-8, -14):
            s = s[::-1]  # a move to the grid corner packs as 0, which reads as a draw
        for i, (x, y) in enumerate(s):
            out.append(("M" if i == 0 else "D") + "%d,%d" % (x, y))
    return out


def from_hershey():
    fonts = {}
    names = {30037: "hash", 30038: "$", 30067: "%"}
    for code, (font, c) in sorted(hershey_glyph_map().items()):
        if font not in fonts:
            fonts[font] = parse_hershey(os.path.join(HERSHEY, font))
        name = names.get(code, c if font == "rowmans.jhf" else "greek-" + c)
        print("%d %s  %s" % (code, name, " ".join(tokens(derive(fonts[font][c])))))


def main(argv):
    if len(argv) > 1 and argv[1] == "--from-hershey":
        from_hershey()
        return 0
    try:
        shapes, glyphs = read_source()
        shape_words, glyph_words = packed_tables(shapes, glyphs)
    except FontError as e:
        print(e, file=sys.stderr)
        return 1
    text = cpp_text(shape_words, glyph_words, glyphs)
    if not header_counts_ok(shape_words, glyph_words):
        print("render/addition/stroke_font_table.hpp: set kStrokeShapeWordCount = %d; kStrokeGlyphWordCount = %d;"
              % (len(shape_words), len(glyph_words)), file=sys.stderr)
        return 1
    if len(argv) > 1 and argv[1] == "--check":
        try:
            current = open(OUTPUT, encoding="utf-8").read()
        except OSError:
            current = ""
        return 0 if current == text else 1
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
