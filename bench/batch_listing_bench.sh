#!/usr/bin/env bash
# CPU time of a headless batch run whose text area fills again and again: reading the
# 10-model NMR PDB file prints some 8,400 close-contact lines. Without a display no pause
# waits, so the time is that of the read itself.
#   bash bench/batch_listing_bench.sh [build folder] [runs]   (default: build, 3)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
runs=${2:-3}
program="$build/gittron"
pdb="${GITTRON_SHARED_DATA:-$here/../shared/data}/pdb/1d3z_NMR-10-models.pdb"
[ -x "$program" ] || { echo "no program at $program (build the gittron target first)" >&2; exit 1; }
[ -f "$pdb" ] || { echo "missing: $pdb (set GITTRON_SHARED_DATA)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here/data/gtn99.ini" "$work/"
cp "$pdb" "$work/nmr.pdb"
printf 'U X 5 "nmr.pdb"\nQ\n' > "$work/input.txt"

best=""
for ((k = 0; k < runs; ++k)); do
  # user + system CPU seconds of the child, from bash's times builtin around one run
  cpu=$( (cd "$work" && env -u DISPLAY "$program" "-u$work/" < input.txt > out.txt 2>&1; times) | tail -1 |
        awk '{ split($1, u, /[ms]/); split($2, s, /[ms]/); print u[1] * 60 + u[2] + s[1] * 60 + s[2] }')
  if [ -z "$best" ] || [ "$(echo "$cpu < $best" | bc -l)" = 1 ]; then best=$cpu; fi
done
lines=$(grep -c "A apart" "$work/out.txt" || true)
printf 'NMR batch read: %s close-contact lines, best CPU %.2f s of %d runs\n' "$lines" "$best" "$runs"
