#!/usr/bin/env bash
# Runs ctest in each build folder given. Tests that need a real window find the display in
# GITTRON_TEST_DISPLAY (the program itself runs headless); they share one X server, where
# focus follows the pointer, so they run one at a time after the rest.
set -euo pipefail
jobs=$1; shift
export GITTRON_TEST_DISPLAY="${DISPLAY:-}"
unset DISPLAY
real_window='Fltk|Xvfb|RealWindow'
for dir in "$@"; do
  echo "== $dir"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 900 -E "$real_window"
  # A real-window test that loses its window to the shared X server once gets a second try.
  ctest --test-dir "$dir" --output-on-failure --timeout 300 --repeat until-pass:2 -R "$real_window"
done
