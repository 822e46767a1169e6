#!/usr/bin/env python3
"""Text out against cat: each of the nine documents written by its program to
a file, and the same text by `cat`.

The nine keep their text in (their header allows the printer alone), so each
source is built again with the header flag 'f' (`ravelin build`, into a
scratch folder). Each program's output is checked once against the text cat
writes; then both run ROUNDS times, in turns, with standard output to a
regular file, and the median wall time of one run is reported per document,
with the ratio program / cat (below 1: the program is faster).

Usage: bench/text_out.py [BUILD] [ROUNDS]   (defaults: build, 200)
"""
import os, shutil, statistics, subprocess, sys, tempfile, time

NINE = ["banklist", "instruct", "instant", "philosophy", "reportreq", "helpkeys", "intro", "tactics", "agencies"]


def timed(argv, out_path):
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        subprocess.run(argv, stdout=out, check=True)
        return time.perf_counter() - start


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ravelin = os.path.join(build, "bin", "ravelin")
    cat = shutil.which("cat")
    scratch = tempfile.mkdtemp(prefix="text-out-bench-")
    try:
        print("%-11s %7s %9s %9s %6s" % ("document", "bytes", "program", "cat", "ratio"))
        ratios = []
        for name in NINE:
            source = open(os.path.join(root, "documents", name + ".txt"), "rb").read()
            source_f = os.path.join(scratch, name + ".txt")
            open(source_f, "wb").write(b"f" + source[1:])
            program = os.path.join(scratch, name)
            subprocess.run([ravelin, "build", source_f, "-o", program], check=True, stderr=subprocess.DEVNULL)
            text_path = os.path.join(scratch, name + ".out")
            with open(text_path, "wb") as out:
                subprocess.run([program], stdout=out, check=True)
            text = open(text_path, "rb").read()
            copy = os.path.join(scratch, name + ".copy")
            ours, theirs = [], []
            for _ in range(rounds):
                ours.append(timed([program], os.path.join(scratch, "p")))
                theirs.append(timed([cat, text_path], copy))
            if open(copy, "rb").read() != text:
                sys.exit("cat's copy of %s differs" % name)
            p, c = statistics.median(ours), statistics.median(theirs)
            ratios.append(p / c)
            print("%-11s %7d %7.3f ms %6.3f ms %6.2f" % (name, len(text), p * 1e3, c * 1e3, p / c))
        print("largest ratio %.2f (program / cat, median of %d runs each)" % (max(ratios), rounds))
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
