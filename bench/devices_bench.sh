#!/bin/sh
# Builds the device benchmark in a Release tree and runs it.
#   bench/devices_bench.sh [build folder]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-dev-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGITTRON_TESTS=OFF -DGITTRON_BENCH=ON >/dev/null
cmake --build "$build" -j3 --target devices_bench >/dev/null
"$build/bench/devices_bench"
