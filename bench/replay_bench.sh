#!/usr/bin/env bash
# Replay benchmark: replays a command file of 100,000 comment and marker lines headless
# and prints lines per second, and the time from start to the first prompt.
#   bash bench/replay_bench.sh [build folder]   (default: build)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
build="$(cd "$build" && pwd)"
program="$build/gittron"
[ -x "$program" ] || { echo "no program at $program (build the gittron target first)" >&2; exit 1; }
lines=${LINES_TO_REPLAY:-100000}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here/data/gtn99.ini" "$work/"
{
  for ((i = 1; i <= lines; i += 2)); do
    echo "# comment line $i of the replay benchmark"
    echo "Y M $i"
  done
  echo "Y R"
} > "$work/bench.gtm"

now() { date +%s.%N; }
run() { (cd "$work" && env -u DISPLAY "$program" "-u$work/" > "$work/out.txt" 2>&1); }

# Start-up to the first prompt: a run that quits at once.
t0=$(now); printf 'Q\n' | run; t1=$(now)
startup=$(echo "$t1 - $t0" | bc -l)

t0=$(now); printf 'U C\nbench.gtm\nQ\n' | run; t1=$(now)
total=$(echo "$t1 - $t0" | bc -l)
replay=$(echo "$total - $startup" | bc -l)
grep -q "Complete" "$work/out.txt" || { echo "replay did not complete" >&2; tail "$work/out.txt" >&2; exit 1; }
printf 'start-up to prompt and quit: %.3f s\n' "$startup"
printf 'replay of %d lines: %.3f s, %.0f lines/s\n' "$lines" "$replay" "$(echo "$lines / $replay" | bc -l)"
