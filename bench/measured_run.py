"""One run of a command measured from outside, for the build benchmarks."""
import os
import subprocess
import sys
import time


def run(argv):
    """Wall time (s) and peak resident memory (KiB) of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: " + " ".join(argv))
    return elapsed, usage.ru_maxrss
