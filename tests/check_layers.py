#!/usr/bin/env python3
"""The layer order of the sources, checked from their includes.

The system's folders sit in a fixed order, each using only those below it:
program over search and print, which are over viewer, over screen, over
document, over the stand-in PC's services in platform/pc.h. The stand-in PC
and its front ends (platform/) include nothing of the system; a program's
main.cpp, where the system and a front end meet, is the one exception. The
machine (platform/ itself) includes no front end; each front end (a folder
of platform/, and the test machine) uses the machine and platform/common/,
never another front end. The creator (ravelin/) uses document/,
platform/cp437.h and platform/snapshot/first_screen.h (what a program's
first screen is written as) and nothing else of the tree. Project headers are included
as "folder/name.h" from the root: not with <...>, not by a relative path. No
folder reaches another that reaches it back, directly or through others,
and inside a folder no file (a source and its header taken as one) reaches
another that reaches it back: a circle of files is one unit split in two.

    check_layers.py [ROOT]    check the tree at ROOT (default: this checkout)
    check_layers.py --self-test

Each broken rule is printed as FILE:LINE: includes "HEADER": why; the exit
code is 1 when there is one.
"""

import os
import re
import sys
import tempfile

# The system's folders, bottom first; folders of one rank may not include
# each other.
RANK = {"document": 0, "screen": 1, "viewer": 2, "search": 3, "print": 3, "program": 4}
SYSTEM_SERVICES = "platform/pc.h"
# A program's main, one per front end: the terminal's, the page's, the
# Windows console's, and the first screen's (ravelin's first-screen program).
MEETING_POINTS = {"program/main.cpp", "program/web_main.cpp", "program/windows_main.cpp",
                  "program/first_screen_main.cpp"}
# The test machine is a front end too: only what wires it to the system
# (document_runs.cpp) may include the system's code.
TEST_MACHINE = "tests/machine/test_machine"
# What the front ends share; the other folders of platform/ are front ends.
FRONT_COMMON = "platform/common"
# What the creator may use below itself besides document/.
CREATOR_PC = ("platform/cp437.h", "platform/snapshot/first_screen.h")
TREES = list(RANK) + ["platform", "ravelin", "tests", "fuzz", "bench", "runtime"]
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def folder(path):
    """The node of the folder graph a file or header belongs to."""
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    if parts[0] == "tests" and len(parts) > 2:
        return "tests/" + parts[1]
    return parts[0]


def includes(root):
    for tree in TREES:
        for base, dirs, files in os.walk(os.path.join(root, tree)):
            dirs[:] = sorted(d for d in dirs if d != "corpus")
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/")
                with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1):
                            yield path, number, m.group(1), '"'
                        elif m and m.group(2).split("/")[0] in TREES:
                            yield path, number, m.group(2), "<"


def is_front_end(node):
    return node.startswith("platform/") and node != FRONT_COMMON or node == "tests/machine"


def platform_rule_broken(path, header):
    """Why a file of the stand-in PC or a front end may not include a header of platform/, or None."""
    a, b = folder(path), folder(header)
    if a == b or b == "platform":
        return None
    if a == "platform":
        return "the machine includes no front end, nor what they share (%s/)" % b
    if a == FRONT_COMMON:
        return "what the front ends share includes no front end (%s/)" % b
    if b == FRONT_COMMON:
        return None
    return "front ends do not include each other: %s/ includes %s/" % (a, b)


def rule_broken(path, header):
    """Why path may not include header, or None."""
    source, target = path.split("/")[0], header.split("/")[0]
    if source == "ravelin" and target not in ("ravelin", "document") and header not in CREATOR_PC:
        return "the creator uses only document/, %s below itself" % " and ".join(CREATOR_PC)
    if target == "platform" and (source == "platform" or is_front_end(folder(path))):
        why = platform_rule_broken(path, header)
        if why:
            return why
    if source in RANK:
        if target == "platform":
            if header == SYSTEM_SERVICES or (path in MEETING_POINTS and header.startswith("platform/")):
                return None
            return "the system reaches the stand-in PC only through " + SYSTEM_SERVICES
        if target in RANK:
            if target == source or RANK[target] < RANK[source]:
                return None
            return "%s/ is not below %s/" % (target, source)
        return "the system's code does not include %s/" % target
    if source == "platform" and target != "platform":
        return "the stand-in PC and its front ends do not include the system's code"
    if path.startswith(TEST_MACHINE) and target in RANK and header != "document/document_image.h":
        return "the test machine knows the stand-in PC, not the system"
    return None


def cycles(edges):
    """Each cycle of the folder graph once, as a list of folders."""
    found, seen = [], set()

    def walk(node, trail):
        for nxt in sorted(edges.get(node, ())):
            if nxt in trail:
                cycle = trail[trail.index(nxt):]
                key = frozenset(cycle)
                if key not in seen:
                    seen.add(key)
                    found.append(cycle + [nxt])
            elif len(trail) < len(edges) + 1:
                walk(nxt, trail + [nxt])

    for start in sorted(edges):
        walk(start, [start])
    return found


def unit(path):
    """A source and its header are one unit of a folder: its path less the extension."""
    return path.rsplit(".", 1)[0]


def check(root):
    problems, edges, first = [], {}, {}
    units, unit_first = {}, {}
    for path, number, written, form in includes(root):
        header = written
        if form == "<":
            problems.append('%s:%d: includes <%s>: a header of the tree is included as "%s"'
                            % (path, number, written, written))
        if written.startswith("./") or "../" in written:
            # What the build would find beside the file, bypassing the
            # libraries' include interfaces; its rules hold all the same.
            header = os.path.normpath(os.path.join(os.path.dirname(path), written)).replace(os.sep, "/")
            problems.append('%s:%d: includes "%s": a header of the tree is named from the root ("%s"), '
                            "not relative to the file" % (path, number, written, header))
        why = rule_broken(path, header)
        if why:
            problems.append('%s:%d: includes "%s": %s' % (path, number, written, why))
        a, b = folder(path), folder(header)
        if a != b and path not in MEETING_POINTS:
            edges.setdefault(a, set()).add(b)
            first.setdefault((a, b), "%s:%d" % (path, number))
        u, v = unit(path), unit(header)
        if a == b and u != v:
            units.setdefault(u, set()).add(v)
            unit_first.setdefault((u, v), "%s:%d" % (path, number))
    for cycle in cycles(edges):
        steps = ", ".join('%s includes %s at %s' % (a, b, first[(a, b)]) for a, b in zip(cycle, cycle[1:]))
        problems.append("folders include each other: %s (%s)" % (" -> ".join(cycle), steps))
    for cycle in cycles(units):
        steps = ", ".join('%s at %s' % (b, unit_first[(a, b)]) for a, b in zip(cycle, cycle[1:]))
        problems.append("files include each other: %s (%s)" % (" -> ".join(cycle), steps))
    return problems


def self_test():
    """The check finds each kind of break in a small tree, and passes a sound one."""
    sound = {
        "document/a.h": '#include "platform/pc.h"\n',
        "viewer/v.cpp": '#include "screen/s.h"\n#include "document/a.h"\n',
        "screen/s.h": '#include "document/a.h"\n',
        "search/f.cpp": '#include "viewer/v.h"\n',
        "program/main.cpp": '#include "platform/terminal/terminal.h"\n#include "program/program.h"\n',
        "platform/terminal/t.cpp": '#include "platform/machine.h"\n#include "platform/common/g.h"\n',
        "platform/web/p.cpp": '#include "platform/common/g.h"\n#include "platform/pc.h"\n',
        "platform/common/g.cpp": '#include "platform/machine.h"\n#include "platform/cp437.h"\n',
        "platform/m.cpp": '#include "platform/pc.h"\n#include <cstdint>\n#include <sys/stat.h>\n',
        "tests/machine/test_machine.cpp": '#include "platform/common/g.h"\n#include "document/document_image.h"\n',
        "ravelin/r.cpp": '#include "ravelin/r.h"\n#include "document/a.h"\n#include "platform/cp437.h"\n',
    }
    broken = {
        ("viewer/v.cpp", '#include "search/find.h"\n'): 'includes "search/find.h": search/ is not below viewer/',
        ("print/p.cpp", '#include "search/find.h"\n'): "search/ is not below print/",
        ("print/p.h", '#include "platform/text_file.h"\n'): "only through platform/pc.h",
        ("platform/terminal/t.cpp", '#include "program/program.h"\n'): "do not include the system's code",
        ("program/key_loop.cpp", '#include "platform/terminal/terminal.h"\n'): "only through platform/pc.h",
        ("tests/machine/test_machine.cpp", '#include "program/program.h"\n'): "not the system",
        ("ravelin/r.cpp", '#include "fuzz/f.h"\n'): "folders include each other: fuzz -> ravelin -> fuzz",
        ("platform/web/p.cpp", '#include "platform/terminal/glyphs.h"\n'):
            "front ends do not include each other: platform/web/ includes platform/terminal/",
        ("tests/machine/test_machine.cpp", '#include "platform/terminal/t.h"\n'): "do not include each other",
        ("platform/m.cpp", '#include "platform/windows/w.h"\n'): "the machine includes no front end",
        ("platform/m.cpp", '#include "platform/common/g.h"\n'): "the machine includes no front end",
        ("platform/common/g.cpp", '#include "platform/web/p.h"\n'): "what the front ends share includes no front end",
        ("ravelin/r.cpp", '#include "screen/colours.h"\n'): "the creator uses only document/",
        ("ravelin/r.cpp", '#include "platform/machine.h"\n'): "the creator uses only document/",
        ("viewer/v.cpp", '#include <screen/s.h>\n'): 'includes <screen/s.h>: a header of the tree is included as "screen/s.h"',
        ("viewer/v.cpp", '#include "../screen/s.h"\n'): 'named from the root ("screen/s.h")',
        ("viewer/v.cpp", '#include "../search/find.h"\n'): 'includes "../search/find.h": search/ is not below viewer/',
        ("ravelin/q.cpp", '#include "ravelin/r.h"\n'): "files include each other: ravelin/q -> ravelin/r -> ravelin/q",
    }
    failures = []

    def tree(files):
        root = tempfile.mkdtemp(prefix="layers-")
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        return root

    if check(tree(sound)):
        failures.append("a sound tree was refused: %s" % check(tree(sound)))
    for (path, text), expected in broken.items():
        files = dict(sound)
        files[path] = files.get(path, "") + text
        if path == "ravelin/r.cpp":
            files["fuzz/f.h"] = '#include "ravelin/r.h"\n'
        if path == "ravelin/q.cpp":
            files["ravelin/r.cpp"] += '#include "ravelin/q.h"\n'
        found = check(tree(files))
        if not any(expected in p for p in found):
            failures.append("%s with %s: expected %r, found %s" % (path, text.strip(), expected, found))
    for f in failures:
        print("self-test:", f)
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(root)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
