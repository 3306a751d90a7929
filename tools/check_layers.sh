#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer or of a sibling layer.
# Layers, lowest first (a folder may include its own headers and those of lower layers):
#   platform -> common -> shell -> structure, devices -> render, analysis, panel, manual -> app
# Test folders follow the folder they test (tests/shell like shell/); tests/app and
# tests/e2e are whole-program tests; tests/support and tests/e2e/support (which starts the
# built program in a separate process) are shared by all.
# Usage: tools/check_layers.sh [source-root]   (default: the tree this script is in)
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"

declare -A rank=([platform]=0 [common]=1 [shell]=2 [structure]=3 [devices]=3
                 [render]=4 [analysis]=4 [panel]=4 [manual]=4 [app]=5 [e2e]=5)
bad=0
check_folder() {  # folder on disk, layer it belongs to
  local dir=$1 layer=$2 file line text target
  [ -d "$dir" ] || return 0
  while IFS=: read -r file line text; do
    target=${text#*\"}
    target=${target%%\"*}
    case "$target" in tests/support/* | tests/e2e/support/* | e2e/support/*) continue ;; esac
    local top=${target%%/*}
    # "tests/<folder>/..." helpers of another test folder count as that folder.
    if [ "$top" = tests ]; then
      top=${target#tests/}
      top=${top%%/*}
    fi
    [ "$top" = "$target" ] && continue          # no folder: a header beside the file
    [ -n "${rank[$top]+x}" ] || continue        # not a layer folder (gtest, support/...)
    [ "$top" = "$layer" ] && continue
    [ "$layer" = e2e ] && [ "$top" = app ] && continue
    if [ "${rank[$top]}" -ge "${rank[$layer]}" ]; then
      echo "$file:$line: $layer includes $target (layer $top is not below $layer)"
      bad=1
    fi
  done < <(grep -rnE --include='*.cpp' --include='*.hpp' --include='*.inc' --include='*.h' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" || true)
}
for layer in "${!rank[@]}"; do
  [ "$layer" = e2e ] || check_folder "$layer" "$layer"
  check_folder "tests/$layer" "$layer"
done
if [ "$bad" -ne 0 ]; then
  echo "Layer check failed: move the code down, or call the higher routine through a hook (shell/hooks.hpp)." >&2
  exit 1
fi
echo "Layer check: no include reaches a higher or sibling layer."
