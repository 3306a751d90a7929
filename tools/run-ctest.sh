#!/usr/bin/env bash
# Runs ctest in each build folder given: first every test that needs no real window, JOBS
# at a time; then the real-window tests one at a time (side by side they time out on a busy
# machine), each on a fresh X server of its own (a private Xvfb) found in
# GITTRON_TEST_DISPLAY (the program itself runs headless). Without Xvfb they share the
# display of DISPLAY. A real-window test that loses its window once gets a second try.
# In a sanitizer build (GITTRON_SANITIZE) the picture tests (label "pictures", real-window ones
# too) are left out: the normal build checks the pictures, the sanitizer build the code under them.
# Usage: tools/run-ctest.sh JOBS BUILD-FOLDER...
set -euo pipefail
jobs=$1; shift
shared_display="${DISPLAY:-}"
unset DISPLAY
real_window='Fltk|Xvfb|RealWindow'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
have_xvfb=0
command -v Xvfb >/dev/null && have_xvfb=1

# One real-window test (build folder, test number) on a fresh private Xvfb, so that no test
# sees what an earlier one left on its screen; without Xvfb on the shared display.
run_one() {
  local dir=$1 number=$2 display=$shared_display server="" rc=0 log="$work/$(basename "$1").$2"
  if [ "$have_xvfb" = 1 ]; then
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$log.display" >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 100); do
      grep -q . "$log.display" 2>/dev/null && break
      sleep 0.1
    done
    local got
    got=$(head -n 1 "$log.display" 2>/dev/null || true)
    [ -n "$got" ] && display=":$got"
    # On a loaded machine a new server may take a moment to accept clients.
    for _ in $(seq 50); do
      xdpyinfo -display "$display" >/dev/null 2>&1 && break
      sleep 0.2
    done
  fi
  GITTRON_TEST_DISPLAY="$display" ctest --test-dir "$dir" --output-on-failure --timeout 300 \
    -I "$number,$number" >"$log.log" 2>&1 || rc=$?
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  return "$rc"
}

# Real-window tests of one build folder, one at a time. A test that loses its window gets a
# second try afterwards.
run_real_window() {
  local dir=$1 number status=0 width=1
  local -a numbers again=()
  mapfile -t numbers < <(ctest --test-dir "$dir" -N -R "$real_window" "${labels[@]}" | sed -n 's/^ *Test *#\([0-9]*\):.*/\1/p')
  [ "${#numbers[@]}" -gt 0 ] || return 0
  local -A number_of=()
  finish_one() {
    local pid="" rc=0
    wait -n -p pid "${!number_of[@]}" || rc=$?
    cat "$work/$(basename "$dir").${number_of[$pid]}.log"
    [ "$rc" -eq 0 ] || again+=("${number_of[$pid]}")
    unset "number_of[$pid]"
  }
  echo "== ${#numbers[@]} real-window tests of $dir, $width at a time"
  for number in "${numbers[@]}"; do
    while [ "${#number_of[@]}" -ge "$width" ]; do finish_one; done
    run_one "$dir" "$number" &
    number_of[$!]=$number
  done
  while [ "${#number_of[@]}" -gt 0 ]; do finish_one; done
  for number in "${again[@]}"; do
    echo "== second try of real-window test $number"
    run_one "$dir" "$number" || status=1
    cat "$work/$(basename "$dir").$number.log"
  done
  return "$status"
}

failed=0
for dir in "$@"; do
  echo "== $dir"
  labels=()
  if grep -q '^GITTRON_SANITIZE:BOOL=ON' "$dir/CMakeCache.txt" 2>/dev/null; then labels=(-LE '^pictures$'); fi
  GITTRON_TEST_DISPLAY="" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 900 \
    -E "$real_window" "${labels[@]}" || failed=1
  run_real_window "$dir" || failed=1
done
exit "$failed"
