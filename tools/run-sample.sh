#!/usr/bin/env bash
# Installs what is needed, builds GITTRON and runs its main job on a bundled sample: a batch
# run (no display needed) in the folder out/ that reads the rock-salt data set, turns it and
# draws a shaded picture into the PostScript file out/nacl.ps.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
mkdir -p out
cp data/gtn99.ini data/samples/nacl.dat out/
rm -f out/nacl.ps
(cd out && ../build/gittron -u"$PWD/" < ../data/samples/sample-job.txt)
echo "Picture: out/nacl.ps   Log: out/gtn99.pro"
if command -v gs >/dev/null; then
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r60 -sOutputFile=out/nacl.png out/nacl.ps && echo "Rendered: out/nacl.png"
fi
