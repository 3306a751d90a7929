#!/usr/bin/env bash
# Builds GITTRON with ThreadSanitizer (folder build-tsan, clang) and draws with eight worker
# threads under it: the 4JSV protein (22,194 atoms) and the NaCl block of 39,304 atoms turned,
# shaded on the PostScript device, then the light scenes of the scene set with 1, 4 and 8
# threads. A data race stops the run with the sanitizer's report and a non-zero status.
# Not run in CI (too slow for its budget): run it by hand after a change to the threads.
# Usage: tools/tsan_run.sh [JOBS]   (JOBS: compile jobs and scenes at once, default 4)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-4}
shared="${GITTRON_SHARED_DATA:-$(pwd)/../shared/data}"
[ -d "$shared" ] || shared=/work/shared/data
export GITTRON_SHARED_DATA="$shared"

CC=clang CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DGITTRON_TSAN=ON -DGITTRON_TESTS=OFF \
  -DGITTRON_SHARED_DATA_DIR="$shared" >/dev/null
cmake --build build-tsan -j "$jobs" --target gittron
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
program=$(pwd)/build-tsan/gittron

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# One picture with eight threads: NAME, structure file name, its source file, read line, view line.
draw() {
  local name=$1 file=$2 source=$3 read_line=$4 view=$5 folder="$work/$1" rc=0
  mkdir -p "$folder"
  cp data/gtn99.ini "$folder/"
  cp "$source" "$folder/$file"
  printf '%s\nY\n%s\nG D 6 "o.ps"\nG S\nX\nQ\n' "$read_line" "$view" >"$folder/input"
  (cd "$folder" && GITTRON_THREADS=8 DISPLAY= "$program" "-u$folder/" <input >output 2>&1) || rc=$?
  if [ "$rc" -ne 0 ] || grep -q "ThreadSanitizer" "$folder/output"; then
    echo "== $name: status $rc"
    cat "$folder/output"
    failed=1
  else
    echo "== $name: clean ($(wc -c <"$folder/o.ps") bytes of PostScript)"
  fi
}

protein="$shared/pdb/4JSV_22194-atoms.pdb"
if [ -f "$protein" ]; then
  draw 4JSV p.pdb "$protein" 'USE XTALDATAF 5 "p.pdb"' ""
else
  echo "== 4JSV: $protein is missing"
  failed=1
fi
printf 'TITL NaCl\nCELL 5.64\nATOM Na1 0 0 0\nATOM Cl1 1/2 1/2 1/2\nSPGR F m -3 m\nBOX 0 16.5 0 16.5 0 16.5\nEND\n' >"$work/nacl.dat"
draw NaCl-39304-turned n.dat "$work/nacl.dat" 'USE INPTF "n.dat"' "ROT Y 25: ROT X 15"

python3 tools/scene_set.py threads --build build-tsan --threads 1,4,8 --light --jobs "$jobs" || failed=1
exit "$failed"
