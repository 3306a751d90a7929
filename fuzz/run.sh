#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each one for a fixed time
# (FUZZ_SECONDS, 60 by default), seeded with the data-set fixtures of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-45}"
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
    command_line_fuzz) cp data/gtn99.ini "data/\$reset" "$corpus/" 2>/dev/null || true ;;
    *) cp tests/structure/fixtures/*.dat "$corpus/" 2>/dev/null || true ;;
  esac
  echo "== $t for ${seconds}s"
  "build-fuzz/fuzz/$t" -max_total_time="$seconds" -max_len=8192 -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 "$corpus" </dev/null
done
