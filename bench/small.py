#!/usr/bin/env python3
"""The small build against the glibc build, side by side in one run.

Runs the same document program from both builds (default: banklist, the
largest document, from build/bin and build-glibc/bin) in turn, ROUNDS times
each, in pseudo-terminals of 80 x 25 (as bench/run.py does), paging through
the whole document: PgDn to the end, PgUp back, End, Home, Down x20. Prints
file size, peak memory (VmHWM, read before Esc), start-up to the first full
screen, key-to-screen and the processor time of the whole run (user and
system, from wait4: the program's own work, free of the scheduling noise of
the pseudo-terminal round trips), each with the ratio small / glibc, and
checks that both wrote the same bytes at every step.

The glibc build is made when missing:
    cmake -S . -B build-glibc -DRAVELIN_SMALL=OFF -DBUILD_TESTING=OFF && cmake --build build-glibc -j

Usage: bench/small.py [NAME] [ROUNDS]   (defaults: banklist, 4)
       bench/small.py --all [--size COLUMNSxROWS]   (size and peak memory of every
           small program, paged through once; 80x25 unless given)
"""
import os, statistics, subprocess, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import Session  # the pseudo-terminal runner of bench/run.py

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = ["banklist", "instruct", "instant", "philosophy", "reportreq", "helpkeys", "intro", "tactics",
            "agencies", "sample", "tour"]
PAGES = 12  # PgDn steps: more than the largest document's pages


def steps():
    return ([("PgDn", b"\x1b[6~")] * PAGES + [("PgUp", b"\x1b[5~")] * PAGES +
            [("End", b"\x1bOF"), ("Home", b"\x1bOH")] + [("Down", b"\x1bOB")] * 20)


def run_once(program, rows=25, columns=80):
    s = Session([program], rows, columns)
    first_bytes, first_time = s.answer(s.start)
    counts, times = [first_bytes], []
    for _, key in steps():
        n, t = s.key(key)
        counts.append(n)
        times.append(t)
    peak_kib = 0
    for line in open(f"/proc/{s.pid}/status"):
        if line.startswith("VmHWM:"):
            peak_kib = int(line.split()[1])
    os.write(s.fd, b"\x1b")
    _, _, usage = os.wait4(s.pid, 0)
    cpu = usage.ru_utime + usage.ru_stime  # the whole run's processor time, start to exit
    return first_time, statistics.median(times), peak_kib, counts, cpu


def ensure_glibc_build(path):
    if os.path.exists(path):
        return
    build = os.path.join(ROOT, "build-glibc")
    print(f"making the glibc build in {build}", file=sys.stderr)
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DRAVELIN_SMALL=OFF", "-DBUILD_TESTING=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j"], check=True, stdout=subprocess.DEVNULL)


def all_programs(rows, columns):
    worst = 0
    print(f"{columns} x {rows}")
    print(f"{'program':<12}{'bytes':>8}{'peak KiB':>10}")
    for name in PROGRAMS:
        program = os.path.join(ROOT, "build/bin", name)
        peak = run_once(program, rows, columns)[2]
        worst = max(worst, peak)
        print(f"{name:<12}{os.path.getsize(program):>8}{peak:>10}")
    print(f"largest peak: {worst} KiB")


def main():
    if sys.argv[1:2] == ["--all"]:
        columns, rows = 80, 25
        if sys.argv[2:3] == ["--size"] and len(sys.argv) > 3:
            columns, rows = (int(n) for n in sys.argv[3].split("x"))
        return all_programs(rows, columns)
    name = sys.argv[1] if len(sys.argv) > 1 else "banklist"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    small = os.path.join(ROOT, "build/bin", name)
    glibc = os.path.join(ROOT, "build-glibc/bin", name)
    ensure_glibc_build(glibc)
    results = {small: [], glibc: []}
    for _ in range(rounds):
        for program in (small, glibc):  # in turn, so both see the same load
            results[program].append(run_once(program))

    same_bytes = all(r[3] == results[small][0][3] for r in results[small] + results[glibc])
    print(f"{name}: {rounds} rounds each, {len(steps())} keys a round; bytes of every step the same: "
          f"{'yes' if same_bytes else 'NO'} ({sum(results[small][0][3])} bytes a round)")
    print(f"{'':<24}{'small':>12}{'glibc':>12}{'ratio':>8}")
    ssize, gsize = os.path.getsize(small), os.path.getsize(glibc)
    print(f"{'file size (bytes)':<24}{ssize:>12}{gsize:>12}{ssize / gsize:>8.3f}")

    def row(label, index, scale, fmt):
        s = statistics.median(r[index] for r in results[small]) * scale
        g = statistics.median(r[index] for r in results[glibc]) * scale
        ratios = sorted(a[index] / b[index] for a, b in zip(results[small], results[glibc]))
        print(f"{label:<24}{s:>12{fmt}}{g:>12{fmt}}{s / g:>8.2f}   (rounds {ratios[0]:.2f}..{ratios[-1]:.2f})")

    row("peak memory (KiB)", 2, 1, ".0f")
    row("start-up (ms)", 0, 1000, ".2f")
    row("key-to-screen (ms)", 1, 1000, ".3f")
    row("processor time (ms)", 4, 1000, ".2f")
    if not same_bytes:
        sys.exit("the two builds wrote different bytes")


if __name__ == "__main__":
    main()
