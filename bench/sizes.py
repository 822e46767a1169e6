#!/usr/bin/env python3
"""Key to screen and bytes at three terminal sizes, beside less.

Runs each document program at 80 x 25, 132 x 50 and 250 x 80, and less on
the same text at 132 x 50, in pseudo-terminals as bench/run.py does (the
same keys: Down x20, PgDn x10, PgUp x5, End, Home), ROUNDS times: the four
are open at once and each key goes to each of them in turn, so that all see
the same load. Per step it prints the median key-to-screen
time at each size, the ratio of 250 x 80 to 80 x 25 (a frame's time grows
with its rows: at most 1.3), less's time at 132 x 50 and ours against it,
and the bytes at 132 x 50 against less's (the bytes do not vary between
rounds). The last line gives the worst of each ratio.

Usage: bench/sizes.py [--rounds N] [PROGRAM...]
       (default: the nine documents and the tour of build/bin, 3 rounds)
"""
import argparse, os, shutil, statistics, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run
from run import Session, STEPS, plain_text  # the pseudo-terminal runner of bench/run.py

run.QUIET = 0.05  # the programs answer within a few ms: a shorter wait for the end of an answer

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = ["banklist", "instruct", "instant", "philosophy", "reportreq", "helpkeys", "intro", "tactics",
            "agencies", "tour"]
SIZES = [(80, 25), (132, 50), (250, 80)]
LESS_SIZE = (132, 50)


def measure_round(runs):
    """One round: the sessions of `runs` (argv, quit key, rows, columns) all
    open, each key sent to each in turn. Per session, per step: its name,
    the bytes of a key (the mean), and the median time of the keys that drew
    something (a key at a document's end draws nothing: 0 when none did)."""
    sessions = [Session(argv, rows, columns) for argv, _, rows, columns in runs]
    for s in sessions:
        s.answer(s.start)
    steps = [[] for _ in runs]
    for name, data, count in STEPS:
        results = [[] for _ in runs]
        for _ in range(count):
            for i, s in enumerate(sessions):
                results[i].append(s.key(data))
        for i, r in enumerate(results):
            drawn = [t for b, t in r if b > 0]
            steps[i].append((name, sum(b for b, _ in r) / count, statistics.median(drawn) if drawn else 0.0))
    for s, (_, quit_key, _, _) in zip(sessions, runs):
        s.end(quit_key)
    return steps


def source_of(program, tmp):
    """The document's readable source: documents/NAME.txt, or else what
    `ravelin source` gives back from the program (the tour has no file)."""
    path = os.path.join(ROOT, "documents", os.path.basename(program) + ".txt")
    if os.path.exists(path):
        return path
    path = os.path.join(tmp, os.path.basename(program) + ".txt")
    ravelin = os.path.join(os.path.dirname(program), "ravelin")
    with open(path, "wb") as f:
        subprocess.run([ravelin, "source", program], stdout=f, check=True)
    return path


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("programs", nargs="*")
    args = ap.parse_args()
    programs = args.programs or [os.path.join(ROOT, "build/bin", p) for p in PROGRAMS]
    less = shutil.which("less")
    if not less:
        sys.exit("less is not installed")
    worst = {"growth": 0.0, "time": 0.0, "bytes": 0.0}
    for program in programs:
        with tempfile.TemporaryDirectory() as tmp, tempfile.NamedTemporaryFile(suffix=".txt") as f:
            f.write(plain_text(source_of(program, tmp)))
            f.flush()
            times = {}  # (who, size) -> per step, the times of every round
            steps_bytes = {}
            runs = [("ours", size, [program], b"\x1b") for size in SIZES]
            runs.append(("less", LESS_SIZE, [less, f.name], b"q"))
            for _ in range(args.rounds):
                measured = measure_round([(argv, quit_key, rows, columns) for _, (columns, rows), argv, quit_key in runs])
                for (who, (columns, rows), _, _), steps in zip(runs, measured):
                    times.setdefault((who, (columns, rows)), []).append([t for _, _, t in steps])
                    steps_bytes[(who, (columns, rows))] = [(name, b) for name, b, _ in steps]
        print(f"{os.path.basename(program)}: median of {args.rounds} rounds, ms; bytes at 132 x 50")
        print(f"{'step':<14}{'80x25':>8}{'132x50':>8}{'250x80':>8}{'250/80':>8}{'less':>8}{'ratio':>7}"
              f"{'bytes':>8}{'less':>8}{'ratio':>7}")
        for i, (name, _) in enumerate(steps_bytes[("ours", LESS_SIZE)]):
            ms = {key: statistics.median(r[i] for r in rounds) * 1000 for key, rounds in times.items()}
            small, mid, large = (ms[("ours", s)] for s in SIZES)
            theirs = ms[("less", LESS_SIZE)]
            ob = steps_bytes[("ours", LESS_SIZE)][i][1]
            lb = steps_bytes[("less", LESS_SIZE)][i][1]
            if min(small, mid, large, theirs) <= 0 or lb <= 0:  # a key that draws nothing at some size
                print(f"{name:<14}{small:>8.3f}{mid:>8.3f}{large:>8.3f}{'-':>8}{theirs:>8.3f}{'-':>7}{ob:>8.0f}{lb:>8.0f}")
                continue
            growth, vs_less, vs_bytes = large / small, mid / theirs, ob / lb
            worst["growth"] = max(worst["growth"], growth)
            worst["time"] = max(worst["time"], vs_less)
            worst["bytes"] = max(worst["bytes"], vs_bytes)
            print(f"{name:<14}{small:>8.3f}{mid:>8.3f}{large:>8.3f}{growth:>8.2f}{theirs:>8.3f}{vs_less:>7.2f}"
                  f"{ob:>8.0f}{lb:>8.0f}{vs_bytes:>7.2f}")
    print(f"worst: 250x80 / 80x25 {worst['growth']:.2f}, time / less's at 132x50 {worst['time']:.2f}, "
          f"bytes / less's at 132x50 {worst['bytes']:.2f}")


if __name__ == "__main__":
    main()
