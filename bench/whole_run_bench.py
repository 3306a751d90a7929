#!/usr/bin/env python3
"""Whole-process runs: start, read, bonds, a shaded ball-and-stick picture into PostScript, quit.

Two jobs, typed into the headless program on standard input:
  4jsv  the 22,194-atom protein 4JSV read as a PDB file
  nacl  a 39,304-atom NaCl supercell (a 16.5-cell box of rock salt)
  nacl-turned  the same block turned (ROT Y 25: ROT X 15), asked for by --jobs
Each job runs with one thread and with all cores (GITTRON_THREADS), interleaved, and the
median and range of the wall times and the peak memory are printed, with a checksum of
the PostScript file (it must not depend on the number of threads). When RasMol is
installed it draws the same PDB file into a raster image in the same rounds.

    python3 bench/whole_run_bench.py [--build build[,other-build]] [--runs 7] [--jobs 4jsv,nacl]
                                     [--threads 1,8] [--no-rasmol] [--profile]

Several build folders (comma-separated) are run in the same rounds, for before and after.

--profile runs each job once more under callgrind (one thread) and prints the instruction
count and the costliest functions, then once with the most threads asked for and prints what
the drawing (main) thread still does; callgrind counts repeat on a busy machine, seconds do
not.
"""
import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
SHARED = os.environ.get("GITTRON_SHARED_DATA", os.path.join(SOURCE, "..", "..", "shared", "data"))
if not os.path.isdir(SHARED):
    SHARED = "/work/shared/data"
RASMOL = "/usr/lib/rasmol/rasmol.32"
TIME = "/usr/bin/time"

NACL = "TITL NaCl\nCELL 5.64\nATOM Na1 0 0 0\nATOM Cl1 1/2 1/2 1/2\nSPGR F m -3 m\nBOX 0 16.5 0 16.5 0 16.5\nEND\n"

JOBS = {
    "4jsv": {
        "files": {"big.pdb": ("copy", os.path.join(SHARED, "pdb", "4JSV_22194-atoms.pdb"))},
        "input": ['USE XTALDATAF 5 "big.pdb"', "Y", 'G D 6 "o.ps"', "G S", "X", "Q"],
        "rasmol": "big.pdb",
    },
    "nacl": {
        "files": {"nacl.dat": ("text", NACL)},
        "input": ['USE INPTF "nacl.dat"', 'G D 6 "o.ps"', "G S", "X", "Q"],
    },
    # The same block turned, so that balls hide one another in depth.
    "nacl-turned": {
        "files": {"nacl.dat": ("text", NACL)},
        "input": ['USE INPTF "nacl.dat"', 'G D 6 "o.ps"', "G S", "ROT Y 25: ROT X 15", "X", "Q"],
    },
}

RASMOL_SCRIPT = "wireframe 0.2\nspacefill 0.4\nwrite ppm o.ppm\nquit\n"


def prepare(job):
    folder = tempfile.mkdtemp(prefix="gittron-whole-")
    shutil.copy(os.path.join(SOURCE, "data", "gtn99.ini"), folder)
    for name, (kind, value) in job["files"].items():
        if kind == "copy":
            shutil.copy(value, os.path.join(folder, name))
        else:
            with open(os.path.join(folder, name), "w") as f:
                f.write(value)
    with open(os.path.join(folder, "input.txt"), "w") as f:
        f.write("\n".join(job["input"]) + "\n")
    with open(os.path.join(folder, "rasmol.txt"), "w") as f:
        f.write(RASMOL_SCRIPT)
    return folder


def program_binaries(builds):
    """The gittron programs of the comma-separated build folders; None (and said) when one is missing."""
    binaries = [os.path.join(os.path.abspath(b), "gittron") for b in builds.split(",") if b]
    for binary in binaries:
        if not os.access(binary, os.X_OK):
            print("no program at %s (build the gittron target first)" % binary)
            return None
    return binaries


def build_label(binary, binaries):
    """The build folder's name, or its whole path where two builds share that name."""
    folder = os.path.dirname(binary)
    names = [os.path.basename(os.path.dirname(b)) for b in binaries]
    return folder if names.count(os.path.basename(folder)) > 1 else os.path.basename(folder)


def timed(argv, folder, stdin_name, env, output):
    """Wall seconds and peak resident MiB of one child, a checksum of its output file, and the
    processor seconds (user + system) of the child and what it started."""
    out_path = os.path.join(folder, output)
    if os.path.exists(out_path):
        os.remove(out_path)
    # /usr/bin/time reports the peak of the program itself; the rusage of a child forked
    # from Python would also count the Python process it started as.
    memory_file = os.path.join(folder, "memory.txt")
    wrapped = ([TIME, "-f", "%M", "-o", memory_file] if os.access(TIME, os.X_OK) else []) + argv
    with open(os.path.join(folder, stdin_name), "rb") as stdin:
        start = time.perf_counter()
        proc = subprocess.Popen(wrapped, cwd=folder, env=env, stdin=stdin, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(proc.pid, 0)
        seconds = time.perf_counter() - start
    peak_kib = usage.ru_maxrss
    if len(wrapped) > len(argv) and os.path.exists(memory_file):
        with open(memory_file) as f:
            peak_kib = int(f.read().split()[-1])
    digest = "missing"
    if os.path.exists(out_path):
        with open(out_path, "rb") as f:
            # The creation date is the one line that may differ between runs.
            data = b"".join(l for l in f.readlines() if not l.startswith(b"%%CreationDate"))
        digest = "%s %d bytes" % (hashlib.md5(data).hexdigest()[:12], len(data))
    return seconds, peak_kib / 1024.0, digest, usage.ru_utime + usage.ru_stime


def program_env(threads):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["GITTRON_THREADS"] = str(threads)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    return env


def callgrind_total(path):
    report = subprocess.run(["callgrind_annotate", path], capture_output=True, text=True).stdout
    total = next((l for l in report.splitlines() if "PROGRAM TOTALS" in l), "")
    return total.split()[0] if total else "?"


def drawer_share(binary, folder, threads):
    """Instructions of the main (drawing) thread when the workers gather ahead."""
    out = os.path.join(folder, "callgrind.threads")
    for f in os.listdir(folder):
        if f.startswith("callgrind.threads"):
            os.remove(os.path.join(folder, f))
    argv = ["valgrind", "--tool=callgrind", "--separate-threads=yes", "--callgrind-out-file=" + out, binary,
            "-u" + folder + "/"]
    with open(os.path.join(folder, "input.txt"), "rb") as stdin:
        subprocess.run(argv, cwd=folder, env=program_env(threads), stdin=stdin, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
    main = out + "-01"
    return callgrind_total(main) if os.path.exists(main) else "?"


def profile(binary, name, folder, threads, input_name="input.txt"):
    out = os.path.join(folder, "callgrind.out")
    if os.path.exists(out):
        os.remove(out)
    argv = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, binary, "-u" + folder + "/"]
    with open(os.path.join(folder, input_name), "rb") as stdin:
        subprocess.run(argv, cwd=folder, env=program_env(1), stdin=stdin, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
    if not os.path.exists(out):
        print("  %s: callgrind gave no profile (is valgrind installed?)" % name)
        return
    report = subprocess.run(["callgrind_annotate", "--inclusive=no", out], capture_output=True, text=True).stdout
    lines = report.splitlines()
    total = next((l for l in lines if "PROGRAM TOTALS" in l), "")
    print("  %s under callgrind, one thread: %s" % (name, total.strip()))
    if threads > 1:
        print("  %s under callgrind, %d threads: the drawing thread %s instructions"
              % (name, threads, drawer_share(binary, folder, threads)))
    start = next((k for k, l in enumerate(lines) if l.startswith("Ir") or "file:function" in l), None)
    if start is not None:
        shown = 0
        for l in lines[start + 1:]:
            if not l.strip() or l.startswith("-"):
                continue
            print("    " + l.strip()[:150])
            shown += 1
            if shown == 20:
                break


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--jobs", default="4jsv,nacl")
    parser.add_argument("--threads", default="1,%d" % (os.cpu_count() or 1))
    parser.add_argument("--no-rasmol", action="store_true")
    parser.add_argument("--profile", action="store_true")
    args = parser.parse_args()
    binaries = program_binaries(args.build)
    if binaries is None:
        return 1
    threads = [int(t) for t in args.threads.split(",") if t]
    names = [n for n in args.jobs.split(",") if n]
    folders = {n: prepare(JOBS[n]) for n in names}
    rasmol = not args.no_rasmol and os.access(RASMOL, os.X_OK)
    try:
        configs = []
        for n in names:
            for binary in binaries:
                where = " (%s)" % build_label(binary, binaries) if len(binaries) > 1 else ""
                for t in threads:
                    configs.append(("%s, %d thread%s%s" % (n, t, "" if t == 1 else "s", where), n, t, binary))
            if rasmol and "rasmol" in JOBS[n]:
                configs.append(("%s, RasMol raster image" % n, n, 0, None))
        results = {c[0]: [] for c in configs}
        digests = {c[0]: set() for c in configs}
        for _ in range(args.runs):
            for label, n, t, binary in configs:
                folder = folders[n]
                if t == 0:
                    argv = [RASMOL, "-nodisplay", JOBS[n]["rasmol"]]
                    r = timed(argv, folder, "rasmol.txt", dict(os.environ), "o.ppm")
                else:
                    r = timed([binary, "-u" + folder + "/"], folder, "input.txt", program_env(t), "o.ps")
                results[label].append(r)
                digests[label].add(r[2])
        print("whole runs, %d rounds interleaved (%s)" % (args.runs, ", ".join(binaries)))
        for label, _, t, _ in configs:
            times = [r[0] for r in results[label]]
            memory = max(r[1] for r in results[label])
            print("  %-28s median %.3f s  range %.3f-%.3f s  peak %.0f MiB  %s"
                  % (label, statistics.median(times), min(times), max(times), memory,
                     " | ".join(sorted(digests[label]))))
        for n in names:
            sums = {d for label, m, t, _ in configs if m == n and t > 0 for d in digests[label]}
            if len(sums) > 1:
                print("  %s: the PostScript differs between runs or thread counts!" % n)
        if args.profile:
            for binary in binaries:
                for n in names:
                    profile(binary, n, folders[n], max(threads))
    finally:
        for f in folders.values():
            shutil.rmtree(f, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
