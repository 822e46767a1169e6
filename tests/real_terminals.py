#!/usr/bin/env python3
"""The programs in real terminal emulators under Xvfb.

Starts a virtual X server, opens each terminal (xterm, kitty, the VTE
terminals sakura and xfce4-terminal, st, and GNU screen inside xterm) with
a document program in it, sends keys with xdotool and reads what the
terminal shows from screenshots (xwd): the status line's number after each
key, and the colour of every pixel right of the 80-column screen and below
it, which must be the terminal's own background, and of each cell of the
page, which must not be, after every key, after help (by ? and by F1) and
after each resize: taller, shorter, below 80 x 24 (a notice alone) and
back, inside the find prompt and the help window (the old screen until they
end). Where the wheel reaches the program, a notch down moves the page on,
one up back, once before any key is pressed and once after the keys, with
real pointer events (xdotool click 4 and 5). The window's title is the
document's while the program runs where the terminal gives the old one back
(xterm, kitty), and never changes elsewhere; after Esc the window has its
own title again and the shell goes on in the terminal's own colours,
nothing of the page left (in GNU screen, without an alternate screen, on
the last row of its erased screen).

Before the program starts, the shell in the terminal prints a calibration:
red cells that give the cell grid, the digits 0-9 in the terminal's font
(the templates the status number is read with) and blanks in the default
background. After the program it prints one red cell, its prompt.

Usage: tests/real_terminals.py [--program P] [--save DIR] [--sizes 80x25,...]
                               [TERMINAL... | all] [--terminals a,b | all]
With no terminal named, every one installed, at 80 x 25 and 100 x 40 (kitty
at 80 x 25 alone); with `all`, every one installed at 80 x 25 and 132 x 50,
the others named as skipped. Needs Xvfb, xdotool and xwd (Debian: xvfb
xdotool x11-apps) and the terminals. Exits 0 with a message when no X
server can start.
"""
import argparse, os, shutil, signal, struct, subprocess, sys, tempfile, time, zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZES = [(80, 25), (100, 40)]
FONT = "DejaVu Sans Mono"


def run(*argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, **kw)


# ---- the X server and screenshots ------------------------------------------

def start_xvfb(width, height):
    """A virtual X server on a free display; (process, display) or None."""
    if not shutil.which("Xvfb"):
        return None
    for n in range(90, 140):
        if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        p = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if p.poll() is not None:
                break
            if run("xdotool", "getdisplaygeometry", env=dict(os.environ, DISPLAY=f":{n}")).returncode == 0:
                return p, f":{n}"
            time.sleep(0.1)
        p.kill()
        p.wait()
    return None


class Shot:
    """One screenshot of the whole screen, read from xwd's format."""

    def __init__(self, env):
        data = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, env=env, check=True).stdout
        h = struct.unpack(">25I", data[:100])
        header_size, width, height = h[0], h[4], h[5]
        self.byte_order, self.bpp, self.bpl = h[7], h[11], h[12]
        masks = h[13 + 1:13 + 4]
        ncolors = h[19]
        if self.bpp not in (24, 32):
            sys.exit(f"unexpected screenshot format: {self.bpp} bits per pixel")
        self.size = self.bpp // 8
        self.width, self.height = width, height
        self.shifts = [m.bit_length() - 8 for m in masks]
        self.pixels = data[header_size + ncolors * 12:]

    def at(self, x, y):
        i = y * self.bpl + x * self.size
        v = int.from_bytes(self.pixels[i:i + self.size], "little" if self.byte_order == 0 else "big")
        return tuple((v >> s) & 0xFF for s in self.shifts)

    def pixel_bytes(self, x, y):
        """The raw bytes of one pixel, to compare runs of pixels at once."""
        i = y * self.bpl + x * self.size
        return self.pixels[i:i + self.size]

    def run_is(self, x0, x1, y, pixel):
        """Pixels x0..x1-1 of row y are all `pixel` (raw bytes)."""
        i = y * self.bpl
        return self.pixels[i + x0 * self.size:i + x1 * self.size] == pixel * (x1 - x0)

    def save_png(self, path):
        rows = []
        for y in range(self.height):
            n = self.size
            line = self.pixels[y * self.bpl:y * self.bpl + self.width * n]
            rgb = bytearray(self.width * 3)
            for k, shift in enumerate(self.shifts):
                byte = shift // 8 if self.byte_order == 0 else n - 1 - shift // 8
                rgb[k::3] = line[byte::n]
            rows.append(b"\0" + bytes(rgb))
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def distance(a, b):
    return sum(abs(p - q) for p, q in zip(a, b))


# ---- the cell grid and the glyphs ----------------------------------------------

class Grid:
    """The terminal's cells on screen, found from the calibration's red cells
    at (row 1, column 1), (1, 11) and (3, 1)."""

    def __init__(self, shot):
        reds = []
        for y in range(0, min(shot.height, 200)):
            for x in range(0, min(shot.width, 300)):
                r, g, b = shot.at(x, y)
                if r > 120 and g < 70 and b < 70:
                    reds.append((x, y))
        if not reds:
            raise RuntimeError("no calibration cells on screen")
        x0 = min(x for x, _ in reds)
        y0 = min(y for _, y in reds)
        first = [(x, y) for x, y in reds if y < y0 + 4]
        # The first red cell's right edge, and where the second one starts.
        row = sorted({x for x, y in first})
        gaps = [b for a, b in zip(row, row[1:]) if b - a > 1]
        if not gaps:
            raise RuntimeError("calibration cells not found apart")
        self.cw = (gaps[0] - x0) / 10
        below = sorted({y for x, y in reds if x < x0 + 2})
        ygaps = [b for a, b in zip(below, below[1:]) if b - a > 1]
        if not ygaps:
            raise RuntimeError("calibration rows not found apart")
        self.ch = (ygaps[0] - y0) / 2
        self.x0, self.y0 = x0, y0

    def box(self, row, col):
        """Pixel box (x0, y0, x1, y1) of a cell, both counted from 0."""
        x = self.x0 + col * self.cw
        y = self.y0 + row * self.ch
        return int(round(x)), int(round(y)), int(round(x + self.cw)), int(round(y + self.ch))


def ink(shot, grid, row, col):
    """A cell's glyph as the set of pixels nearer its ink than its background."""
    x0, y0, x1, y1 = grid.box(row, col)
    px = {(x, y): shot.at(x, y) for y in range(y0, y1) for x in range(x0, x1)}
    counts = {}
    for c in px.values():
        counts[c] = counts.get(c, 0) + 1
    bg = max(counts, key=counts.get)
    fg = max(px.values(), key=lambda c: distance(c, bg))
    if distance(fg, bg) < 60:
        return frozenset()
    return frozenset((x - x0, y - y0) for (x, y), c in px.items() if distance(c, bg) > distance(c, fg))


def read_number(shot, grid, templates, row, col, width):
    text = ""
    for c in range(col, col + width):
        glyph = ink(shot, grid, row, c)
        if len(glyph) < 3:
            text += " "
            continue
        best = min(templates, key=lambda d: len(glyph ^ templates[d]))
        text += best
    return text


def page_faults(shot, grid, background, screen_rows):
    """Cells of the 80-column screen whose background (a pixel near the
    cell's top left corner, where no glyph of the documents reaches) is the
    terminal's own: (row, column) of the first few, counted from 1."""
    faults = []
    for row in range(screen_rows):
        for col in range(80):
            x0, y0, _, _ = grid.box(row, col)
            if shot.pixel_bytes(x0 + 1, y0 + 1) == background:
                faults.append((row + 1, col + 1))
                if len(faults) >= 3:
                    return faults
    return faults


def margin_faults(shot, grid, background, columns, rows, screen_rows):
    """Rows of pixels right of column 80 and below the screen's rows that are
    not all the terminal's background (raw bytes): (row, column, colour) of
    the first pixel off in each row of cells."""
    faults = []
    for row in range(rows):
        first = 80 if row < screen_rows else 0
        if first >= columns:
            continue
        x0, y0, _, y1 = grid.box(row, first)
        _, _, x1, _ = grid.box(row, columns - 1)
        for y in range(y0, y1):
            if not shot.run_is(x0, x1, y, background):
                x = next(x for x in range(x0, x1) if shot.pixel_bytes(x, y) != background)
                faults.append((row + 1, first + int((x - x0) / grid.cw) + 1, shot.at(x, y)))
                break
    return faults


# ---- the terminals -----------------------------------------------------------

def terminal_command(name, columns, rows, script, tmp):
    if name == "xterm":
        return ["xterm", "-geometry", f"{columns}x{rows}+0+0", "-fa", FONT, "-fs", "11",
                "-xrm", "XTerm*scrollBar: false", "-e", "sh", "-c", script]
    if name == "sakura":
        return ["sakura", "-c", str(columns), "-r", str(rows), "-f", f"{FONT} 11", "-x", f"sh -c '{script}'"]
    if name == "xfce4-terminal":
        # Its help key off, as its preferences set it ("Disable help window
        # shortcut key"): else it keeps F1 for its own help.
        rc = os.path.join(tmp, "config", "xfce4", "terminal")
        os.makedirs(rc, exist_ok=True)
        with open(os.path.join(rc, "terminalrc"), "w") as f:
            f.write("[Configuration]\nShortcutsNoHelpkey=TRUE\n")
        return ["xfce4-terminal", "--disable-server", f"--geometry={columns}x{rows}+0+0", f"--font={FONT} 11",
                "--hide-menubar", "--hide-toolbar", "--hide-scrollbar", "-x", "sh", "-c", script]
    if name == "st":
        return ["st", "-g", f"{columns}x{rows}+0+0", "-f", f"{FONT}:size=11", "-e", "sh", "-c", script]
    if name == "screen":
        # GNU screen as it comes (no alternate screen: `altscreen off`),
        # inside xterm.
        rc = os.path.join(tmp, "screenrc")
        with open(rc, "w") as f:
            f.write("startup_message off\n")
        return ["xterm", "-geometry", f"{columns}x{rows}+0+0", "-fa", FONT, "-fs", "11",
                "-xrm", "XTerm*scrollBar: false", "-e", "screen", "-c", rc, "sh", "-c", script]
    if name == "kitty":
        # Its own defaults (no configuration file read), its window exactly
        # the cells asked for.
        return ["kitty", "--config", "NONE", "-o", f"initial_window_width={columns}c",
                "-o", f"initial_window_height={rows}c", "-o", f"font_family={FONT}", "-o", "font_size=11",
                "-o", "remember_window_size=no", "-o", "window_padding_width=0", "sh", "-c", script]
    raise ValueError(name)


# The sizes each terminal is run at: kitty at 80 columns, where its scrolls
# bring rows in in its own background. With --sizes, those for every one.
TERMINAL_SIZES = {"kitty": [(80, 25)]}
TERMINALS = ["xterm", "kitty", "sakura", "xfce4-terminal", "st", "screen"]

# What each terminal does that the checks must know. title: the program
# sets the document's title there (the terminal keeps a stack it gives the
# old one back from); elsewhere the window's title never changes. wheel:
# the wheel reaches the program in the alternate screen (alternate scroll,
# or st's Ctrl-E and Ctrl-Y); GNU screen keeps it for its own scrollback.
# alternate: the terminal has an alternate screen, so that after Esc the
# shell goes on below what it printed before; GNU screen has none by
# default, and the way out erases its one screen and puts the prompt on
# the last row.
BEHAVIOUR = {
    "xterm": dict(title=True, wheel=True, alternate=True),
    "kitty": dict(title=True, wheel=True, alternate=True),
    "sakura": dict(title=False, wheel=True, alternate=True),
    "xfce4-terminal": dict(title=False, wheel=True, alternate=True),
    "st": dict(title=False, wheel=True, alternate=True),
    "screen": dict(title=False, wheel=False, alternate=False),
}
# The programs each terminal needs.
NEEDS = {"screen": ["screen", "xterm"]}


MARK = r"\033[41m \033[m"


class Terminal:
    def __init__(self, name, columns, rows, program, env, tmp):
        self.env, self.columns, self.rows = env, columns, rows
        self.go = os.path.join(tmp, "go")
        self.done = os.path.join(tmp, "done")
        for path in (self.go, self.done):
            if os.path.exists(path):
                os.unlink(path)
        calibration = r"\033[41m \033[m         \033[41m \033[m\n0123456789\n\033[41m \033[m\n"
        # After the program the shell prints one red cell where its prompt
        # would go, and waits to be let go.
        script = (f'printf "{calibration}"; while [ ! -e {self.go} ]; do sleep 0.05; done; '
                  f'{program}; printf "{MARK}"; while [ ! -e {self.done} ]; do sleep 0.05; done')
        self.proc = subprocess.Popen(terminal_command(name, columns, rows, script, tmp), env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     start_new_session=True)
        self.window = None
        for _ in range(100):
            r = run("xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid), env=env)
            if r.returncode == 0 and r.stdout.split():
                self.window = r.stdout.split()[-1]
                break
            time.sleep(0.1)
        if not self.window:
            raise RuntimeError(f"{name}: no window")
        run("xdotool", "windowfocus", "--sync", self.window, env=env)

    def start_program(self):
        open(self.go, "w").close()

    def end_shell(self):
        open(self.done, "w").close()

    def title(self):
        return run("xdotool", "getwindowname", self.window, env=self.env).stdout.strip()

    def key(self, name):
        run("xdotool", "windowfocus", "--sync", self.window, env=self.env)
        run("xdotool", "key", "--clearmodifiers", name, env=self.env)

    def wheel(self, button):
        """One notch of the mouse wheel over the window: button 4 up, 5 down."""
        run("xdotool", "mousemove", "--window", self.window, "200", "100", env=self.env)
        # A real pointer event: xterm ignores events sent to its window.
        run("xdotool", "click", str(button), env=self.env)

    def resize(self, grid, columns, rows):
        geo = run("xdotool", "getwindowgeometry", self.window, env=self.env).stdout
        w, h = [int(v) for v in geo.split("Geometry:")[1].split()[0].split("x")]
        w += int(round((columns - self.columns) * grid.cw))
        h += int(round((rows - self.rows) * grid.ch))
        run("xdotool", "windowsize", self.window, str(w), str(h), env=self.env)
        self.columns, self.rows = columns, rows

    def close(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.proc.wait(3)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()


# ---- the keys and what they must show ------------------------------------------

def expected_after(key, n, count, r):
    """The status line's number (the last line on screen) after a key, as the
    viewer's paging arithmetic gives it."""
    if key == "Down":
        return n + 1 if n < count else n
    if key == "Up":
        return n - 1 if n > r else n
    if key == "Next":
        return n if n >= count else (count if n + r - 1 > count else n - 1 + r)
    if key == "Prior":
        return n - r + 1 if n > 2 * r - 1 else r
    if key == "End":
        return count if count > r else n
    if key == "Home":
        return r
    return n


KEYS = ["Down", "Down", "Down", "Next", "Next", "Prior", "Up", "End", "Home"]


def window_title(program):
    """The document's title as the window should show it: its header line
    without the flag, blanks and Tabs one blank."""
    r = run(os.path.join(os.path.dirname(program), "ravelin"), "source", program)
    first = r.stdout.split("\n", 1)[0]
    if first.startswith("{colours"):
        first = r.stdout.split("\n", 2)[1]
    return " ".join(first[1:].split()) if first[:1] in ("#", "f", "p") else ""


def line_count(program):
    r = run(os.path.join(os.path.dirname(program), "ravelin"), "info", program)
    for line in r.stdout.splitlines():
        if line.startswith("line-count:"):
            return int(line.split(":")[1])
    sys.exit(f"cannot read the line count of {program}")


class Checks:
    def __init__(self):
        self.passed = self.failed = 0

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
        print(f"{'ok  ' if ok else 'FAIL'} {what}", flush=True)


def wait_for(shot_of, test, seconds=4.0):
    """Screenshots until `test(shot)` holds or time is up; the last shot and
    whether it held."""
    end = time.monotonic() + seconds
    while True:
        shot = shot_of()
        if test(shot):
            return shot, True
        if time.monotonic() > end:
            return shot, False
        time.sleep(0.1)


def session(name, columns, rows, program, env, tmp, checks, save):
    tag = f"{name} {columns}x{rows}"
    term = Terminal(name, columns, rows, program, env, tmp)
    try:
        shoot = lambda: Shot(env)
        shot, _ = wait_for(shoot, lambda s: Grid_or_none(s) is not None, 5)
        grid = Grid(shot)
        background = shot.pixel_bytes(*grid.box(6, 40)[:2])
        templates = {str(d): ink(shot, grid, 1, d) for d in range(10)}
        checks.check(all(len(t) > 3 for t in templates.values()), f"{tag}: calibration read")
        count, r = line_count(program), rows - 2
        screen_rows = rows
        behaviour = BEHAVIOUR[name]
        own_title = term.title()
        term.start_program()

        number = r
        def shows(n, shot_rows=None):
            want = f"{n:4d}"
            return lambda s: read_number(s, grid, templates, screen_rows - 1, 75, 4) == want

        def step(what, n):
            shot, ok = wait_for(shoot, shows(n))
            got = read_number(shot, grid, templates, screen_rows - 1, 75, 4)
            checks.check(ok, f"{tag}: {what}: status line shows {n} (read {got.strip() or 'nothing'})")
            faults = margin_faults(shot, grid, background, term.columns, term.rows, screen_rows)
            checks.check(not faults, f"{tag}: {what}: margin in the terminal's background"
                         + (f" (row {faults[0][0]} column {faults[0][1]} is {faults[0][2]})" if faults else ""))
            if term.columns >= 80 and screen_rows <= term.rows:
                holes = page_faults(shot, grid, background, screen_rows)
                checks.check(not holes, f"{tag}: {what}: no cell of the page in the terminal's background"
                             + (f" (row {holes[0][0]} column {holes[0][1]})" if holes else ""))
            if save:
                shot.save_png(os.path.join(save, f"{name}-{columns}x{rows}-{what.replace(' ', '_')}.png"))

        step("first screen", number)
        title = window_title(program) if behaviour["title"] else own_title
        _, ok = wait_until(lambda: term.title() == title, 2)
        checks.check(ok, f"{tag}: the window's title " + ("is the document's" if behaviour["title"] else "stays its own")
                     + f" ({term.title()!r})")
        if behaviour["wheel"]:
            # The wheel before any key: the modes are asked with the first frame.
            term.wheel(5)
            shot, ok = wait_for(shoot, lambda s: read_number(s, grid, templates, screen_rows - 1, 75, 4).strip()
                                not in ("", str(r)))
            got = read_number(shot, grid, templates, screen_rows - 1, 75, 4).strip()
            checks.check(ok and int(got or 0) > r, f"{tag}: the wheel scrolls before any key (status {got or 'unread'})")
            term.wheel(4)
            step("the wheel up, before any key", number)
        shot = shoot()
        page = shot.pixel_bytes(*grid.box(1, 79)[:2])  # a blank of the text rows
        for k in KEYS:
            number = expected_after(k, number, count, r)
            term.key(k)
            step(k, number)
        # Help by "?" (F1 is the terminal's own in some), closed by any key.
        term.key("question")
        shot, ok = wait_for(shoot, lambda s: not margin_faults(s, grid, background, term.columns, term.rows,
                                                                screen_rows) and help_shown(s, grid, page), 3)
        checks.check(ok, f"{tag}: ? opens help, margin in the terminal's background")
        if save:
            shot.save_png(os.path.join(save, f"{name}-{columns}x{rows}-help.png"))
        term.key("space")
        step("help closed", number)
        term.key("F1")
        shot, ok = wait_for(shoot, lambda s: help_shown(s, grid, page), 3)
        checks.check(ok, f"{tag}: F1 opens help")
        term.key("space")
        step("F1's help closed", number)
        # Resizes: the page laid out for the new height (the top line, line 1,
        # kept, so the status shows the new page's last line), the rows and
        # columns beyond the screen the terminal's; below 80 x 24 a notice on
        # the first row alone; inside find and help the old screen until the
        # prompt or help ends.
        for what, new_columns, new_rows in [("taller", columns + 10, rows + 5), ("shorter", columns, rows - 1),
                                            ("back", columns, rows)]:
            term.resize(grid, new_columns, new_rows)
            screen_rows = new_rows
            step(f"resized {what} to {new_columns}x{new_rows}", new_rows - 2)
        term.resize(grid, 70, 20)
        shot, ok = wait_for(shoot, lambda s: len(ink(s, grid, 0, 0)) > 3 and not margin_faults(
            s, grid, background, term.columns, term.rows, 1))
        checks.check(ok, f"{tag}: below 80x24: a notice on the first row alone")
        term.resize(grid, columns, rows)
        screen_rows = rows
        step("large enough again", rows - 2)
        term.key("f")
        time.sleep(0.3)
        term.resize(grid, columns, rows + 4)
        shot, ok = wait_for(shoot, lambda s: len(ink(s, grid, rows - 1, 0)) > 3 and not margin_faults(
            s, grid, background, term.columns, term.rows, rows))
        checks.check(ok, f"{tag}: inside find: the prompt stays on row {rows}, the rows below the terminal's")
        term.key("Escape")
        screen_rows = rows + 4
        step("find ended", rows + 2)
        term.key("question")
        time.sleep(0.3)
        term.resize(grid, columns, rows)
        shot, ok = wait_for(shoot, lambda s: help_shown(s, grid, page))
        checks.check(ok, f"{tag}: inside help: the help window stays")
        term.key("space")
        screen_rows = rows
        step("help ended", rows - 2)
        if behaviour["wheel"]:
            # The wheel in the alternate screen arrives as Down and Up keys
            # (alternate scroll): a notch down moves the page on, one up back.
            term.wheel(5)
            shot, ok = wait_for(shoot, lambda s: read_number(s, grid, templates, screen_rows - 1, 75, 4).strip()
                                not in ("", str(rows - 2)))
            got = read_number(shot, grid, templates, screen_rows - 1, 75, 4).strip()
            checks.check(ok and int(got or 0) > rows - 2, f"{tag}: the wheel down scrolls on (status {got or 'unread'})")
            term.wheel(4)
            step("the wheel up scrolls back", rows - 2)
        term.key("Escape")
        # The shell goes on in the terminal's own colours, nothing of the page
        # left: on the alternate screen's way out below what it printed
        # before (where a resize left it: xterm moves it), else on the last
        # row of its one screen, erased; the window's own title back.
        shot, ok = wait_for(shoot, lambda s: mark_row(s, grid, term.rows) is not None, 5)
        checks.check(ok, f"{tag}: Esc ends the program")
        if ok:
            got = mark_row(shot, grid, term.rows)
            if not behaviour["alternate"]:
                checks.check(got == term.rows - 1, f"{tag}: after Esc the shell goes on on the last row"
                             f" (row {got + 1})")
            left = left_after(shot, grid, background, term.columns, term.rows, got)
            checks.check(not left, f"{tag}: after Esc the terminal's own colours, nothing of the page left"
                         + (f" (row {left[0]} column {left[1]})" if left else ""))
            if save:
                shot.save_png(os.path.join(save, f"{name}-{columns}x{rows}-after_Esc.png"))
        _, ok = wait_until(lambda: term.title() == own_title, 2)
        checks.check(ok, f"{tag}: the window's own title after Esc ({term.title()!r}, was {own_title!r})")
        term.end_shell()
        try:
            term.proc.wait(5)
            checks.check(True, f"{tag}: the terminal ends with its shell")
        except subprocess.TimeoutExpired:
            checks.check(False, f"{tag}: the terminal ends with its shell")
    finally:
        term.close()


def title_given_back(program, env, checks):
    """xterm with a title of its own: the document's while the program runs,
    xterm's own again once Esc has ended it (the shell after it still runs)."""
    own = "the shell's own title"
    proc = subprocess.Popen(["xterm", "-T", own, "-geometry", "80x25+0+0", "-fa", FONT, "-fs", "11",
                             "-e", "sh", "-c", f"{program}; sleep 10"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        window = None
        for _ in range(100):
            r = run("xdotool", "search", "--onlyvisible", "--pid", str(proc.pid), env=env)
            if r.returncode == 0 and r.stdout.split():
                window = r.stdout.split()[-1]
                break
            time.sleep(0.1)
        if not window:
            checks.check(False, "xterm: the title given back: no window")
            return
        name = lambda: run("xdotool", "getwindowname", window, env=env).stdout.strip()
        want = window_title(program)
        end = time.monotonic() + 4
        while name() != want and time.monotonic() < end:
            time.sleep(0.1)
        checks.check(name() == want, f"xterm: the document's title while it runs ({name()!r})")
        run("xdotool", "windowfocus", "--sync", window, env=env)
        run("xdotool", "key", "Escape", env=env)
        end = time.monotonic() + 4
        while name() != own and time.monotonic() < end:
            time.sleep(0.1)
        checks.check(name() == own, f"xterm: its own title back after Esc ({name()!r})")
    finally:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        proc.wait()


def wait_until(test, seconds):
    """Tries `test` until it holds or time is up; (None, whether it held)."""
    end = time.monotonic() + seconds
    while not test():
        if time.monotonic() > end:
            return None, False
        time.sleep(0.1)
    return None, True


CALIBRATION_ROWS = 3  # the rows the shell prints before the program


def is_red(rgb):
    r, g, b = rgb
    return r > 120 and g < 70 and b < 70


def mark_row(shot, grid, rows):
    """The row (from 0) below the calibration whose first cell is the red
    cell the shell prints after the program, or None."""
    for row in range(CALIBRATION_ROWS, rows):
        x0, y0, x1, y1 = grid.box(row, 0)
        if is_red(shot.at((x0 + x1) // 2, (y0 + y1) // 2)):
            return row
    return None


def left_after(shot, grid, background, columns, rows, mark):
    """The first cell (row, column from 1) below the calibration, other than
    the mark and the cursor after it, that is not all the terminal's
    background, or None."""
    for row in range(CALIBRATION_ROWS, rows):
        first = 2 if row == mark else 0
        x0, y0, _, y1 = grid.box(row, first)
        _, _, x1, _ = grid.box(row, columns - 1)
        for y in range(y0, y1):
            if not shot.run_is(x0, x1, y, background):
                x = next(x for x in range(x0, x1) if shot.pixel_bytes(x, y) != background)
                return row + 1, first + int((x - x0) / grid.cw) + 1
    return None


def Grid_or_none(shot):
    try:
        return Grid(shot)
    except RuntimeError:
        return None


def help_shown(shot, grid, page):
    """The help window's shadow: column 14 (from 1), rows 4 to 22, covered
    in dark shade, nearly no pixel in the page's background `page`."""
    def covered(row):
        x0, y0, x1, y1 = grid.box(row, 13)
        off = sum(shot.pixel_bytes(x, y) != page for y in range(y0, y1) for x in range(x0, x1))
        return off > 0.8 * (x1 - x0) * (y1 - y0)
    return all(covered(row) for row in range(3, 22))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("terminals", nargs="*", help=f"any of {', '.join(TERMINALS)}, or all")
    ap.add_argument("--terminals", dest="named", help="a comma-separated list, or all")
    ap.add_argument("--sizes", help="COLUMNSxROWS,... for every terminal (default: 80x25 and 100x40, kitty 80x25;"
                    " with all, 80x25 and 132x50)")
    ap.add_argument("--program", default=os.path.join(ROOT, "build/bin/banklist"))
    ap.add_argument("--save", help="keep a PNG of every screen checked in this folder")
    args = ap.parse_args()
    named = args.terminals + (args.named.split(",") if args.named else [])
    every = "all" in named
    unknown = [t for t in named if t not in TERMINALS + ["all"]]
    if unknown:
        sys.exit(f"no such terminal here: {' '.join(unknown)} (known: {' '.join(TERMINALS)})")
    sizes = None
    if args.sizes or every:
        sizes = [tuple(int(n) for n in size.split("x")) for size in (args.sizes or "80x25,132x50").split(",")]
    if every or not named:
        # Every terminal that is installed; those that are not are said.
        terminals = [t for t in TERMINALS if all(shutil.which(p) for p in NEEDS.get(t, [t]))]
        absent = [t for t in TERMINALS if t not in terminals]
        if absent:
            print(f"real terminals: skipped, not installed: {' '.join(absent)}")
    else:
        terminals = named
    missing = [p for p in ["xdotool", "xwd"] + [p for t in terminals for p in NEEDS.get(t, [t])] if not shutil.which(p)]
    if missing or not terminals:
        print(f"real terminals: skipped, not installed: {' '.join(missing) or 'any terminal'}")
        return 0
    if not os.access(args.program, os.X_OK):
        sys.exit(f"no program {args.program}: build first")
    plan = [(name, size) for name in terminals for size in (sizes or TERMINAL_SIZES.get(name, SIZES))]
    # Room for the largest window and the resize that makes it taller.
    server = start_xvfb(max(1280, max(c for _, (c, _) in plan) * 10 + 200),
                        max(1000, max(r for _, (_, r) in plan) * 20 + 200))
    if not server:
        print("real terminals: skipped, no X server could start")
        return 0
    xvfb, display = server
    checks = Checks()
    tmp = tempfile.mkdtemp(prefix="ravelin-real-")
    env = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "COLORTERM", "TERM", "STY", "TMUX")}
    env.update(DISPLAY=display, LANG="C.UTF-8", HOME=tmp, XDG_CONFIG_HOME=os.path.join(tmp, "config"),
               NO_AT_BRIDGE="1")
    if args.save:
        os.makedirs(args.save, exist_ok=True)
    try:
        for name, (columns, rows) in plan:
            try:
                session(name, columns, rows, os.path.abspath(args.program), env, tmp, checks, args.save)
            except (RuntimeError, subprocess.CalledProcessError) as e:
                checks.check(False, f"{name} {columns}x{rows}: {e}")
        if "xterm" in terminals:
            title_given_back(os.path.abspath(args.program), env, checks)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
