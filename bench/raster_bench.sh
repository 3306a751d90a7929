#!/bin/sh
# Builds the raster-file benchmark in a Release tree and runs it.
#   bench/raster_bench.sh [build folder]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-raster-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGITTRON_TESTS=OFF -DGITTRON_BENCH=ON >/dev/null
cmake --build "$build" -j3 --target raster_bench >/dev/null
"$build/bench/raster_bench"
