#!/usr/bin/env python3
"""A long document for the figures and tests: a header line, then LINES body
lines padded to about BYTES in all, every one numbered, with links from the
first line to the middle and to the last (a link reaches lines up to 99999,
its first five digits); the word "zebraquill" stands once,
on the last line, so that a find of it crosses the whole text.

Usage: bench/large_text.py LINES [BYTES] > SOURCE   (readable UTF-8 form)
"""
import sys

WORDS = "alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike".split()


def text(lines, size=0):
    head = "p\tThe long ledger\n"
    body = []
    # The filler that brings the lines to about `size` bytes in all.
    per_line = max(0, (size - len(head)) // lines - 9) if size else 8
    extra = (size - len(head) - lines * (per_line + 9)) if size else 0
    for i in range(1, lines + 1):
        fill = per_line + (1 if i <= extra else 0)
        words = ""
        k = i
        while len(words) < fill:
            words += WORDS[k % len(WORDS)] + " "
            k = k * 7 + 3
        body.append("%07d %s\n" % (i, words[:fill].rstrip().ljust(fill)[:70]))
    body[0] = "0000001 to the middle 1{link}%d and on 2{link}%d\n" % (min(lines // 2, 50000), min(lines, 99999))
    body[-1] = "%07d the last line: zebraquill\n" % lines
    return head + "".join(body)


if __name__ == "__main__":
    lines = int(sys.argv[1])
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    sys.stdout.write(text(lines, size))
