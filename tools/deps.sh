#!/usr/bin/env bash
# Installs the Debian packages a task needs, only those that are missing.
# Usage: tools/deps.sh GROUP...   (groups below; run as root or with sudo)
set -euo pipefail

declare -A GROUPS_=(
  [build]="cmake g++ make pkg-config libfltk1.3-dev libpng-dev libx11-dev libxi-dev libxtst-dev googletest libgtest-dev libgmock-dev nlohmann-json3-dev libxkbcommon-dev libmpfr-dev"
  [fltk]="cmake g++ make pkg-config libx11-dev libxext-dev libxft-dev libxinerama-dev libxfixes-dev libxcursor-dev libxrender-dev libfontconfig-dev"
  [fltk-wayland]="libwayland-dev wayland-protocols libxkbcommon-dev libpango1.0-dev libcairo2-dev libdbus-1-dev"
  [weston]="weston"
  [fltk-mingw]="cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64"
  [gui]="xvfb xdotool x11-utils x11-xkb-utils imagemagick python3"
  [package]="dpkg-dev file appstream desktop-file-utils lintian man-db"
  [bench]="libbenchmark-dev libvips-dev libopencv-dev libstb-dev python3-pil python3-numpy python3-dev"
  [fuzz]="clang-14 libclang-rt-14-dev"
  [corpus]="imagemagick python3-pil"
  [pictures]="imagemagick fonts-dejavu-core python3"
  [win]="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 nsis"
)

want=()
for group in "$@"; do
  [[ -n "${GROUPS_[$group]+x}" ]] || { echo "deps.sh: unknown group '$group'" >&2; exit 2; }
  for pkg in ${GROUPS_[$group]}; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || want+=("$pkg")
  done
done
[[ ${#want[@]} -eq 0 ]] && exit 0

echo "Installing: ${want[*]}"
sudo_=""
[[ $(id -u) -eq 0 ]] || sudo_="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo_ apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo_ apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${want[@]}"
