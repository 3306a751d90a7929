#!/usr/bin/env python3
"""Lists the longest function bodies of the C++ sources.

Usage: tools/long_functions.py [--min N] [folder ...]
Prints "lines  file:first-last  name" for every function whose body (from the line of its
opening brace to the line of its closing brace) has at least N lines (default 150), longest
first. The default folders are the program's: platform common shell structure devices render
analysis panel manual app. Generated tables (platform/font_data.cpp) are left out.

The scan is textual: it skips comments, strings and character literals, and takes a brace
that follows a closing parenthesis (and optional qualifiers) outside any function as the
start of a function body. Lambdas and local classes count as part of their function.
"""
import os
import re
import sys

DEFAULT_FOLDERS = ["platform", "common", "shell", "structure", "devices", "render", "analysis", "panel", "manual", "app"]
GENERATED = {os.path.join("platform", "font_data.cpp")}
QUALIFIERS = re.compile(r"\)\s*(const|noexcept|override|final|mutable|&|&&|\s|->\s*[\w:<>,\s*&]+)*$")


def strip_code(text):
    """The text with comments, strings and character literals blanked (line ends kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                end = n if end < 0 else end + len(m.group(1)) + 2
                out.append(re.sub(r"[^\n]", " ", text[i:end]))
                i = end
            else:
                out.append(c)
                i += 1
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j + 1, n) - i))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def functions(path):
    text = strip_code(open(path, encoding="utf-8", errors="replace").read())
    # Scopes: "ns" (namespace, class, struct, enum, extern) or "fn" (a function body and
    # everything inside it).
    stack = []
    line = 1
    for i, c in enumerate(text):
        if c == "\n":
            line += 1
        elif c == "{":
            inside_function = any(kind == "fn" for kind, _, _ in stack)
            head = text[max(0, i - 400):i]
            head = head[head.rfind(";") + 1:] if ";" in head else head
            head = head[head.rfind("}") + 1:] if "}" in head else head
            is_function = (not inside_function and QUALIFIERS.search(head.rstrip()) is not None
                           and not re.search(r"\b(namespace|class|struct|enum|union)\b", head))
            if is_function:
                name = re.findall(r"([~\w:]+)\s*\(", head)
                stack.append(("fn", line, name[0] if name else "?"))
            else:
                stack.append(("ns" if not inside_function else "in", line, ""))
        elif c == "}" and stack:
            kind, first, name = stack.pop()
            if kind == "fn":
                yield first, line, name


def main(argv):
    minimum = 150
    folders = []
    args = iter(argv)
    for a in args:
        if a == "--min":
            minimum = int(next(args))
        else:
            folders.append(a)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    os.chdir(root)
    rows = []
    for folder in folders or DEFAULT_FOLDERS:
        for dirpath, _, files in os.walk(folder):
            for f in sorted(files):
                path = os.path.join(dirpath, f)
                if not f.endswith((".cpp", ".hpp", ".inc")) or path in GENERATED:
                    continue
                for first, last, name in functions(path):
                    if last - first + 1 >= minimum:
                        rows.append((last - first + 1, f"{path}:{first}-{last}", name))
    for length, place, name in sorted(rows, reverse=True):
        print(f"{length:5d}  {place}  {name}")


if __name__ == "__main__":
    main(sys.argv[1:])
