#!/usr/bin/env python3
"""Puts the compiled script and its WebAssembly into the page.

    web_page.py PAGE.html SCRIPT.js OUT.html

The page's whole-line comments are left out, its scripts minified. The
element holding @SCRIPT@ gets the script, and the element holding @WASM@
the WebAssembly beside it (SCRIPT.wasm), each deflated, in base64;
its record block is left empty: ravelin writes each document's record there.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zlib


def without_comments(page):
    """The page less its whole-line comments (the script's // lines and the
    style's /* */ blocks), which are for its readers here, not for the
    reader of a document: about 5 KB of every page."""
    page = re.sub(r"^[ \t]*//[^\n]*\n", "", page, flags=re.M)
    return re.sub(r"^[ \t]*/\*(?!@)(?:(?!\*/).)*\*/[ \t]*\n", "", page, flags=re.M | re.S)


def terser_run():
    """A function that minifies a script with terser (Debian: apt install
    terser), or None, with a message, when there is no terser: the page's
    scripts then stay as written, which works the same, larger."""
    terser = shutil.which("terser")
    if not terser:
        print("web_page.py: terser not found (Debian: apt install terser): the page's scripts are not minified")
        return None
    # Debian's terser finds its modules where Debian's node keeps them.
    env = dict(os.environ)
    env["NODE_PATH"] = os.pathsep.join(p for p in (env.get("NODE_PATH"), "/usr/share/nodejs") if p)

    # ASCII only, as the rest of the page: a character beyond it would make
    # the browser read the whole page as wide text.
    def minify(script):
        out = subprocess.run([terser, "--compress", "passes=3", "--mangle", "--format", "ascii_only=true"], input=script, capture_output=True,
                             text=True, env=env, check=False)
        if out.returncode != 0:
            sys.exit("web_page.py: terser failed: " + out.stderr.strip())
        return out.stdout.strip()
    return minify


def minified_style(style):
    """A style sheet less its comments and the blanks around its braces and
    semicolons, each other run of blanks one blank."""
    style = re.sub(r"/\*.*?\*/", "", style, flags=re.S)
    style = re.sub(r"\s+", " ", style)
    return re.sub(r" ?([{};]) ?", r"\1", style).strip()


def seven_bit_text(data):
    """Bytes as the page reads them back from an element's text: seven bits
    a character, low bits first, the last character padded with zeros. The
    four values an HTML parser would change or act on (NUL, CR, "<") or
    that marks the escape (DEL) are written as DEL and the value XOR 64.
    ASCII throughout, as the rest of the page, so that a server's charset
    cannot change it; about 1.18 bytes a byte where base64 takes 1.33."""
    out, held, bits = [], 0, 0

    def put(v):
        out.append("\x7f" + chr(v ^ 64) if v in (0, 13, 60, 127) else chr(v))
    for b in data:
        held |= b << bits
        bits += 8
        while bits >= 7:
            put(held & 127)
            held >>= 7
            bits -= 7
    if bits:
        put(held & 127)
    return "".join(out)


def deflated(data):
    """Bytes deflated in zlib's form, as seven-bit text, as the page
    inflates them: by zopfli (Debian: apt install zopfli), about 7 %
    smaller, else by zlib."""
    zopfli = shutil.which("zopfli")
    packed = None
    if zopfli:
        with tempfile.TemporaryDirectory() as scratch:
            path = os.path.join(scratch, "data")
            with open(path, "wb") as f:
                f.write(data)
            out = subprocess.run([zopfli, "--zlib", "-c", path], capture_output=True, check=False)
            if out.returncode == 0:
                packed = out.stdout
    if packed is None:
        print("web_page.py: zopfli not found (Debian: apt install zopfli): deflated by zlib")
        packed = zlib.compress(data, 9)
    return seven_bit_text(packed)


def main(page_path, script_path, out_path):
    with open(page_path, encoding="utf-8") as f:
        page = without_comments(f.read())
    with open(script_path, encoding="utf-8") as f:
        script = f.read()
    with open(os.path.splitext(script_path)[0] + ".wasm", "rb") as f:
        wasm = f.read()
    for mark in ("@SCRIPT@", "@RECORD@", "@WASM@"):
        if page.count(mark) != 1:
            sys.exit("%s: expected %s once" % (page_path, mark))
    page = re.sub(r"(<style>)(.*?)(</style>)", lambda m: m.group(1) + minified_style(m.group(2)) + m.group(3),
                  page, flags=re.S)
    minify = terser_run()
    if minify:
        # The classic scripts; the others hold data. Inside a script
        # element only "</script" can end it early.
        page = re.sub(r"(<script>)(.*?)(</script>)",
                      lambda m: m.group(1) + minify(m.group(2)).replace("</script", "<\\/script") + m.group(3),
                      page, flags=re.S)
        script = minify(script)
    # The run-time's script and the WebAssembly are carried deflated (the
    # page inflates them after its first frame): 40 % of their size.
    page = page.replace("@RECORD@", "").replace("@WASM@", deflated(wasm))
    page = page.replace("@SCRIPT@", deflated(script.encode("utf-8")))
    with open(out_path + ".tmp", "w", encoding="ascii", newline="") as f:
        f.write(page)
    os.replace(out_path + ".tmp", out_path)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
