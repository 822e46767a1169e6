#!/usr/bin/env python3
"""Long documents, side by side with less in one run: for documents of
1,000, 100,000 and 1,000,000 lines (the last of 16 MiB, bench/large_text.py),
the time from the start to the first full screen, of End, and of a find
whose only match is on the last line (from Enter to the last byte of the
answer), each the median of ROUNDS rounds, for the document program and for
less on the same text; and the median time of `ravelin build`.

Usage: bench/large.py [--rounds N] [RAVELIN]   (default: build/bin/ravelin, 5 rounds)
"""
import os, select, statistics, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import large_text
from run import Session, plain_text

SIZES = [(1000, 0), (100000, 0), (1000000, 16 << 20)]
END, HOME = b"\x1bOF", b"\x1bOH"


class Timed(Session):
    def until(self, marker, since):
        """Seconds from `since` to the last byte of the answer that shows
        `marker`: a program that works in silence for a while (less reading
        the file) is waited for, not cut short by the quiet."""
        seen = b""
        while marker not in seen:
            r, _, _ = select.select([self.fd], [], [], 30)
            if not r:
                raise RuntimeError(f"no {marker!r} in 30 s")
            seen = seen[-len(marker):] + os.read(self.fd, 65536)
        last = time.monotonic()
        _, more = self.answer(last)
        return last - since + more

    def key_until(self, data, marker):
        t = time.monotonic()
        os.write(self.fd, data)
        return self.until(marker, t)


def round_of(argv, find_key, quit_key):
    """One run: (start-up, End, find) in seconds."""
    s = Timed(argv)
    start = s.until(b"0000023", s.start)
    end = s.key_until(END, b"zebraquill")
    s.key_until(HOME, b"0000023")  # the find starts from the first page, for less too
    s.key(find_key + b"zebraquill")  # the prompt and the typed text
    find = s.key_until(b"\r", b"zebraquill")
    s.end(quit_key)
    return start, end, find


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = sys.argv[1:]
    rounds = 5
    if args[:1] == ["--rounds"]:
        rounds, args = int(args[1]), args[2:]
    ravelin = args[0] if args else os.path.join(root, "build/bin/ravelin")
    docs = []
    with tempfile.TemporaryDirectory() as tmp:
        for lines, size in SIZES:
            source = os.path.join(tmp, f"doc{lines}.txt")
            with open(source, "w") as f:
                f.write(large_text.text(lines, size))
            plain = os.path.join(tmp, f"doc{lines}.plain")
            with open(plain, "wb") as f:
                f.write(plain_text(source))
            program = os.path.join(tmp, f"doc{lines}")
            builds = []
            for _ in range(rounds):
                t = time.monotonic()
                subprocess.run([ravelin, "build", source, "-o", program], check=True, stderr=subprocess.DEVNULL)
                builds.append(time.monotonic() - t)
            docs.append((lines, os.path.getsize(source), program, plain, statistics.median(builds) * 1000, [], []))
        # Round by round through every size, ours then less's, so that a
        # busy moment of the machine falls on all of them alike.
        for _ in range(rounds):
            for _, _, program, plain, _, ours, theirs in docs:
                ours.append(round_of([program], b"f", b"\x1b"))
                theirs.append(round_of(["less", plain], b"/", b"q"))
    med = lambda runs, k: statistics.median(r[k] for r in runs) * 1000
    rows = [(lines, size, [med(ours, k) for k in range(3)], [med(theirs, k) for k in range(3)], build)
            for lines, size, _, _, build, ours, theirs in docs]
    print(f"medians of {rounds} rounds, ms (ours / less)")
    print(f"{'lines':>9} {'bytes':>10} {'start-up':>17} {'End':>17} {'find last line':>17} {'build':>8}")
    for lines, size, o, l, build in rows:
        cells = " ".join(f"{o[k]:>7.1f} /{l[k]:>7.1f}  " for k in range(3))
        print(f"{lines:>9} {size:>10} {cells}{build:>8.1f}")
    base = rows[0][2]
    for lines, _, o, _, _ in rows[1:]:
        print(f"{lines} lines against 1000: start-up x{o[0] / base[0]:.2f}, End x{o[1] / base[1]:.2f}")


if __name__ == "__main__":
    main()
