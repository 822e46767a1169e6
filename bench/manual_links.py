#!/usr/bin/env python3
"""A long manual with links in its running text, as a reader meets one.

Takes `MANWIDTH=80 man -P cat bash` (or the text file given), marks each
section heading (a line of capitals at column 1) with an anchor, and turns
each mention of a heading after "see", "under" or "in" into a link in
running text: {link NAME}HEADING{/link}. Builds it with ravelin and says how
many links there are, and how many of them the digit and Alt-digit keys
alone cannot reach (not after a menu digit, past the ninth, or below line
99), all of which Tab, Shift-Tab and Enter reach.

    python3 bench/manual_links.py [RAVELIN] [TEXT] [-o SOURCE]
"""
import os
import re
import subprocess
import sys
import tempfile

args = [a for a in sys.argv[1:]]
out = None
if "-o" in args:
    out = args[args.index("-o") + 1]
    del args[args.index("-o"):args.index("-o") + 2]
ravelin = args[0] if args else "build/bin/ravelin"
if len(args) > 1:
    text = open(args[1], encoding="utf-8").read()
else:
    env = dict(os.environ, MANWIDTH="80")
    text = subprocess.run(["man", "-P", "cat", "bash"], env=env, capture_output=True, text=True).stdout

# The glyphs groff draws a tall brace with have no CP437 form: a bar each.
text = re.sub("[\u239b-\u23ad]", "|", text)
lines = text.replace("{", "{{").split("\n")
# Lines wider than 80 columns are wrapped, as a reader's pager would.
wrapped = []
for line in lines:
    line = line.expandtabs(8)
    while len(line) > 80:
        wrapped.append(line[:80])
        line = "        " + line[80:]
    wrapped.append(line)
lines = wrapped

headings = {}
for n, line in enumerate(lines):
    if re.fullmatch(r"[A-Z][A-Z ]*[A-Z]", line) and line not in headings:
        headings[line] = re.sub(r"[^a-z]+", "-", line.lower()).strip("-")
names = sorted(headings, key=len, reverse=True)
mention = re.compile(r"\b(see|under|in) (" + "|".join(re.escape(h) for h in names) + r")\b")

links = 0
for n, line in enumerate(lines):
    if line in headings:
        lines[n] = "{anchor " + headings[line] + "}" + line
        continue
    def link(m):
        global links
        links += 1
        return m.group(1) + " {link " + headings[m.group(2)] + "}" + m.group(2) + "{/link}"
    lines[n] = mention.sub(link, line)

source = "{header f}The bash manual\n" + "\n".join(lines) + "\n"
path = out or tempfile.mktemp(suffix=".txt")
with open(path, "w", encoding="utf-8") as f:
    f.write(source)
program = tempfile.mktemp()
built = subprocess.run([ravelin, "build", path, "-o", program], capture_output=True, text=True)
if built.returncode != 0:
    sys.exit("ravelin build failed:\n" + built.stderr[-2000:])
info = subprocess.run([ravelin, "info", program], capture_output=True, text=True).stdout
os.unlink(program)
if not out:
    os.unlink(path)

body_lines = len(lines)
link_lines = [n + 1 for n, line in enumerate(lines) if "{link " in line]
alt_reached = 0
for n in link_lines:
    if n <= 99:
        alt_reached += lines[n - 1].count("{link ")
alt_reached = min(alt_reached, 9)
print(f"lines: {body_lines}, anchors: {len(headings)}, links in running text: {links}")
print(f"on lines below 99: {sum(lines[n - 1].count('{link ') for n in link_lines if n > 99)}")
print(f"reached by Alt-1..Alt-9 before (the first nine in lines 1-99): {alt_reached}")
print(f"reached by no key before (no menu digit before any of them): {links - alt_reached}")
print(f"reached by Tab/Shift-Tab and Enter now: {links}")
for line in info.splitlines():
    if line.startswith(("record:", "lines:", "link markers:")):
        print("info: " + line)
