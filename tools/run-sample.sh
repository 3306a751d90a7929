#!/usr/bin/env bash
# Installs what is needed, builds GITTRON and runs its main job on a bundled sample:
# it reads the rock-salt data set in a batch run (no display needed) in the folder out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
mkdir -p out
cp data/gtn99.ini data/samples/nacl.dat out/
build/gittron -u"$PWD/out/" < data/samples/sample-job.txt
echo "Log file: out/gtn99.pro"
