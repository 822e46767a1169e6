#!/usr/bin/env python3
"""The nine documents' pages against their goals, beside pandoc's page.

    python3 bench/page_sizes.py [BUILD]

For each of the nine: its text (`ravelin info`'s text-length), its page
(BUILD/web/NAME.html) and gzipped, the page's growth over the template
page (BUILD/lib/ravelin/viewer-web.html) as a ratio of the text; then the
same source built again with the header flag 'f' (its text allowed out, so
the page also carries it as text for screen readers and the browser's find)
and its ratio; and pandoc's standalone page of the text, when pandoc is
installed. Goals: a page at most 64 KiB, a growth of at most 0.5 times the
text (1.5 times with 'f'). Exit 1 when a goal is missed.
"""
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

NINE = ["agencies", "banklist", "helpkeys", "instant", "instruct", "intro", "philosophy", "reportreq", "tactics"]
PAGE_GOAL, GROWTH_GOAL, GROWTH_GOAL_TEXT_OUT = 64 * 1024, 0.5, 1.5


def text_length(ravelin, page):
    info = subprocess.run([ravelin, "info", page], capture_output=True, text=True, check=True).stdout
    return int(next(line.split(":")[1] for line in info.splitlines() if line.startswith("text-length:")))


def pandoc_page(pandoc, text_path, name, out):
    """pandoc's standalone HTML page of the text as one preformatted block."""
    text = open(text_path, encoding="cp437").read()
    fence = "~" * 8
    markdown = os.path.join(os.path.dirname(out), name + ".md")
    with open(markdown, "w", encoding="utf-8") as f:
        f.write(fence + "\n" + text + "\n" + fence + "\n")
    subprocess.run([pandoc, "-s", "--metadata", "title=" + name, "-f", "markdown", "-t", "html5", markdown, "-o", out],
                   check=True)
    return os.path.getsize(out), len(gzip.compress(open(out, "rb").read(), 9))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ravelin = os.path.join(build, "bin", "ravelin")
    template = os.path.getsize(os.path.join(build, "lib", "ravelin", "viewer-web.html"))
    pandoc = shutil.which("pandoc")
    scratch = tempfile.mkdtemp(prefix="page-sizes-")
    missed = []
    try:
        print("template page: %d bytes (%.1f KiB)" % (template, template / 1024))
        print("%-11s %6s %10s %8s %7s %6s %10s %6s %14s %6s" % (
            "document", "text", "page", "gzipped", "growth", "ratio", "page 'f'", "ratio", "pandoc (gz)", "x"))
        for name in NINE:
            page = os.path.join(build, "web", name + ".html")
            size = os.path.getsize(page)
            zipped = len(gzip.compress(open(page, "rb").read(), 9))
            text = text_length(ravelin, page)
            growth = size - template
            source = open(os.path.join(root, "documents", name + ".txt"), "rb").read()
            source_f = os.path.join(scratch, name + ".txt")
            open(source_f, "wb").write(b"f" + source[1:])
            page_f = os.path.join(scratch, name + ".html")
            subprocess.run([ravelin, "build", "--target", "web", source_f, "-o", page_f], check=True,
                           stderr=subprocess.DEVNULL)
            size_f = os.path.getsize(page_f)
            theirs = "-"
            times = "-"
            if pandoc:
                program = os.path.join(scratch, name)
                subprocess.run([ravelin, "build", source_f, "-o", program], check=True, stderr=subprocess.DEVNULL)
                text_path = os.path.join(scratch, name + ".out")
                with open(text_path, "wb") as out:
                    subprocess.run([program], stdout=out, check=True)
                p, pz = pandoc_page(pandoc, text_path, name, os.path.join(scratch, name + "-pandoc.html"))
                theirs = "%d (%d)" % (p, pz)
                times = "%.1f" % (zipped / pz)
            ratio, ratio_f = growth / text, (size_f - template) / text
            print("%-11s %6d %10d %8d %7d %6.2f %10d %6.2f %14s %6s" % (
                name, text, size, zipped, growth, ratio, size_f, ratio_f, theirs, times))
            if size > PAGE_GOAL:
                missed.append("%s: %d bytes, over 64 KiB" % (name, size))
            if ratio > GROWTH_GOAL:
                missed.append("%s: growth %.2f times its text, over %.1f" % (name, ratio, GROWTH_GOAL))
            if ratio_f > GROWTH_GOAL_TEXT_OUT:
                missed.append("%s with 'f': growth %.2f times its text, over %.1f" % (name, ratio_f, GROWTH_GOAL_TEXT_OUT))
        print("x: the page gzipped over pandoc's gzipped")
        for m in missed:
            print("goal missed: " + m)
        if not missed:
            print("every goal met")
    finally:
        shutil.rmtree(scratch)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
