#!/usr/bin/env python3
"""Fails when an export declared in a public header has no comment.

An export's declaration counts as commented when a comment ends on one of its
lines, or when the lines above it, up to the nearest blank line, hold a
comment (banners of dashes do not count) with at most MAX_GROUP declarations
between that comment and this one: a comment may speak for a small group
(a getter and its setter, ANSI twins), not for a whole header.

usage: check_comments.py HEADER...
"""
import re
import sys

MAX_GROUP = 6
CALLS = r"(?:ZWANN_API|ZWKRN_API|ZWFIL_API)"
DECL = re.compile(r"^\s*(?:ZWANN_IMPORT|ZWKRN_IMPORT)?\s*[A-Za-z_][\w\s\*]*\b" + CALLS + r"\s+(\w+)\s*\(")
BANNER = re.compile(r"^\s*//\s*-{3}")


def is_comment(line):
    s = line.strip()
    return (s.startswith("//") or s.startswith("/*") or s.startswith("*") or s.endswith("*/")) and not BANNER.match(line)


def declarations(lines):
    """(name, first line, last line) of each export declaration."""
    out = []
    i = 0
    while i < len(lines):
        m = DECL.match(lines[i])
        if m and "typedef" not in lines[i]:
            j = i
            while ";" not in lines[j].split("//")[0] and j + 1 < len(lines):
                j += 1
            out.append((m.group(1), i, j))
            i = j + 1
        else:
            i += 1
    return out


def check(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    decls = declarations(lines)
    starts = {first: k for k, (_, first, _) in enumerate(decls)}
    missing = []
    for name, first, last in decls:
        if any("//" in lines[n] or "/*" in lines[n] for n in range(first, last + 1)):
            continue
        found = False
        group = 0
        n = first - 1
        while n >= 0 and lines[n].strip():
            if n in starts:
                group += 1
            if is_comment(lines[n]):
                found = group < MAX_GROUP
                break
            n -= 1
        if not found:
            missing.append("%s:%d: %s" % (path, first + 1, name))
    return missing


def main():
    missing = []
    for path in sys.argv[1:]:
        missing += check(path)
    if missing:
        sys.stderr.write("exports of the public headers without a comment:\n  " + "\n  ".join(missing) + "\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
