#!/usr/bin/env python3
"""Markdown in, beside pandoc: the same Markdown made into one HTML page by
`ravelin build --target web` and by `pandoc -s -f gfm` (a standalone page),
each run ROUNDS times in turns, measured from outside: the median wall time
of one build, the peak memory of the process (its maximum resident set, from
wait4), and the page's size, as it is and gzipped (gzip -9).

The texts: the README of a well-known project from the system's
documentation (git's) and CommonMark's own spec text (npm's commonmark-spec
package: npm install in tests/commonmark). A text that is missing is left
out with a line that says so.

Usage: bench/markdown.py [BUILD] [ROUNDS]   (defaults: build, 20)
"""
import gzip, os, shutil, statistics, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measured_run import run  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXTS = [
    ("git README", "/usr/share/doc/git/README.md"),
    ("CommonMark spec", os.path.join(ROOT, "tests/commonmark/node_modules/commonmark-spec/spec.txt")),
]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    ravelin = os.path.join(build, "bin", "ravelin")
    pandoc = shutil.which("pandoc")
    if not pandoc:
        sys.exit("pandoc is not installed (Debian: apt-get install pandoc)")
    scratch = tempfile.mkdtemp(prefix="markdown-bench-")
    try:
        print("%-16s %-8s %9s %9s %10s %10s" % ("text", "tool", "build ms", "peak KiB", "page bytes", "gzipped"))
        for name, path in TEXTS:
            if not os.path.exists(path):
                print("%-16s left out: %s is missing" % (name, path))
                continue
            source = os.path.join(scratch, "text.md")
            shutil.copyfile(path, source)
            ours = os.path.join(scratch, "ravelin.html")
            theirs = os.path.join(scratch, "pandoc.html")
            tools = [("ravelin", [ravelin, "build", "--target", "web", "--from", "markdown", source, "-o", ours], ours),
                     ("pandoc", [pandoc, "-s", "-f", "gfm", "--metadata", "title=text", source, "-o", theirs], theirs)]
            times = {t[0]: [] for t in tools}
            peaks = {t[0]: 0 for t in tools}
            for _ in range(rounds):
                for tool, argv, _page in tools:
                    elapsed, peak = run(argv)
                    times[tool].append(elapsed)
                    peaks[tool] = max(peaks[tool], peak)
            figures = {}
            for tool, _argv, page in tools:
                data = open(page, "rb").read()
                figures[tool] = (statistics.median(times[tool]) * 1000, peaks[tool], len(data),
                                 len(gzip.compress(data, 9)))
                print("%-16s %-8s %9.1f %9d %10d %10d" % ((name, tool) + figures[tool]))
            r, p = figures["ravelin"], figures["pandoc"]
            print("%-16s %-8s %9.3f %9.3f %10.3f %10.3f" % (name, "ratio", r[0] / p[0], r[1] / p[1], r[2] / p[2],
                                                           r[3] / p[3]))
        print("(ratio: ravelin / pandoc, below 1 ravelin takes less; %d rounds, median time, largest peak)" % rounds)
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
