#!/usr/bin/env python3
"""Puts the compiled script and its WebAssembly into the page.

    web_page.py PAGE.html SCRIPT.js OUT.html

The page's whole-line comments are left out. Its script element holding /*@SCRIPT@*/ gets the script, and the
element holding @WASM@ the WebAssembly beside it (SCRIPT.wasm) deflated, in base64;
its record block is left empty: ravelin writes each document's record there.
"""
import base64
import os
import re
import shutil
import subprocess
import sys
import zlib


def without_comments(page):
    """The page less its whole-line comments (the script's // lines and the
    style's /* */ blocks), which are for its readers here, not for the
    reader of a document: about 5 KB of every page."""
    page = re.sub(r"^[ \t]*//[^\n]*\n", "", page, flags=re.M)
    return re.sub(r"^[ \t]*/\*(?!@)(?:(?!\*/).)*\*/[ \t]*\n", "", page, flags=re.M | re.S)


def minified_scripts(page):
    """The page with its scripts minified by terser (Debian: apt install
    terser), and its styles' blanks collapsed; without terser the scripts
    stay as written, which works the same, about 22 KB larger."""
    page = re.sub(r"(<style>)(.*?)(</style>)", lambda m: m.group(1) + minified_style(m.group(2)) + m.group(3),
                  page, flags=re.S)
    terser = shutil.which("terser")
    if not terser:
        print("web_page.py: terser not found (Debian: apt install terser): the page's scripts are not minified")
        return page
    # Debian's terser finds its modules where Debian's node keeps them.
    env = dict(os.environ)
    env["NODE_PATH"] = os.pathsep.join(p for p in (env.get("NODE_PATH"), "/usr/share/nodejs") if p)

    def minify(m):
        out = subprocess.run([terser, "--compress", "--mangle"], input=m.group(2), capture_output=True,
                             text=True, env=env, check=False)
        if out.returncode != 0:
            sys.exit("web_page.py: terser failed: " + out.stderr.strip())
        return m.group(1) + out.stdout.strip().replace("</script", "<\\/script") + m.group(3)

    # The classic scripts only: the record, the screen and the WebAssembly
    # are data.
    return re.sub(r"(<script>)(.*?)(</script>)", minify, page, flags=re.S)


def minified_style(style):
    """A style sheet less its comments and the blanks around its braces and
    semicolons, each other run of blanks one blank."""
    style = re.sub(r"/\*.*?\*/", "", style, flags=re.S)
    style = re.sub(r"\s+", " ", style)
    return re.sub(r" ?([{};]) ?", r"\1", style).strip()


def main(page_path, script_path, out_path):
    with open(page_path, encoding="utf-8") as f:
        page = without_comments(f.read())
    with open(script_path, encoding="utf-8") as f:
        script = f.read()
    with open(os.path.splitext(script_path)[0] + ".wasm", "rb") as f:
        # Deflated in zlib's form, which the page inflates: 40 % of its size.
        wasm = base64.b64encode(zlib.compress(f.read(), 9)).decode("ascii")
    # Inside a script element only "</script" can end it early.
    script = script.replace("</script", "<\\/script")
    for mark in ("/*@SCRIPT@*/", "@RECORD@", "@WASM@"):
        if page.count(mark) != 1:
            sys.exit("%s: expected %s once" % (page_path, mark))
    page = page.replace("/*@SCRIPT@*/", script.strip())
    page = minified_scripts(page).replace("@RECORD@", "").replace("@WASM@", wasm)
    with open(out_path + ".tmp", "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(out_path + ".tmp", out_path)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
