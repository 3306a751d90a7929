#!/usr/bin/env python3
"""Reading alone: start, read the 22,194-atom protein 4JSV as a PDB file (conversion to the
work file, the cards, the bond search), quit. No picture is drawn.

    python3 bench/read_bench.py [--build build[,other-build]] [--runs 7] [--profile]

Prints the median and range of the wall times (one thread, no display) and a checksum of
the converted work file gtn99.cnv, which must not differ between builds. Several build
folders (comma-separated) run in the same interleaved rounds, for before and after.
--profile counts the instructions of one run under callgrind per build (they repeat on a
busy machine; seconds do not) and lists the costliest functions.
"""
import argparse
import os
import shutil
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whole_run_bench as whole  # noqa: E402  (shares its job folders, timing and profiles)

JOB = {
    "files": {"big.pdb": ("copy", os.path.join(whole.SHARED, "pdb", "4JSV_22194-atoms.pdb"))},
    "input": ['USE XTALDATAF 5 "big.pdb"', "Y", "Q"],
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(whole.SOURCE, "build"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--profile", action="store_true")
    args = parser.parse_args()
    binaries = whole.program_binaries(args.build)
    if binaries is None:
        return 1
    if not os.path.exists(JOB["files"]["big.pdb"][1]):
        print("4JSV is not at %s (set GITTRON_SHARED_DATA)" % JOB["files"]["big.pdb"][1])
        return 1
    folder = whole.prepare(JOB)
    try:
        results = {b: [] for b in binaries}
        for _ in range(args.runs):
            for binary in binaries:
                results[binary].append(whole.timed([binary, "-u" + folder + "/"], folder, "input.txt",
                                                   whole.program_env(1), "gtn99.cnv"))
        print("4JSV read alone, %d rounds interleaved, one thread" % args.runs)
        for binary in binaries:
            times = [r[0] for r in results[binary]]
            print("  %-40s median %.3f s  range %.3f-%.3f s  peak %.0f MiB  work file %s"
                  % (binary, statistics.median(times), min(times), max(times), max(r[1] for r in results[binary]),
                     " | ".join(sorted({r[2] for r in results[binary]}))))
        if len({r[2] for b in binaries for r in results[b]}) > 1:
            print("  the work file differs between builds or runs!")
        if args.profile:
            for binary in binaries:
                whole.profile(binary, "4JSV read (%s)" % binary, folder, 1)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
