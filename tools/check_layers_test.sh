#!/usr/bin/env bash
# Checks tools/check_layers.sh on a small tree of its own: a tree that keeps the layers
# passes; each planted include that reaches up or sideways makes it fail and is named.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() { mkdir -p "$(dirname "$tree/$1")"; printf '%s\n' "$2" > "$tree/$1"; }
put platform/window.hpp '#include <cstdint>'
put common/blocks.hpp '#include "platform/window.hpp"'
put shell/messages.cpp '#include "shell/messages.hpp"
#include "common/blocks.hpp"'
put shell/hooks.hpp '#pragma once'
put devices/text_area.cpp '#include "shell/hooks.hpp"'
put structure/cards.cpp '  #  include "shell/messages.hpp"'
put render/ball/ball.cpp '#include "devices/text_area.hpp"
#include "structure/cards.hpp"'
put app/commands/reader.cpp '#include "render/ball/ball.hpp"
#include "analysis/changer.hpp"'
put tests/structure/cards_test.cpp '#include "tests/shell/fixture.hpp"
#include "tests/support/test_main.hpp"
#include "tests/e2e/support/gittron_run.hpp"
#include <gtest/gtest.h>'
put tests/e2e/run_test.cpp '#include "app/commands/reader.hpp"
#include "support/gittron_run.hpp"'
put tests/devices/device_fixture.hpp '#include "devices/text_area.hpp"'
put tests/render/ball_test.cpp '#include "../devices/device_fixture.hpp"
#include <render/ball/ball.hpp>
#include <vector>'
put manual/folian.hpp '#include "manual/record_file.hpp"
#include <string>'
put app/folian.cpp '#include "manual/folian.hpp"'

failures=0
expect_pass() {
  if ! out=$(bash "$here/check_layers.sh" "$tree" 2>&1); then
    echo "FAIL: a tree that keeps the layers was refused:"; echo "$out"; failures=$((failures + 1))
  fi
}
# plant FILE LINE EXPECTED: adds the include line, expects a failure naming FILE, then removes it.
plant() {
  local file=$1 line=$2 saved=""
  [ -f "$tree/$file" ] && saved=$(cat "$tree/$file")
  mkdir -p "$(dirname "$tree/$file")"
  printf '%s\n' "$line" >> "$tree/$file"
  if out=$(bash "$here/check_layers.sh" "$tree" 2>&1); then
    echo "FAIL: '$line' in $file was not refused"; failures=$((failures + 1))
  elif ! grep -q "^$file:" <<< "$out"; then
    echo "FAIL: '$line' in $file refused without naming the file:"; echo "$out"; failures=$((failures + 1))
  fi
  if [ -n "$saved" ]; then printf '%s\n' "$saved" > "$tree/$file"; else rm "$tree/$file"; fi
}

expect_pass
plant shell/messages.cpp '#include "devices/text_area.hpp"'          # upwards
plant shell/messages.cpp '#include "app/commands/reader.hpp"'        # far upwards
plant common/blocks.hpp '#include "shell/hooks.hpp"'
plant platform/window.hpp '#include "common/blocks.hpp"'
plant structure/cards.cpp '#include "devices/text_area.hpp"'         # sideways
plant devices/device_layer.cpp '#include "render/depth_cue.hpp"'     # a new file
plant render/ball/ball.cpp '#include "analysis/changer.hpp"'              # sideways, one layer up
plant structure/cards.cpp '#   include   "analysis/zpar.hpp"'        # spacing
plant tests/shell/messages_test.cpp '#include "devices/text_area.hpp"'
plant tests/structure/cards_test.cpp '#include "tests/render/ball_model.hpp"'
plant devices/device_layer.cpp '#include "../render/ball/ball.hpp"'          # climbing out of the folder
plant shell/messages.cpp '#include <render/ball/ball.hpp>'                   # angle brackets
plant structure/cards.cpp '#include "render/../panel/rotation.hpp"'     # a folder passed through
plant tests/shell/messages_test.cpp '#include "../render/ball_test.hpp"'
plant manual/folian.hpp '#include "common/blocks.hpp"'                  # the manual printer is apart
plant app/folian.cpp '#include "shell/messages.hpp"'
plant render/ball/ball.cpp '#include "manual/folian.hpp"'
plant app/commands/reader.cpp '#include "manual/folian.hpp"'
expect_pass

if [ "$failures" -ne 0 ]; then
  echo "check_layers_test: $failures failure(s)"
  exit 1
fi
echo "check_layers_test: the layer check keeps a clean tree and refuses every planted include."
