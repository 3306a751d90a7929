#!/usr/bin/env bash
# Builds GITTRON twice (normal, and AddressSanitizer + UBSan) and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
# Layers link downwards only: refuse an include that reaches up or sideways (and check the check).
bash tools/check_layers_test.sh
bash tools/check_layers.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGITTRON_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The libFuzzer targets (clang) run for a fixed time each, then every test of both builds.
if [ -f fuzz/run.sh ]; then bash fuzz/run.sh; fi
xvfb-run -a -s "-screen 0 1600x1200x24" bash tools/run-ctest.sh "$jobs" build build-asan
