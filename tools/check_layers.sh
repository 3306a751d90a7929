#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer or of a sibling layer.
# Layers, lowest first (a folder may include its own headers and those of lower layers):
#   platform -> common -> shell -> structure, devices -> render, analysis, panel -> app
# The manual printer (manual/, with its main program app/folian.cpp) shares no code with
# the main program: manual/ includes only manual/, folian.cpp only manual/, and no other
# folder includes manual/.
# Test folders follow the folder they test (tests/shell like shell/); tests/app and
# tests/e2e are whole-program tests; tests/support and tests/e2e/support (which starts the
# built program in a separate process) are shared by all.
# Every include, quoted or in angle brackets, is resolved to the file the compiler would
# open (beside the including file first for quotes, then the source root, then tests/), so
# "../render/x.hpp" and "render/../panel/x.hpp" count as the folder they reach.
# Usage: tools/check_layers.sh [source-root]   (default: the tree this script is in)
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"

declare -A rank=([platform]=0 [common]=1 [shell]=2 [structure]=3 [devices]=3
                 [render]=4 [analysis]=4 [panel]=4 [manual]=4 [app]=5 [e2e]=5)
bad=0

# Normalises a relative path without touching the disk ("a/./b/../c" -> "a/c"); a path
# that climbs above the root keeps its leading "../". Sets $normal (no subshell: the check
# resolves thousands of includes).
normalise() {
  local IFS=/ part
  local -a out=()
  for part in $1; do
    case "$part" in
      "" | .) ;;
      ..) if [ ${#out[@]} -gt 0 ] && [ "${out[-1]}" != .. ]; then unset 'out[-1]'; else out+=(..); fi ;;
      *) out+=("$part") ;;
    esac
  done
  normal="${out[*]}"
}

# Sets $resolved: the path (relative to the root, normalised) that an include of FILE names.
resolve() {
  local file=$1 target=$2 quoted=$3
  if [ "$quoted" = 1 ]; then
    normalise "${file%/*}/$target"
    # "./x" and "../x" are always beside the including file; a plain name is when it exists.
    case "$target" in ./* | ../*) resolved=$normal; return ;; esac
    [ -e "$normal" ] && { resolved=$normal; return; }
  fi
  normalise "$target"
  if [ ! -e "$normal" ] && [ -e "tests/$target" ]; then normalise "tests/$target"; fi
  resolved=$normal
}

# Sets $top: the layer a resolved path belongs to, or nothing (a system header, support code).
layer_of() {
  local path=$1
  top=""
  case "$path" in tests/support/* | tests/e2e/support/* | ../* | /*) return ;; esac
  top=${path%%/*}
  if [ "$top" = tests ]; then
    path=${path#tests/}
    top=${path%%/*}
  fi
  if [ "$top" = "$path" ] || [ -z "${rank[$top]+x}" ]; then top=""; fi  # top of the tree, or no layer
}

refuse() {  # file, line, layer, target text, reason
  echo "$1:$2: $3 includes $4 ($5)"
  bad=1
}

check_folder() {  # folder on disk, layer it belongs to
  local dir=$1 layer=$2 file line text target quoted
  [ -d "$dir" ] || return 0
  while IFS=: read -r file line text; do
    if [[ "$text" =~ include[[:space:]]*\"([^\"]*)\" ]]; then
      target=${BASH_REMATCH[1]}; quoted=1
    elif [[ "$text" =~ include[[:space:]]*\<([^\>]*)\> ]]; then
      target=${BASH_REMATCH[1]}; quoted=0
    else
      continue
    fi
    resolve "$file" "$target" "$quoted"
    layer_of "$resolved"
    [ -n "$top" ] || continue
    local folian=0
    [ "$file" = app/folian.cpp ] && folian=1
    if [ "$layer" = manual ] || [ "$folian" = 1 ]; then
      [ "$top" = manual ] || refuse "$file" "$line" "$layer" "$target" "the manual printer shares no code with the program"
      continue
    fi
    if [ "$top" = manual ]; then
      refuse "$file" "$line" "$layer" "$target" "only the manual printer uses manual/"
      continue
    fi
    [ "$top" = "$layer" ] && continue
    [ "$layer" = e2e ] && [ "$top" = app ] && continue
    if [ "${rank[$top]}" -ge "${rank[$layer]}" ]; then
      refuse "$file" "$line" "$layer" "$target" "layer $top is not below $layer"
    fi
  done < <(grep -rnE --include='*.cpp' --include='*.hpp' --include='*.inc' --include='*.h' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$dir" || true)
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
