#!/usr/bin/env bash
# Builds GITTRON twice (normal, and AddressSanitizer + UBSan) and runs every test in both.
# The sanitizer build is compiled by clang with the libFuzzer instrumentation as well, so it
# also builds the fuzz targets (one build less). GITTRON_DEBUG_INFO=OFF (set by .ci/run)
# leaves out debug information that CI never reads. Each step reports its time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
debug_info="${GITTRON_DEBUG_INFO:-ON}"
start=$SECONDS
step_start=$SECONDS
step() {  # prints the time of the step that ended, then names the next one
  echo "== [$((SECONDS - step_start))s, $((SECONDS - start))s in all] $1"
  step_start=$SECONDS
}

step "tools"
bash tools/deps.sh
# Layers link downwards only: refuse an include that reaches up or sideways (and check the check).
step "layer check"
bash tools/check_layers_test.sh
bash tools/check_layers.sh

step "normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGITTRON_DEBUG_INFO="$debug_info" >/dev/null
cmake --build build -j "$jobs"

step "sanitizer build"
# A sanitizer build folder made by another compiler is made afresh with clang.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang' build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGITTRON_SANITIZE=ON -DGITTRON_FUZZ=ON \
  -DGITTRON_DEBUG_INFO="$debug_info" >/dev/null
cmake --build build-asan -j "$jobs"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
step "fuzzing"
FUZZ_BUILD=build-asan FUZZ_JOBS="$jobs" bash fuzz/run.sh
step "tests"
bash tools/run-ctest.sh "$jobs" build build-asan
step "done"
