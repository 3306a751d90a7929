#!/usr/bin/env bash
# Builds the libFuzzer targets (every fuzz/*_fuzz.cpp) and runs each one, seeded with the
# fixtures of the tests. The run shares one time budget: FUZZ_BUDGET seconds of fuzzing in
# all (240 by default), split evenly over the targets but at least FUZZ_MIN_SECONDS (20) each,
# FUZZ_JOBS targets at a time (3 by default; tools/test.sh gives the number of cores).
# FUZZ_SECONDS, when set, is the time of each target instead.
# FUZZ_BUILD names a clang build folder configured with GITTRON_FUZZ=ON to build them in (the
# sanitizer build of tools/test.sh); without it build-fuzz is configured here.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="${FUZZ_BUILD:-build-fuzz}"
if [ -z "${FUZZ_BUILD:-}" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DGITTRON_FUZZ=ON -DGITTRON_TESTS=OFF \
    -DGITTRON_FLTK=OFF >/dev/null
fi
targets=()
for src in fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
jobs="${FUZZ_JOBS:-3}"
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

budget="${FUZZ_BUDGET:-240}"
seconds="${FUZZ_SECONDS:-$(( budget / ${#targets[@]} ))}"
[ "$seconds" -ge "${FUZZ_MIN_SECONDS:-20}" ] || seconds="${FUZZ_MIN_SECONDS:-20}"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
unset DISPLAY  # the targets run headless
# One thread: a run is then the same each time, and the coverage counters, which every thread
# of an instrumented build updates in one table, are not fought over by several cores (a
# bond search in slabs ran three times slower on four threads than on one).
export GITTRON_THREADS=1

run_target() {
  local t=$1 corpus="$build/corpus/$1"
  mkdir -p "$corpus"
  case "$t" in
    cif_fuzz) cp tests/structure/fixtures/foreign/cif*/*.cif "$corpus/" 2>/dev/null || true ;;
    pdb_fuzz) cp tests/structure/fixtures/foreign/pdb/*.pdb "$corpus/" 2>/dev/null || true ;;
    shelx_fuzz) cp tests/structure/fixtures/foreign/shelx/* "$corpus/" 2>/dev/null || true ;;
    csd_fuzz) cp tests/structure/fixtures/foreign/layouts/*.csd "$corpus/" 2>/dev/null || true ;;
    icsd_fuzz) cp tests/structure/fixtures/foreign/layouts/*.icsd "$corpus/" 2>/dev/null || true ;;
    stn_fuzz) cp tests/structure/fixtures/foreign/layouts/*.stn "$corpus/" 2>/dev/null || true ;;
    command_line_fuzz) cp data/gtn99.ini "data/\$reset" fuzz/seeds/command_line/* "$corpus/" 2>/dev/null || true ;;
    raster_own_fuzz) cp tests/devices/fixtures/raster/*.gvr "$corpus/" ;;
    raster_pcx_fuzz) cp tests/devices/fixtures/raster/*.pcx "$corpus/" ;;
    raster_tiff_fuzz) cp tests/devices/fixtures/raster/*.tif "$corpus/" ;;
    hpgl_reader_fuzz) cp tests/devices/fixtures/*.hgl tests/devices/fixtures/*.hp2 tests/devices/fixtures/*.pcl "$corpus/" ;;
    metafile_reader_fuzz) cp tests/devices/fixtures/*.wmf "$corpus/" ;;
    panel_menu_fuzz) cp data/gtn99.mn0 "data/\$fonts" "data/\$devini" "$corpus/" ;;
    card_reader_fuzz) cp tests/structure/fixtures/*.dat fuzz/seeds/card_reader/* "$corpus/" 2>/dev/null || true ;;
    *) cp tests/structure/fixtures/*.dat "$corpus/" 2>/dev/null || true ;;
  esac
  # A target with a dictionary (fuzz/<name>.dict) gets it.
  local dict=()
  [ -f "fuzz/${t%_fuzz}.dict" ] && dict=(-dict="$root/fuzz/${t%_fuzz}.dict")
  # Each target runs in a scratch folder of its own: a fuzzed command may name a file
  # relative to the working folder, and such files must not land in the source tree.
  # A failing input is written beside the target's log. A unit may take up to a minute: the
  # instrumented build packs and searches bonds some forty times slower than a plain one.
  local dir; dir=$(cd "$build/fuzz" && pwd)
  local scratch="$dir/scratch-$t"
  rm -rf "$scratch" && mkdir -p "$scratch"
  (cd "$scratch" && "$dir/$t" -max_total_time="$seconds" -max_len=8192 -timeout=60 -rss_limit_mb=4096 \
    "${dict[@]}" -artifact_prefix="$dir/" -print_final_stats=1 "$dir/../corpus/$t" </dev/null \
    >"$dir/$t.log" 2>&1)
}

echo "== fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
declare -A pid_of=()
failed=()
wait_one() {  # waits for the next target to finish and reports it
  local done_pid="" rc=0 t
  wait -n -p done_pid "${pid_of[@]}" || rc=$?
  for t in "${!pid_of[@]}"; do
    [ "${pid_of[$t]}" = "$done_pid" ] || continue
    unset "pid_of[$t]"
    if [ "$rc" -eq 0 ]; then
      echo "   $t: $(grep -o '^Done [0-9]* runs in [0-9]* second' "$build/fuzz/$t.log" || echo done)"
    else
      failed+=("$t")
      echo "   $t: FAILED (exit status $rc)"
      cat "$build/fuzz/$t.log"
    fi
  done
}
for t in "${targets[@]}"; do
  while [ "${#pid_of[@]}" -ge "$jobs" ]; do wait_one; done
  run_target "$t" &
  pid_of[$t]=$!
done
while [ "${#pid_of[@]}" -gt 0 ]; do wait_one; done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz targets failed: ${failed[*]}"
  exit 1
fi
