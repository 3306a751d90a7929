#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each one for a fixed time
# (FUZZ_SECONDS, 45 by default; the converters of line-based files FUZZ_SECONDS_SHORT, 20 by
# default), seeded with the data-set fixtures of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-45}"
short_seconds="${FUZZ_SECONDS_SHORT:-20}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DGITTRON_FUZZ=ON -DGITTRON_TESTS=OFF \
  -DGITTRON_FLTK=OFF >/dev/null
targets=()
for src in fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build build-fuzz -j3 --target "${targets[@]}"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$t"
  mkdir -p "$corpus"
  case "$t" in
    cif_fuzz) cp tests/structure/fixtures/foreign/cif*/*.cif "$corpus/" 2>/dev/null || true ;;
    pdb_fuzz) cp tests/structure/fixtures/foreign/pdb/*.pdb "$corpus/" 2>/dev/null || true ;;
    shelx_fuzz) cp tests/structure/fixtures/foreign/shelx/* "$corpus/" 2>/dev/null || true ;;
    csd_fuzz) cp tests/structure/fixtures/foreign/layouts/*.csd "$corpus/" 2>/dev/null || true ;;
    icsd_fuzz) cp tests/structure/fixtures/foreign/layouts/*.icsd "$corpus/" 2>/dev/null || true ;;
    stn_fuzz) cp tests/structure/fixtures/foreign/layouts/*.stn "$corpus/" 2>/dev/null || true ;;
    command_line_fuzz) cp data/gtn99.ini "data/\$reset" "$corpus/" 2>/dev/null || true ;;
    raster_own_fuzz) cp tests/devices/fixtures/raster/*.gvr "$corpus/" ;;
    raster_pcx_fuzz) cp tests/devices/fixtures/raster/*.pcx "$corpus/" ;;
    raster_tiff_fuzz) cp tests/devices/fixtures/raster/*.tif "$corpus/" ;;
    hpgl_reader_fuzz) cp tests/devices/fixtures/*.hgl tests/devices/fixtures/*.hp2 tests/devices/fixtures/*.pcl "$corpus/" ;;
    metafile_reader_fuzz) cp tests/devices/fixtures/*.wmf "$corpus/" ;;
    *) cp tests/structure/fixtures/*.dat "$corpus/" 2>/dev/null || true ;;
  esac
  time_limit="$seconds"
  case "$t" in shelx_fuzz|csd_fuzz|icsd_fuzz|stn_fuzz) time_limit="$short_seconds" ;; esac
  echo "== $t for ${time_limit}s"
  "build-fuzz/fuzz/$t" -max_total_time="$time_limit" -max_len=8192 -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 "$corpus" </dev/null
done
