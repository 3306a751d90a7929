#!/usr/bin/env python3
"""Reading alone: start, read the 22,194-atom protein 4JSV as a PDB file (conversion to the
work file, the cards, the bond search), quit. No picture is drawn.

    python3 bench/read_bench.py [--build build[,other-build]] [--runs 9] [--cores 6] [--profile]
    python3 bench/read_bench.py --compare --build old-build,new-build

Each round runs, per build, the start-up alone (start and quit) and the read job, and, when
the build has bench/read_floor (GITTRON_BENCH=ON), the floor: a plain program that parses the
coordinates of the same file and finds its bonds with a grid. Prints the medians and ranges of
the wall times (one thread, no display, every program pinned to the same cores) and the median
processor times (user + system: steadier than wall times on a busy machine), the split
start-up / read + bonds (read job minus start-up), its ratio to the floor, and a checksum of the
converted work file gtn99.cnv, which must not differ between builds. Several build folders
(comma-separated) run in the same interleaved rounds, for before and after.
--profile counts the instructions of the start-up and of the read job under callgrind per build
(they repeat on a busy machine; seconds do not) and lists the costliest functions.
--compare reads every PDB and CIF file of the shared data with each build, lists the atoms and
bonds and draws a PostScript picture, and compares the work file, the screen text, the log, the
card scratch file and the picture byte for byte (only the clock lines may differ).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whole_run_bench as whole  # noqa: E402  (shares its job folders, timing and profiles)

JOB = {
    "files": {"big.pdb": ("copy", os.path.join(whole.SHARED, "pdb", "4JSV_22194-atoms.pdb"))},
    "input": ['USE XTALDATAF 5 "big.pdb"', "Y", "Q"],
}
QUIT = ["Q"]

# The files of the shared data that --compare reads, with the format number of U X (the SHELX
# files too: their cards go through the same reader).
COMPARED = [("pdb", (".pdb",), 5), ("cif", (".cif",), 6), ("cif-bad", (".cif",), 6), ("mmcif", (".cif",), 6),
            ("shelx", (".ins", ".res"), 1)]
# Lines that tell the time: the start-up line, the elapsed-time line of the reader, the log's first line and the
# picture's creation date.
CLOCK_LINES = (b"Complete", b"   (CPU-time used:", b"# A GITTRON 99  log file;", b"%%CreationDate")


def pinned(argv, cores):
    return (["taskset", "-c", cores] if cores and shutil.which("taskset") else []) + argv


def floor_binary(binary):
    path = os.path.join(os.path.dirname(binary), "bench", "read_floor")
    return path if os.access(path, os.X_OK) else None


def run_floor(binary, pdb, cores):
    """Wall and processor seconds of the floor's parse and bond search, measured inside the
    floor program: (wall parse, wall bonds, processor parse, processor bonds)."""
    out = subprocess.run(pinned([binary, pdb], cores), capture_output=True, text=True).stdout.split()
    return tuple(float(v) for v in out[:4]) if len(out) >= 4 else None


def timing(args, binaries):
    folder = whole.prepare(JOB)
    with open(os.path.join(folder, "quit.txt"), "w") as f:
        f.write("\n".join(QUIT) + "\n")
    pdb = os.path.join(folder, "big.pdb")
    # One floor for all builds (the first build that has it), run once in every round.
    floor_program = next((f for f in (floor_binary(b) for b in binaries) if f), None)
    try:
        start = {b: [] for b in binaries}
        read = {b: [] for b in binaries}
        floor = []
        for _ in range(args.runs):
            for binary in binaries:
                argv = pinned([binary, "-u" + folder + "/"], args.cores)
                start[binary].append(whole.timed(argv, folder, "quit.txt", whole.program_env(1), "gtn99.pro"))
                read[binary].append(whole.timed(argv, folder, "input.txt", whole.program_env(1), "gtn99.cnv"))
            f = run_floor(floor_program, pdb, args.cores) if floor_program else None
            if f:
                floor.append(f)
        print("4JSV read alone, %d rounds interleaved, one thread, cores %s" % (args.runs, args.cores or "any"))
        if floor:
            parse, bonds, parse_cpu, bonds_cpu = (statistics.median(f[k] for f in floor) for k in range(4))
            print("  floor (%s): parse %.3f s + bonds %.3f s = %.3f s wall, %.3f s processor"
                  % (floor_program, parse, bonds, parse + bonds, parse_cpu + bonds_cpu))
        for binary in binaries:
            s = [r[0] for r in start[binary]]
            t = [r[0] for r in read[binary]]
            s_cpu = statistics.median(r[3] for r in start[binary])
            t_cpu = statistics.median(r[3] for r in read[binary])
            print("  %s" % binary)
            print("    start-up alone   median %.3f s  range %.3f-%.3f s  processor %.3f s"
                  % (statistics.median(s), min(s), max(s), s_cpu))
            print("    read job         median %.3f s  range %.3f-%.3f s  processor %.3f s  peak %.0f MiB  work file %s"
                  % (statistics.median(t), min(t), max(t), t_cpu, max(r[1] for r in read[binary]),
                     " | ".join(sorted({r[2] for r in read[binary]}))))
            own = statistics.median(t) - statistics.median(s)
            print("    read + bonds     %.3f s wall, %.3f s processor (read job minus start-up)" % (own, t_cpu - s_cpu))
            if floor:
                print("    to the floor     %.1fx in wall time, %.1fx in processor time"
                      % (own / (parse + bonds), (t_cpu - s_cpu) / (parse_cpu + bonds_cpu)))
        if len({r[2] for b in binaries for r in read[b]}) > 1:
            print("  the work file differs between builds or runs!")
        if args.profile:
            for binary in binaries:
                whole.profile(binary, "start-up alone (%s)" % binary, folder, 1, "quit.txt")
                whole.profile(binary, "4JSV read (%s)" % binary, folder, 1)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def without_clock(data):
    return b"".join(l for l in data.splitlines(keepends=True) if not l.startswith(CLOCK_LINES))


def compare(binaries):
    """Every compared file read, listed and drawn by each build: the outputs must be equal."""
    names = []
    for sub, ext, fmt in COMPARED:
        where = os.path.join(whole.SHARED, sub)
        if os.path.isdir(where):
            names += [(os.path.join(where, n), fmt) for n in sorted(os.listdir(where)) if n.endswith(ext)]
    differ = 0
    for path, fmt in names:
        outputs = []
        for binary in binaries:
            folder = whole.prepare({"files": {"in" + os.path.splitext(path)[1]: ("copy", path)},
                                    "input": ['USE XTALDATAF %d "in%s"' % (fmt, os.path.splitext(path)[1]), "Y",
                                              "L A", "L B", 'G D 6 "o.ps"', "G S", "X", "Q"]})
            try:
                with open(os.path.join(folder, "input.txt"), "rb") as stdin:
                    screen = subprocess.run([binary, "-u" + folder + "/"], cwd=folder, env=whole.program_env(1),
                                            stdin=stdin, capture_output=True).stdout
                files = {"screen": screen}
                for name in ("gtn99.cnv", "gtn99.pro", "gtn99.sct", "o.ps"):
                    p = os.path.join(folder, name)
                    files[name] = open(p, "rb").read() if os.path.exists(p) else b"(none)"
                # The run's own folder and the build's source folder may be named in what it shows.
                source = os.path.dirname(os.path.dirname(binary)).encode()
                outputs.append({k: without_clock(v).replace(folder.encode(), b"<folder>").replace(source, b"<source>")
                                for k, v in files.items()})
            finally:
                shutil.rmtree(folder, ignore_errors=True)
        bad = [k for k in outputs[0] if any(o[k] != outputs[0][k] for o in outputs[1:])]
        sizes = ", ".join("%s %d" % (k, len(outputs[0][k])) for k in outputs[0])
        print("  %-50s %s  (%s)" % (os.path.relpath(path, whole.SHARED), "DIFFERS: " + " ".join(bad) if bad else "same",
                                    sizes))
        differ += 1 if bad else 0
    print("%d of %d files differ between %s" % (differ, len(names), ", ".join(binaries)))
    return 1 if differ else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(whole.SOURCE, "build"))
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--cores", default="6", help="cores every program is pinned to (taskset); '' for none")
    parser.add_argument("--profile", action="store_true")
    parser.add_argument("--compare", action="store_true")
    args = parser.parse_args()
    binaries = whole.program_binaries(args.build)
    if binaries is None:
        return 1
    if args.compare:
        return compare(binaries)
    if not os.path.exists(JOB["files"]["big.pdb"][1]):
        print("4JSV is not at %s (set GITTRON_SHARED_DATA)" % JOB["files"]["big.pdb"][1])
        return 1
    timing(args, binaries)
    return 0


if __name__ == "__main__":
    sys.exit(main())
