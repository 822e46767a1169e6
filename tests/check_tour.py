#!/usr/bin/env python3
"""Every file of the tree is named in docs/design.md's tour, under its folder.

    check_tour.py [ROOT]

The tour lists each folder as a heading "### `folder/`" and its files as
"- `name`: what it holds" (a source and its header on one line). A file
the tour does not name, or one it names that is gone, is printed; the exit
code is 1 when there is one.
"""

import os
import re
import subprocess
import sys

SKIP = ("docs/", "documents/", "fuzz/corpus/", ".ci/")


def tracked(root):
    out = subprocess.run(["git", "-C", root, "ls-files"], capture_output=True, text=True, check=True).stdout
    return [f for f in out.split() if "/" in f and not f.startswith(SKIP)]


def toured(root):
    named, folder = set(), None
    with open(os.path.join(root, "docs", "design.md"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"### `(.+)/`", line)
            if m:
                folder = m.group(1)
            elif folder and line.startswith("- "):
                entry = line.split(": ", 1)[0]
                named.update(folder + "/" + n for n in re.findall(r"`([^`]+)`", entry))
    return named


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    files, named = set(tracked(root)), toured(root)
    problems = ["%s: not in docs/design.md's tour" % f for f in sorted(files - named)]
    problems += ["%s: in docs/design.md's tour, but no such file" % f for f in sorted(named - files)]
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
