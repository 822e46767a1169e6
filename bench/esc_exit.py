#!/usr/bin/env python3
"""Esc to exit, measured from outside: a document program in a
pseudo-terminal that answers its questions as kitty does (the keyboard
protocol: Esc then comes as CSI 27 u, with no wait) and as xterm does (a
lone Esc, told from a key sequence by the wait), beside less and its q.

Each round starts the program, waits for its first screen and the answers,
then writes the key and times from that write to the program's exit (the
terminal closing, then waitpid). Prints the median and range of each, and
the ratio to less's.

Usage: bench/esc_exit.py [ROUNDS] [PROGRAM] [SOURCE]
       (defaults: 20, build/bin/sample, documents/sample.txt)
"""
import os, shutil, statistics, sys, tempfile

from run import Session  # the pseudo-terminal runner of bench/run.py

KITTY_PUSH = b"\x1b[>1u"


def run_once(argv, term, kitty, key):
    """Starts `argv`, answers as kitty or xterm until quiet, sends `key`
    (for kitty, once the program has pushed its keyboard mode) and gives the
    seconds from the key to the exit."""
    s = Session(argv, term=term, kitty=kitty, xterm_version=False)
    s.answer(s.start)
    if kitty and KITTY_PUSH not in s.output:
        sys.exit("the program did not ask for the keyboard protocol")
    return s.end(key)[1]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = sys.argv[1:]
    rounds = int(args[0]) if args else 20
    program = args[1] if len(args) > 1 else os.path.join(root, "build/bin/sample")
    source = args[2] if len(args) > 2 else os.path.join(root, "documents/sample.txt")
    less = shutil.which("less")
    if not less:
        sys.exit("less is not installed")
    with tempfile.NamedTemporaryFile(suffix=".txt") as f:
        f.write(open(source, "rb").read())
        f.flush()
        runs = {"kitty answers: CSI 27 u": [], "xterm answers: Esc": [], "less: q": []}
        for _ in range(rounds):  # in turns, so that the machine's load falls on each alike
            runs["kitty answers: CSI 27 u"].append(run_once([program], "xterm-kitty", True, b"\x1b[27u"))
            runs["xterm answers: Esc"].append(run_once([program], "xterm-256color", False, b"\x1b"))
            runs["less: q"].append(run_once([less, f.name], "xterm-256color", False, b"q"))
    base = statistics.median(runs["less: q"])
    print(f"Esc to exit, {rounds} rounds, ms (median, range, ratio to less's q)")
    for name, times in runs.items():
        med = statistics.median(times)
        print(f"{name:<26}{med * 1000:>8.2f}   {min(times) * 1000:.2f}-{max(times) * 1000:.2f}   x{med / base:.2f}")


if __name__ == "__main__":
    main()
