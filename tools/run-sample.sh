#!/usr/bin/env bash
# Installs what is needed, builds GITTRON and runs its main job on a bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/gittron ]; then
  mkdir -p out
  build/gittron -u"$PWD/out/" < data/samples/sample-job.txt
else
  ctest --test-dir build --output-on-failure
fi
