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
import sys
import zlib


def without_comments(page):
    """The page less its whole-line comments (the script's // lines and the
    style's /* */ blocks), which are for its readers here, not for the
    reader of a document: about 5 KB of every page."""
    page = re.sub(r"^[ \t]*//[^\n]*\n", "", page, flags=re.M)
    return re.sub(r"^[ \t]*/\*(?!@)(?:(?!\*/).)*\*/[ \t]*\n", "", page, flags=re.M | re.S)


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
    page = page.replace("@RECORD@", "").replace("@WASM@", wasm).replace("/*@SCRIPT@*/", script.strip())
    with open(out_path + ".tmp", "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(out_path + ".tmp", out_path)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
