#!/usr/bin/env python3
"""Start-up time of GITTRON to its first prompt, headless.

Starts the built program in a fresh user folder, measures the wall time from the start of
the process until the prompt ">>> " appears on standard output, then types the quit
command. Prints the median and the range over the runs.

    python3 bench/startup_time.py [build-folder] [runs]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def one_run(binary):
    folder = tempfile.mkdtemp(prefix="gittron-startup-")
    try:
        shutil.copy(os.path.join(SOURCE, "data", "gtn99.ini"), folder)
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        start = time.perf_counter()
        proc = subprocess.Popen([binary, "-u" + folder + "/"], cwd=folder, env=env,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        seen = b""
        elapsed = None
        while True:
            chunk = os.read(proc.stdout.fileno(), 4096)
            if not chunk:
                break
            seen += chunk
            if b">>> " in seen:
                elapsed = time.perf_counter() - start
                break
        proc.stdin.write(b"Q\n")
        proc.stdin.close()
        proc.stdout.read()
        proc.wait(timeout=60)
        return elapsed
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    binary = os.path.join(os.path.abspath(build), "gittron")
    times = [t for t in (one_run(binary) for _ in range(runs)) if t is not None]
    if not times:
        print("no prompt seen")
        return 1
    print("start-up to the prompt: median %.1f ms, range %.1f-%.1f ms over %d runs (%s)"
          % (1000 * statistics.median(times), 1000 * min(times), 1000 * max(times), len(times), binary))
    return 0


if __name__ == "__main__":
    sys.exit(main())
