#!/usr/bin/env python3
"""Pseudo-terminal benchmark: a document program and `less` on the same text.

Runs each at 80 x 25 (or COLUMNSxROWS) with TERM=xterm-256color (and
XTERM_VERSION set, as xterm sets it), answers the program's questions as
xterm does, plays the same keys to both, and
reports per step the bytes written to the terminal and the time from the key
to the last byte of the answer, as ratios to less, the way out (Esc, less's
q) included; then start-up time to the first full screen, Esc-to-exit time,
peak memory and file size.

Usage: bench/run.py [--size COLUMNSxROWS] [PROGRAM] [SOURCE]
       (defaults: 80x25, build/bin/sample, documents/sample.txt)
"""
import os, re, pty, select, shutil, signal, statistics, struct, sys, tempfile, termios, fcntl, time

QUIET = 0.15  # an answer is over when the terminal has been quiet this long

STEPS = [("Down x20", b"\x1bOB", 20), ("PgDn x10", b"\x1b[6~", 10), ("PgUp x5", b"\x1b[5~", 5),
         ("End", b"\x1bOF", 1), ("Home", b"\x1bOH", 1)]


def plain_text(source):
    """The document as UTF-8 lines for less: the readable source with its
    style tokens and link markers (with their target digits) dropped."""
    text = open(source, encoding="utf-8").read()
    text = re.sub(r"\{link\}[0-9]*", "", text)
    text = re.sub(r"\{/?[bui]\}", "", text)
    return text.replace("{{", "{").encode("utf-8")


class Session:
    """A program on a pseudo-terminal that answers its questions as xterm
    does, or as kitty does with `kitty` (its keyboard protocol answered)."""

    def __init__(self, argv, rows=25, columns=80, term="xterm-256color", kitty=False, xterm_version=True):
        # As xterm's own environment says (XTERM_VERSION): the programs then
        # use REP for runs of one glyph, as they do in xterm and VTE.
        env = dict(os.environ, TERM=term, LANG="C.UTF-8", LESS="", LESSHISTFILE="-")
        env.pop("NO_COLOR", None)
        if xterm_version:
            env["XTERM_VERSION"] = "XTerm(379)"
        self.kitty = kitty
        self.output = b""  # all it wrote before its way out
        self.start = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
            os.execvpe(argv[0], argv, env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    QUESTION = re.compile(rb"\x1b\[(?:\?([0-9]+)\$p|\?u|c)")
    # What follows the first frame: every question (the keyboard's too,
    # between a cursor save and restore) and Meta as an Esc prefix.
    ASKED = re.compile(rb"\x1b\[(?:\?[0-9]+\$p|\?u|c|\?1036h)|\x1b[78]")
    asked = 0  # its bytes read so far

    def reply(self, chunk):
        """Answers the questions in `chunk` at once. xterm: mode 1036 reset,
        others unknown, no keyboard protocol, the device attributes of a
        VT420. kitty: mode 2026 reset, others unknown, its keyboard flags
        (none in force), its attributes."""
        for m in self.QUESTION.finditer(chunk):
            if m.group(1):
                mode = int(m.group(1))
                known = mode == (2026 if self.kitty else 1036)
                os.write(self.fd, b"\x1b[?%d;%d$y" % (mode, 2 if known else 0))
            elif m.group(0) == b"\x1b[?u":
                if self.kitty:
                    os.write(self.fd, b"\x1b[?0u")
            else:
                os.write(self.fd, b"\x1b[?62;c" if self.kitty else b"\x1b[?64;1;2;6;9;15;18;21;22c")

    def answer(self, since):
        """Reads until quiet; gives (bytes, seconds from `since` to the last byte)."""
        total, last = 0, since
        while True:
            r, _, _ = select.select([self.fd], [], [], QUIET)
            if not r:
                return total, last - since
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                return total, last - since
            if not chunk:
                return total, last - since
            self.reply(chunk)
            self.output += chunk
            self.asked += sum(len(m.group(0)) for m in self.ASKED.finditer(chunk))
            total += len(chunk)
            last = time.monotonic()

    def key(self, data):
        t = time.monotonic()
        os.write(self.fd, data)
        return self.answer(t)

    def peak_kib(self):
        """Peak resident memory of the program itself (not of the forked runner)."""
        for line in open(f"/proc/{self.pid}/status"):
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
        return 0

    def end(self, data):
        """The way out: (bytes written after the key, seconds to the exit)."""
        t = time.monotonic()
        os.write(self.fd, data)
        total = 0
        while True:
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:  # the program has gone and the terminal with it
                break
            if not chunk:
                break
            self.reply(chunk)
            total += len(chunk)
        os.waitpid(self.pid, 0)
        elapsed = time.monotonic() - t
        os.close(self.fd)
        return total, elapsed


def measure(argv, quit_key, rows, columns):
    s = Session(argv, rows, columns)
    first = s.answer(s.start)
    # The questions that follow the first frame are counted apart from it.
    first = (first[0] - s.asked, first[1], s.asked)
    steps = []
    for name, data, count in STEPS:
        results = [s.key(data) for _ in range(count)]
        steps.append((name, sum(b for b, _ in results) / count, statistics.median(t for _, t in results)))
    peak_kb = s.peak_kib()
    quit_bytes, quit_time = s.end(quit_key)
    return first, steps, (quit_bytes, quit_time), peak_kb


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = sys.argv[1:]
    columns, rows = 80, 25
    if args[:1] == ["--size"] and len(args) > 1:
        m = re.fullmatch(r"([0-9]+)x([0-9]+)", args[1])
        if not m:
            sys.exit("--size takes COLUMNSxROWS, e.g. 132x50")
        columns, rows = int(m.group(1)), int(m.group(2))
        args = args[2:]
    program = args[0] if len(args) > 0 else os.path.join(root, "build/bin/sample")
    source = args[1] if len(args) > 1 else os.path.join(root, "documents/sample.txt")
    less = shutil.which("less")
    if not less:
        sys.exit("less is not installed")
    with tempfile.NamedTemporaryFile(suffix=".txt") as f:
        f.write(plain_text(source))
        f.flush()
        ours = measure([program], b"\x1b", rows, columns)
        theirs = measure([less, f.name], b"q", rows, columns)
    (ob, ot, oasked), osteps, (oqb, oquit), omem = ours
    (lb, lt, _), lsteps, (lqb, lquit), lmem = theirs
    print(f"{columns} x {rows}")
    print(f"{'step':<14}{'bytes':>10}{'less':>10}{'ratio':>8}{'ms':>9}{'less ms':>9}{'ratio':>8}")
    print(f"{'first screen':<14}{ob:>10}{lb:>10}{ob / lb:>8.2f}{ot * 1000:>9.1f}{lt * 1000:>9.1f}{ot / lt:>8.2f}")
    times = []
    for (name, b, t), (_, lb2, lt2) in zip(osteps, lsteps):
        times.append((t, lt2))
        print(f"{name + ' (each)':<14}{b:>10.0f}{lb2:>10.0f}{b / lb2:>8.2f}{t * 1000:>9.1f}{lt2 * 1000:>9.1f}{t / lt2:>8.2f}")
    print(f"{'Esc / q':<14}{oqb:>10}{lqb:>10}{oqb / max(lqb, 1):>8.2f}")
    print(f"the questions (and Meta's mode) after the first screen: {oasked} bytes")
    om = statistics.median(t for t, _ in times)
    lm = statistics.median(t for _, t in times)
    print(f"median key-to-screen: {om * 1000:.1f} ms vs {lm * 1000:.1f} ms (ratio {om / lm:.2f})")
    print(f"start-up to first screen: {ot * 1000:.1f} ms vs {lt * 1000:.1f} ms (ratio {ot / lt:.2f})")
    print(f"Esc to exit: {oquit * 1000:.1f} ms (less q: {lquit * 1000:.1f} ms)")
    print(f"peak memory: {omem} KiB vs {lmem} KiB (ratio {omem / lmem:.2f})")
    osize, lsize = os.path.getsize(program), os.path.getsize(less)
    print(f"file size: {osize} bytes vs {lsize} bytes (less, dynamically linked; ratio {osize / lsize:.2f})")


if __name__ == "__main__":
    main()
