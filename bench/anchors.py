#!/usr/bin/env python3
"""Many anchors in a large record, measured from outside: the median wall
time and the peak memory (wait4) of `ravelin build`, in turns with a peer.

- Markdown of 2,000 sections (each a heading, a paragraph linking to the
  next heading by its web name): `ravelin build --target web` beside
  `pandoc -s -f gfm`, which names every heading too.
- A readable text of 200,000 lines with 2,000 anchors and 1,999 links to
  them: `ravelin build` beside PEER_RAVELIN, an earlier ravelin (for one,
  main's build), when it is given.

Usage: bench/anchors.py [BUILD] [ROUNDS] [PEER_RAVELIN]   (defaults: build, 5)
"""
import os, shutil, statistics, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measured_run import run  # noqa: E402


# The texts are written a line at a time: a bench process that held them
# would pass its own memory on to each build it starts (a fork's peak
# resident set stays the child's peak after exec).
def write_markdown(path):
    with open(path, "w") as f:
        f.write("# Sections\n")
        for n in range(1, 2001):
            f.write("\n## Section %d: the part\n\nThe words of part %d, then [the next one](#section-%d-the-part).\n"
                    % (n, n, n + 1 if n < 2000 else 1))
            for k in range(1, 4):
                f.write("\nLine %d of part %d.\n" % (k, n))


def write_readable(path):
    with open(path, "w") as f:
        f.write("{header f}Many anchors\n")
        for n in range(1, 200001):
            if n % 100 == 0:
                f.write("{anchor a%d}Part %d\n" % (n, n))
            elif n % 100 == 1 and n > 1:
                f.write("See {link a%d}part %d{/link} below.\n" % (n + 99, n + 99))
            else:
                f.write("Line %d of the text, with some words after it\n" % n)


def compare(name, tools, rounds):
    times = {t[0]: [] for t in tools}
    peaks = {t[0]: 0 for t in tools}
    for _ in range(rounds):
        for tool, argv in tools:
            elapsed, peak = run(argv)
            times[tool].append(elapsed)
            peaks[tool] = max(peaks[tool], peak)
    figures = [(statistics.median(times[t]) * 1000, peaks[t]) for t, _ in tools]
    for (tool, _), (ms, kib) in zip(tools, figures):
        print("%-22s %-8s %10.1f %10d" % (name, tool, ms, kib))
    (ms, kib), (peer_ms, peer_kib) = figures
    print("%-22s %-8s %10.3f %10.3f" % (name, "ratio", ms / peer_ms, kib / peer_kib))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    peer = sys.argv[3] if len(sys.argv) > 3 else None
    ravelin = os.path.join(build, "bin", "ravelin")
    scratch = tempfile.mkdtemp(prefix="anchors-bench-")
    try:
        md = os.path.join(scratch, "sections.md")
        write_markdown(md)
        txt = os.path.join(scratch, "anchors.txt")
        write_readable(txt)
        out = os.path.join(scratch, "out")
        print("%-22s %-8s %10s %10s" % ("text", "tool", "build ms", "peak KiB"))
        pandoc = shutil.which("pandoc")
        if pandoc:
            compare("2,000 sections (md)", [("ravelin", [ravelin, "build", "--target", "web", md, "-o", out]),
                                            ("pandoc", [pandoc, "-s", "-f", "gfm", "--metadata", "title=t", md,
                                                        "-o", out + ".html"])], rounds)
        else:
            print("2,000 sections (md)    left out: pandoc is not installed")
        if peer:
            compare("2,000 anchors (txt)", [("ravelin", [ravelin, "build", txt, "-o", out]),
                                            ("peer", [peer, "build", txt, "-o", out + ".peer"])], rounds)
        print("(ratio: this ravelin / the peer, below 1 it takes less; %d rounds, median time, largest peak)" % rounds)
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
