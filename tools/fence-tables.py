#!/usr/bin/env python3
"""Fences hand-aligned tables off from clang-format.

A brace-initialised table (a declaration ending in "= {" or "name{" / "name[] {")
of at least --min-lines lines that clang-format would reflow gets a
"// clang-format off" line before its declaration and a "// clang-format on"
line after its closing brace, so formatting the file keeps its layout. Tables
that clang-format leaves as they are, and tables already fenced, stay as they
are; running it twice changes nothing the second time.

Usage: tools/fence-tables.py [--check] [--min-lines N] [--clang-format BIN] [PATH ...]
Without paths it walks the C++ folders of the repository. --check changes no
file and exits 1 when a table would be fenced. It prints each table it fences.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["src", "app", "tests", "tools", "bench", "fuzz", "testsupport"]
EXTENSIONS = (".cpp", ".h")
OFF = "// clang-format off"
ON = "// clang-format on"

# A line that opens a brace-initialised table: "... = {", "... = {{",
# "name{", "name[]{", "Type<...>{".
OPENS_TABLE = re.compile(r"(=\s*\{+|[A-Za-z_0-9\]>]\{+)\s*$")
# Declarations whose brace opens a type or a block, not a table.
OPENS_BLOCK = re.compile(r"^\s*(namespace|class|struct|union|enum|template|extern|\})\b|^\s*\}")


def cpp_files(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for folder, dirs, files in os.walk(path):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(EXTENSIONS):
                    yield os.path.join(folder, name)


def code_of(line):
    """The line without its string and character literals and its // comment."""
    out = []
    i = 0
    quote = None
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                i += 2
                continue
            if c == quote:
                quote = None
            i += 1
            continue
        if c in "\"'":
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and line[i - 1].isalnum() and i + 1 < len(line) and line[i + 1].isalnum():
                i += 1
                continue
            quote = c
            out.append(" ")
            i += 1
            continue
        if line.startswith("//", i):
            break
        out.append(c)
        i += 1
    return "".join(out)


def closing_line(codes, start):
    """The index of the line whose brace closes the first brace opened on line start."""
    depth = 0
    opened = False
    in_block_comment = False
    for i in range(start, len(codes)):
        text = codes[i]
        j = 0
        while j < len(text):
            if in_block_comment:
                end = text.find("*/", j)
                if end < 0:
                    break
                in_block_comment = False
                j = end + 2
                continue
            if text.startswith("/*", j):
                in_block_comment = True
                j += 2
                continue
            c = text[j]
            if c == "{":
                depth += 1
                opened = True
            elif c == "}":
                depth -= 1
                if opened and depth == 0:
                    return i
            j += 1
    return None


def statement_start(lines, codes, at):
    """The first line of the declaration whose last line is at (up to 4 lines up)."""
    start = at
    for _ in range(4):
        prev = start - 1
        if prev < 0:
            break
        text = codes[prev].strip()
        raw = lines[prev].strip()
        if not text or raw.startswith("#") or text.endswith((";", "{", "}", ":")) or raw.startswith("//"):
            break
        start = prev
    return start


def fenced_ranges(lines):
    """Line ranges already between an off and an on comment."""
    ranges = []
    off = None
    for i, line in enumerate(lines):
        s = line.strip()
        if s == OFF and off is None:
            off = i
        elif s == ON and off is not None:
            ranges.append((off, i))
            off = None
    if off is not None:
        ranges.append((off, len(lines)))
    return ranges


def reflows(clang_format, path, text, first, last):
    """Whether clang-format changes lines first..last (1-based) of the text."""
    result = subprocess.run(
        [clang_format, "--sort-includes=false", f"--lines={first}:{last}", f"--assume-filename={path}"],
        input=text, capture_output=True, text=True, cwd=ROOT, check=True)
    return result.stdout != text


def tables(lines):
    """(declaration start, opening line, closing line) of each outermost table."""
    codes = [code_of(l) for l in lines]
    found = []
    i = 0
    while i < len(lines):
        code = codes[i].rstrip()
        if OPENS_TABLE.search(code):
            start = statement_start(lines, codes, i)
            if OPENS_BLOCK.search(" ".join(codes[start:i + 1])):
                i += 1
                continue
            end = closing_line(codes, i)
            if end is not None:
                found.append((start, i, end))
                i = end + 1
                continue
        i += 1
    return found


def fence(path, clang_format, min_lines, check):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    lines = text.split("\n")
    fenced = fenced_ranges(lines)
    inserts = []
    for start, opening, end in tables(lines):
        if end - start + 1 < min_lines:
            continue
        if any(a <= start and end <= b for a, b in fenced):
            continue
        if not reflows(clang_format, path, text, start + 1, end + 1):
            continue
        inserts.append((start, end))
        print(f"{os.path.relpath(path, ROOT)}:{start + 1}-{end + 1}")
    if not inserts or check:
        return len(inserts)
    for start, end in reversed(inserts):
        indent = re.match(r"\s*", lines[start]).group(0)
        lines.insert(end + 1, indent + ON)
        lines.insert(start, indent + OFF)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    return len(inserts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("paths", nargs="*")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--min-lines", type=int, default=12)
    parser.add_argument("--clang-format", default=os.environ.get("CLANG_FORMAT", "clang-format"))
    args = parser.parse_args()
    if not shutil.which(args.clang_format):
        print(f"fence-tables: {args.clang_format} not found (scripts/install-deps.sh installs it)",
              file=sys.stderr)
        return 2
    paths = args.paths or [os.path.join(ROOT, d) for d in FOLDERS if os.path.isdir(os.path.join(ROOT, d))]
    total = 0
    for path in cpp_files(paths):
        total += fence(path, args.clang_format, args.min_lines, args.check)
    print(f"fence-tables: {total} table(s) {'to fence' if args.check else 'fenced'}")
    return 1 if args.check and total else 0


if __name__ == "__main__":
    sys.exit(main())
