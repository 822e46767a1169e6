#!/usr/bin/env python3
"""Runs a document program on a pseudo-terminal of 80 x 25, types KEYS once
its first screen is up, lets it settle, then ends it with Esc.

    native_run.py PROGRAM KEYS DIR [PRINTER]

The program runs in DIR (where a print to a file lands); PRINTER, when given,
is the file "LPT1" appends to. Exit 0 when the program ended with 0.
"""
import os
import pty
import select
import struct
import sys
import time
import fcntl
import termios


def read_for(fd, quiet_ms, limit_s=10):
    """Reads output until none has come for quiet_ms; the bytes read."""
    out = b""
    end = time.monotonic() + limit_s
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], quiet_ms / 1000)
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
    return out


def main(program, keys, directory, printer=""):
    program = os.path.abspath(program)
    env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin"}
    if printer:
        env["RAVELIN_LPT1"] = printer
    pid, fd = pty.fork()
    if pid == 0:
        # The size is set before the program starts, which reads it at once.
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(directory)
        os.execve(program, [program], env)
    seen = read_for(fd, 300)
    if b"More" not in seen and b"End" not in seen:
        seen += read_for(fd, 300)
    os.write(fd, keys.encode("latin-1"))
    read_for(fd, 500)
    os.write(fd, b"\x1b")
    read_for(fd, 300)
    _, status = os.waitpid(pid, 0)
    return 0 if os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0 else 1


if __name__ == "__main__":
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
