#!/usr/bin/env python3
"""Where a small program's bytes go, from the linker's map file.

Reads BUILD/small/maps/NAME.map (written by the small build; NAME is
viewer_template, the program every document program is a copy of; ravelin,
which links md4c, is built by the host's compiler and has no map) and sums the sizes of the sections that are in the file (code,
constants, initial data; not the zero-filled .bss) by where they come from:
the project's folders (each function and table is traced to the source file
that defines it through llvm-nm on the build's objects, which are LLVM
bitcode), libc++'s templates, the document record, musl's C library by
part, and the file's own headers and tables.

Usage: bench/where_bytes.py [NAME] [BUILD]   (defaults: viewer_template, build)
"""
import collections, glob, os, re, shutil, subprocess, sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IN_FILE = {".text", ".rodata", ".data", ".data.rel.ro", ".init", ".fini", ".got", ".got.plt", ".init_array",
           ".fini_array"}
MUSL_PARTS = [("musl: malloc", ("malloc", "free", "calloc", "realloc", "aligned_alloc", "memalign", "donate")),
              ("musl: start and exit", ("__libc_start_main", "__init_tls", "atexit", "exit", "_Exit", "abort",
                                        "crt1", "crti", "crtn", "__stack_chk_fail", "vdso", "__environ")),
              ("musl: string and memory", ("mem", "str", "stp")),
              ]


def musl_part(member):
    for label, prefixes in MUSL_PARTS:
        if member.startswith(prefixes):
            return label
    return "musl: system calls and the rest"


def linked_targets(small_dir, name):
    """The program's own target and the libraries its link line names."""
    found = glob.glob(os.path.join(small_dir, "**", name + ".dir", "link.txt"), recursive=True)
    if found:  # Makefiles
        link = open(found[0]).read()
    else:  # Ninja: the link statement of the target and its variables
        text = open(os.path.join(small_dir, "build.ninja")).read()
        m = re.search(r"^build [^\n]*\b%s: CXX_EXECUTABLE_LINKER[^\n]*\n((?:  [^\n]*\n)*)" % re.escape(name), text, re.M)
        if not m:
            sys.exit("no link line of %s in %s" % (name, small_dir))
        link = m.group(0)
    return {name} | set(re.findall(r"lib([A-Za-z0-9_]+)\.a\b", link))


def symbol_sources(small_dir, targets):
    """Mangled name -> project folder, from the bitcode objects' definitions."""
    nm = shutil.which("llvm-nm") or next(iter(sorted(glob.glob("/usr/lib/llvm-*/bin/llvm-nm"))), None)
    if not nm:
        sys.exit("llvm-nm is needed (Debian: llvm)")
    owner = {}
    for obj in glob.glob(os.path.join(small_dir, "**", "CMakeFiles", "*.dir", "**", "*.o"), recursive=True):
        # BUILD/small/DIR/CMakeFiles/TARGET.dir/PATH.o is the object of DIR/PATH ("__" is "..").
        where, _, rest = os.path.relpath(obj, small_dir).partition("CMakeFiles/")
        if rest.split(".dir/", 1)[0] not in targets:
            continue
        source = os.path.normpath(os.path.join(where, rest.split(".dir/", 1)[1].replace("__", "..")))
        folder = os.path.dirname(source)
        out = subprocess.run([nm, "--defined-only", obj], capture_output=True, text=True).stdout
        for line in out.splitlines():
            parts = line.split()
            if len(parts) == 3:
                owner.setdefault(parts[2], folder)
    return owner


def section_symbol(section):
    m = re.match(r"\.(?:text|rodata|data\.rel\.ro|data|bss)\.(.+)$", section)
    return re.sub(r"\.llvm\.\d+$", "", m.group(1)) if m else None


def main():
    name = sys.argv[1] if len(sys.argv) > 1 else "viewer_template"
    build = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build")
    small_dir = os.path.join(build, "small")
    owner = symbol_sources(small_dir, linked_targets(small_dir, name))
    sums = collections.Counter()
    out, last, last_size = None, None, 0
    for line in open(os.path.join(small_dir, "maps", name + ".map")):
        m = re.match(r"^\s*[0-9a-f]+\s+[0-9a-f]+\s+([0-9a-f]+)\s+\d+ (.*)$", line)
        if not m:
            continue
        size, rest = int(m.group(1), 16), m.group(2)
        indent = len(rest) - len(rest.lstrip())
        if indent == 0:
            out = rest.strip()
            continue
        if indent == 16 and rest.strip() == "ravelinTemplateStart":
            sums[last] -= last_size  # the section that holds the template viewer
            sums["the template viewer it carries"] += last_size
        if indent != 8 or out not in IN_FILE:
            continue
        item = rest.strip()
        last_size = size
        source, _, section = item.partition(":(")
        section = section.rstrip(")")
        sym = section_symbol(section)
        if "libc.a(" in source:
            last = musl_part(re.search(r"libc\.a\((.*?)\.lo\)", source).group(1))
        elif "/crt" in source:
            last = "musl: start and exit"
        elif source.startswith("<internal>"):
            last = "strings and constants the linker merged"
        elif sym == "documentImage":
            last = "the document record (10 KB of text)"
        elif sym and re.match(r"_ZN?K?St3__1|_ZSt", sym):
            last = "libc++ templates (string, vector)"
        elif sym in owner:
            last = owner[sym] + "/"
        else:
            last = "other (merged by the optimizer)"
        sums[last] += size
    file_size = os.path.getsize(os.path.join(build, "bin" if name == "ravelin" else "small/template", name))
    sums["ELF headers, section table, alignment"] = file_size - sum(sums.values())
    print(f"{name}: {file_size} bytes")
    print("| Part | Bytes | Share |")
    print("|---|---|---|")
    for part, size in sums.most_common():
        print(f"| {part} | {size} | {100 * size / file_size:.1f} % |")


if __name__ == "__main__":
    main()
