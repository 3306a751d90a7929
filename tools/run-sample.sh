#!/usr/bin/env bash
# Installs what is needed, builds GITTRON and runs its main job on a bundled sample: a batch
# run (no display needed) in the folder out/ that reads alpha-quartz from a CIF file (see
# data/samples/ATTRIBUTION.md), turns it and draws one cell as a shaded ball-and-stick
# picture into the PostScript file out/quartz.ps (and out/quartz.png when Ghostscript is
# installed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
mkdir -p out
cp -f data/gtn99.ini data/samples/SiO2-Quartz-alpha.cif out/
rm -f out/quartz.ps out/quartz.png
(cd out && ../build/gittron -u"$PWD/" < ../data/samples/sample-job.txt)
[ -s out/quartz.ps ] || { echo "No picture was drawn: see out/gtn99.pro" >&2; exit 1; }
echo "Picture: out/quartz.ps   Log: out/gtn99.pro"
if command -v gs >/dev/null; then
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r60 -sOutputFile=out/quartz.png out/quartz.ps && echo "Rendered: out/quartz.png"
fi
