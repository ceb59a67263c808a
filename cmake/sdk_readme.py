#!/usr/bin/env python3
"""Writes the SDK's README: the repository README's sections on using the
library and on the editor, then which public header declares each export.

usage: sdk_readme.py README.md INCLUDE_DIR OUT
"""
import os
import re
import sys

from check_comments import declarations

SECTIONS = ("Using the library from your program", "The editor on a window")


def sections(text):
    out = []
    for part in re.split(r"(?m)^(?=## )", text):
        title = part.split("\n", 1)[0][3:].strip()
        if title in SECTIONS:
            out.append(part.rstrip() + "\n")
    return out


def summary(lines):
    """The header's opening comment, joined into one paragraph."""
    words = []
    for line in lines:
        if not line.startswith("//"):
            break
        words.append(line[2:].strip())
    return " ".join(words)


def main():
    readme, include, out = sys.argv[1:4]
    parts = ["# The annotation library's SDK\n"] + sections(open(readme, encoding="utf-8").read())
    parts.append("## Where each export is documented\n\nEach export's comment stands above its declaration in the header that declares it.\n")
    folder = os.path.join(include, "zwann")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".h"):
            continue
        lines = open(os.path.join(folder, name), encoding="utf-8").read().split("\n")
        names = [name for name, _, _ in declarations(lines)]
        if not names:
            continue
        parts.append("`include/zwann/%s`: %s\n\n%s\n" % (name, summary(lines), ", ".join("`%s`" % n for n in names)))
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(parts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
