#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test GITTRON.
set -euo pipefail
PACKAGES=(
  build-essential cmake g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libfltk1.3-dev libxtst-dev libx11-dev python3-freetype python3-numpy xfonts-base
  xvfb xauth x11-apps x11-utils xdotool
  imagemagick ghostscript libtiff-tools netpbm hp2xx libwmf-bin
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
