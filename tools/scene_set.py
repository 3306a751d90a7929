#!/usr/bin/env python3
"""A set of scenes that together reach every drawing path, run headless, and every file they
write compared byte for byte.

Each scene reads a structure, sets a model, a shading, a view and a device, draws, and
saves the screen (own raster format) where the screen is the device. Every file left in the
user folder (plot files, rasters, the log, the work files) is the scene's result; the dates
a file carries (PostScript creation date, the log's header line) are blanked first.

    tools/scene_set.py compare --base BUILD --new BUILD [--scenes a,b] [--light]
        the same scenes on two builds: every file must be the same (a reshaping keeps them)
    tools/scene_set.py threads --build BUILD [--threads 1,4,8] [--light]
        the same scenes with 1 thread and with more: every file must be the same
    tools/scene_set.py list

--strokes MODE sets GITTRON_STROKES=MODE for the build under test (--new, or --build after its
first run): with "replay" each ball is recorded and replayed at once, and must give the same
bytes as the base build or the first run without it.

--jobs N runs N scenes at once (default: one per core).

--light leaves out the large models (for the sanitizer build). Exit status 0 when all agree.
"""
import argparse
import concurrent.futures
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
SHARED = os.environ.get("GITTRON_SHARED_DATA", os.path.join(SOURCE, "..", "shared", "data"))
if not os.path.isdir(SHARED):
    SHARED = "/work/shared/data"
FIXTURES = os.path.join(SOURCE, "tests", "e2e", "fixtures")

NACL = ("TITL NaCl\nCELL 5.64\nATOM Na1 0 0 0\nATOM Cl1 1/2 1/2 1/2\nSPGR F m -3 m\n"
        "BOX 0 {n} 0 {n} 0 {n}\nEND\n")

# Structures: name in the user folder -> (source file, or None with the text given).
STRUCTURES = {
    "quartz": ("q.cif", os.path.join(SOURCE, "data", "samples", "SiO2-Quartz-alpha.cif"), 'USE XTALDATAF 6 "q.cif"'),
    "gypsum": ("g.cif", os.path.join(SHARED, "cif", "CaSO4-2H2O-Gypsum.cif"), 'USE XTALDATAF 6 "g.cif"'),
    "benzene": ("b.dat", os.path.join(FIXTURES, "benzene.dat"), 'USE INPTF "b.dat"'),
    "cscl": ("c.dat", os.path.join(FIXTURES, "cscl_cell.dat"), 'USE INPTF "c.dat"'),
    "triphenylene": ("t.dat", os.path.join(FIXTURES, "triphenylene.dat"), 'USE INPTF "t.dat"'),
    "cluster": ("k.dat", os.path.join(FIXTURES, "ball_cluster.dat"), 'USE INPTF "k.dat"'),
    "peptide": ("y.pdb", os.path.join(SHARED, "pdb", "1yjp_P21.pdb"), 'USE XTALDATAF 5 "y.pdb"'),
    "nacl": ("n.dat", NACL.format(n=2.5), 'USE INPTF "n.dat"'),
    "nacl_big": ("n.dat", NACL.format(n=16.5), 'USE INPTF "n.dat"'),
    "protein": ("p.pdb", os.path.join(SHARED, "pdb", "4JSV_22194-atoms.pdb"), 'USE XTALDATAF 5 "p.pdb"'),
}
HEAVY = {"nacl_big", "protein"}

TURN = ["ROT Y 25: ROT X 15"]
PS = ['G D 6 "o.ps"']
DEVICES = {"hpgl": 'G D 3 "o.hgl"', "pcl": 'G D 4 "o.pcl"', "hpgl2": 'G D 5 "o.hp2"',
           "ps": 'G D 6 "o.ps"', "wmf": 'G D 7 "o.wmf"'}
SCREEN = ['U S 2 "screen.gvr"']

# name -> (structure, lines after reading). A scene without a device line draws on the
# screen and saves it.
SCENES = {}


def scene(name, structure, lines):
    SCENES[name] = (structure, lines)


for s in ("quartz", "benzene", "cscl", "peptide", "nacl"):
    scene(f"{s}-shaded", s, TURN + PS + ["G S", "X"])
    scene(f"{s}-outline", s, TURN + PS + ["G O", "X"])
for dev, line in DEVICES.items():
    scene(f"quartz-shaded-{dev}", "quartz", TURN + [line, "G S", "X", "ROT Y 40", "X"])
    scene(f"benzene-outline-{dev}", "benzene", TURN + [line, "G O", "X", "W A"])
scene("quartz-screen-shaded", "quartz", TURN + ["G S", "X"] + SCREEN)
scene("quartz-screen-outline", "quartz", TURN + ["G O", "X", "W H"] + SCREEN)
scene("benzene-screen-stereo", "benzene", TURN + ["G S", "GEN View 1", "X"] + SCREEN)
scene("quartz-perspective", "quartz", TURN + PS + ["G S", "MGN Modl 1.5", "SET View 1 60", "X"])
scene("nacl-perspective-outline", "nacl", TURN + PS + ["G O", "MGN Modl 1.5", "SET View 1 60", "X"])
scene("quartz-stereo", "quartz", TURN + PS + ["G S", "GEN View 1", "X"])
scene("benzene-stereo-perspective", "benzene", TURN + PS + ["G S", "SET View 1 60", "GEN View 1", "X"])
scene("triphenylene-cups", "triphenylene", TURN + PS + ["G C", "G S", "X", "W B"])
scene("quartz-cups-outline", "quartz", TURN + PS + ["G C", "G O", "X"])
scene("nacl-cups-shaded", "nacl", TURN + PS + ["G C", "G S", "X"])
scene("quartz-wire", "quartz", TURN + PS + ["G M 1", "X"])
scene("nacl-wire-depth", "nacl", TURN + PS + ["G M 2", "X", "G M 3", "X"])
scene("peptide-wire-screen", "peptide", TURN + ["G M 1", "X"] + SCREEN)
for style in ("G G", "G G 0", "G H 0.2", "G A", "G B"):
    tag = style.replace(" ", "").replace(".", "")
    scene(f"cluster-{tag}", "cluster", TURN + PS + [style, "X"])
scene("quartz-grid-screen", "quartz", TURN + ["G G", "X"] + SCREEN)
scene("benzene-taper", "benzene", TURN + PS + ["G S", "S T 0.3", "X"])
scene("cscl-taper-outline", "cscl", TURN + PS + ["G O", "S T 0.3", "X"])
scene("benzene-hatched", "benzene", TURN + PS + ["C T 2", "G S", "X"])
scene("quartz-dotted", "quartz", TURN + PS + ["X Q", "X Q 3", "X B 5 2"])
scene("cluster-dotted-screen", "cluster", TURN + ["X Q 2"] + SCREEN)
scene("triphenylene-labels", "triphenylene", PS + ["X", "W A", "W C"])
scene("quartz-labels-depth", "quartz", PS + ["X", "W H"])
scene("gypsum-labels-turned", "gypsum", TURN + PS + ["G S", "X", "W A", "ROT Y 30", "X", "W #"])
scene("benzene-labels-stereo", "benzene", TURN + PS + ["G S", "GEN View 1", "X", "W A", "X", "W #"])
scene("quartz-polyhedra", "quartz", ["T P Si"] + PS + ["G S", "X"])
scene("gypsum-depth-cue", "gypsum", TURN + PS + ["G S", "M E 2", "X"])
scene("gypsum-light", "gypsum", TURN + PS + ["G S", "S L 30 60 20", "M S 2", "X"])
scene("quartz-additions", "quartz", PS + ["X", "X A 1 1 -1", 'W T 2 3 "Quartz"', "X F 2 2", "X G 6 2", "X R 6 6"])
scene("quartz-colours", "quartz", PS + ["S C 3", "G S", "X", "S C -1", "X"])
scene("quartz-solid", "quartz", TURN + PS + ["G S -1", "X"] + ["G D 1", "X"] + SCREEN)
# The device paths: the printer's HP-GL/2 file, the plot-file forms chosen by the shading
# code, pen groups, erasing, continuing a file, the screen colours set while a file device
# is selected, and device changes (not installed, re-selected, begun again).
EXTENSIONS = {"hpgl": "hgl", "pcl": "pcl", "hpgl2": "hp2", "ps": "ps", "wmf": "wmf"}
for dev, line in DEVICES.items():
    scene(f"quartz-erased-{dev}", "quartz",
          TURN + [line, "G O", "X", "S C 3", "G S", "X", "S C -1", "X", "K X", "G O", "X", "K X 2", "X"])
    scene(f"quartz-continued-{dev}", "quartz",
          TURN + [line, "G O", "X", f'U P 1 "o.{EXTENSIONS[dev]}"', "G S", "X"])
for form in ("10", "21", "1"):
    scene(f"quartz-ps-form-{form}", "quartz", TURN + [f'G D 6 1 {form} "o.ps"', "G S", "X"])
for form in ("10", "20", "30"):
    scene(f"quartz-hpgl2-form-{form}", "quartz", TURN + [f'G D 5 1 {form} "o.hp2"', "G S", "X"])
for form in ("10", "20"):
    scene(f"quartz-hpgl-pens-{form}", "quartz", TURN + [f'G D 3 1 {form} "o.hgl"', "G S", "X"])
scene("quartz-hpgl-pen-groups", "quartz", TURN + ['G D 3 "o.hgl"', "G D 35", "G S", "X"])
scene("quartz-pcl-600", "quartz", TURN + ['G D 4 21 "o.pcl"', "G S", "X"])
scene("quartz-printer", "quartz", TURN + ["G D 8", "G S", "X", "U P 2"])
scene("quartz-screen-colours-ps", "quartz", TURN + PS + ["G P 7 13", "G S", "X"])
scene("quartz-screen-colours", "quartz", TURN + ["G P 7 13", "G S", "X"] + SCREEN)
scene("quartz-device-changes", "quartz",
      TURN + ["G D 9", 'G D 6 "o.ps"', "G O", "X", 'G D 3 "o.hgl"', "G O", "X", "G D 6", "X", 'G D -6 "p.ps"',
              "X", "G D 12", "G D 1", "G S", "X"] + SCREEN)
scene("quartz-device-failures", "quartz",
      TURN + ["G D 8", 'G D 6 "nodir/p.ps"', 'G D 3 "no/x.hgl"', 'G D 6 "o.ps"', "G S", "X"])
scene("nacl-big-shaded", "nacl_big", PS + ["G S", "X"])
scene("nacl-big-turned", "nacl_big", TURN + PS + ["G S", "X"])
scene("protein-shaded", "protein", PS + ["G S", "X"])
scene("protein-outline-screen", "protein", TURN + ["G O", "X"] + SCREEN)


def undated(name, data):
    # PostScript by its first line: the printer copy (.wpr) and a file named without an
    # extension ("gittron") carry the date too.
    if data.startswith(b"%!PS"):
        return re.sub(rb"%%CreationDate:[^\n]*", b"%%CreationDate:", data)
    if name == "gtn99.pro":
        return data.split(b"\n", 1)[1] if b"\n" in data else b""
    return data


def source_of(build):
    """The source tree a build was made from: the program names its system folder there."""
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return None


def run_scene(build, name, threads, keep=None, strokes=None):
    structure, lines = SCENES[name]
    file_name, source, read_line = STRUCTURES[structure]
    folder = tempfile.mkdtemp(prefix="gittron-scene-")
    try:
        shutil.copy(os.path.join(SOURCE, "data", "gtn99.ini"), folder)
        if os.path.isfile(source):
            shutil.copy(source, os.path.join(folder, file_name))
        else:
            with open(os.path.join(folder, file_name), "w") as f:
                f.write(source)
        text = "\n".join([read_line, "Y"] + lines + ["Q"]) + "\n"
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env["GITTRON_THREADS"] = str(threads)
        env.pop("GITTRON_STROKES", None)
        if strokes:
            env["GITTRON_STROKES"] = strokes
        program = os.path.join(os.path.abspath(build), "gittron")
        done = subprocess.run([program, "-u" + folder + "/"], input=text.encode(), cwd=folder, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=1800)
        files = {}
        for entry in sorted(os.listdir(folder)):
            path = os.path.join(folder, entry)
            if os.path.isfile(path) and entry not in (file_name, "gtn99.ini"):
                with open(path, "rb") as f:
                    files[entry] = undated(entry, f.read())
        # The run's times, its temporary folder and the source tree of the build (the system
        # folder is named by path) are the only words that change between runs.
        out = done.stdout.replace(folder.encode(), b"<folder>")
        tree = source_of(build)
        if tree:
            out = out.replace(tree.encode() + b"/", b"<source>/")
        out = re.sub(rb"Complete(:\s+[0-9.]+ sec\.| !!)", b"Complete", out)
        out = re.sub(rb"Stopped :\s+[0-9.]+ sec\.", b"Stopped", out)
        out = re.sub(rb" *\(CPU-time used: *[0-9.]+ sec\)\n", b"", out)
        files["(exit status and standard output)"] = (str(done.returncode) + "\n").encode() + out
        if keep:
            shutil.copytree(folder, os.path.join(keep, name), dirs_exist_ok=True)
        return files
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def compare(label_a, a, label_b, b):
    problems = []
    for entry in sorted(set(a) | set(b)):
        if entry not in a or entry not in b:
            problems.append(f"{entry}: only in {label_a if entry in a else label_b}")
        elif a[entry] != b[entry]:
            first = next((i for i, (x, y) in enumerate(zip(a[entry], b[entry])) if x != y),
                         min(len(a[entry]), len(b[entry])))
            problems.append(f"{entry}: differs from byte {first} ({len(a[entry])} and {len(b[entry])} bytes)")
    return problems


def chosen(args):
    names = list(SCENES)
    if args.scenes:
        wanted = args.scenes.split(",")
        names = [n for n in names if any(w in n for w in wanted)]
    if args.light:
        names = [n for n in names if SCENES[n][0] not in HEAVY]
    return [n for n in names if os.path.exists(STRUCTURES[SCENES[n][0]][1]) or "\n" in STRUCTURES[SCENES[n][0]][1]]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["compare", "threads", "list"])
    parser.add_argument("--base")
    parser.add_argument("--new")
    parser.add_argument("--build")
    parser.add_argument("--threads", default="1,4,8")
    parser.add_argument("--scenes")
    parser.add_argument("--light", action="store_true")
    parser.add_argument("--keep", help="copy each run's user folder here")
    parser.add_argument("--strokes", help="GITTRON_STROKES for the build under test (replay)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="scenes run at once")
    args = parser.parse_args()
    names = chosen(args)
    if args.mode == "list":
        for n in names:
            print(n, SCENES[n])
        return 0
    def one(n):
        if args.mode == "compare":
            a = run_scene(args.base, n, 1, args.keep and os.path.join(args.keep, "base"))
            b = run_scene(args.new, n, 1, args.keep and os.path.join(args.keep, "new"), args.strokes)
            problems = compare("base", a, "new", b)
            size = sum(len(v) for v in a.values())
        else:
            counts = [int(t) for t in args.threads.split(",")]
            a = run_scene(args.build, n, counts[0])
            problems = []
            for t in counts if args.strokes else counts[1:]:
                b = run_scene(args.build, n, t, strokes=args.strokes)
                problems += [f"{t} threads: {p}" for p in compare(f"{counts[0]} threads", a, f"{t} threads", b)]
            size = sum(len(v) for v in a.values())
        digest = hashlib.sha256(b"".join(a[k] for k in sorted(a))).hexdigest()[:12]
        return n, problems, len(a), size, digest

    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for n, problems, count, size, digest in pool.map(one, names):
            status = "same" if not problems else "DIFFERENT"
            print(f"{n:34s} {status:9s} {count:2d} files {size:9d} bytes {digest}", flush=True)
            for p in problems:
                print("    " + p)
            failures += bool(problems)
    print(f"{len(names) - failures} of {len(names)} scenes the same")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
