#!/usr/bin/env bash
# Builds FLTK 1.4 from a source archive and installs it into a prefix, for the
# tester's FLTK 1.4 builds on Linux and its mingw-w64 cross build.
#
# Usage: tools/build-fltk.sh linux|wayland|mingw PREFIX
#   linux    static libraries for this machine, X11 only (no Wayland),
#            position-independent, so that they can go into shared libraries
#            (the tester's build makes no shared pixops with a static FLTK);
#   wayland  the same with FLTK's default Wayland backend beside X11, as
#            desktops' FLTK 1.4 builds are (the tester must run on X11 there);
#   mingw    static libraries for 64-bit Windows (cmake/mingw-w64.cmake).
# Both are Release builds of the libraries alone: no fluid, no fltk-options,
# no OpenGL library, no tests, examples or documentation; the image libraries
# are FLTK's bundled ones (their symbols carry an fltk_ prefix).
#
# FLTK_ARCHIVE names the .tar.gz to build (default: fltk-1.4.5.tar.gz in
# ../shared/third_party/ beside the checkout, else in
# /work/shared/third_party/). JOBS sets the build's parallelism (default: all
# cores). Installs what the build needs with tools/deps.sh.
#
# Cached: when PREFIX already holds an install made from an archive with the
# same checksum for the same target, nothing is done. Afterwards the tester is
# configured with -DFLTK_DIR=PREFIX/share/fltk (mingw: PREFIX/CMake). FLTK's
# licence is installed as PREFIX/share/doc/fltk/COPYING.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

usage() { echo "usage: tools/build-fltk.sh linux|wayland|mingw PREFIX" >&2; exit 2; }
[[ $# -eq 2 ]] || usage
target=$1
case $target in linux|wayland|mingw) ;; *) usage ;; esac
mkdir -p "$2"
prefix=$(cd "$2" && pwd)

default_archive() {
  local name=fltk-1.4.5.tar.gz candidate
  for candidate in "$repo/../shared/third_party/$name" "/work/shared/third_party/$name"; do
    [[ -f $candidate ]] && { echo "$candidate"; return; }
  done
  echo "/work/shared/third_party/$name"
}
archive=${FLTK_ARCHIVE:-$(default_archive)}
[[ -f $archive ]] || { echo "build-fltk.sh: no FLTK archive at $archive (set FLTK_ARCHIVE)" >&2; exit 1; }

# The stamp records the archive's checksum, the target and the options below
# (bump the last field when they change).
stamp="$prefix/.tastomat-fltk-stamp"
want="$(sha256sum "$archive" | cut -d' ' -f1) $target options-2"
if [[ -f $stamp && "$(cat "$stamp")" == "$want" ]]; then
  echo "build-fltk.sh: $prefix already holds FLTK from $(basename "$archive") ($target)"
  exit 0
fi

case $target in
  linux) "$repo/tools/deps.sh" fltk ;;
  wayland) "$repo/tools/deps.sh" fltk fltk-wayland ;;
  mingw) "$repo/tools/deps.sh" fltk-mingw ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xzf "$archive" -C "$work"
src=$(find "$work" -mindepth 2 -maxdepth 2 -name CMakeLists.txt -printf '%h\n' | head -n 1)
[[ -n $src ]] || { echo "build-fltk.sh: $archive holds no CMake project" >&2; exit 1; }

options=(
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix"
  -DFLTK_BUILD_{SHARED_LIBS,FLUID,FLTK_OPTIONS,GL,FORMS,TEST,EXAMPLES,HTML_DOCS,PDF_DOCS}=OFF
  -DFLTK_USE_SYSTEM_{LIBJPEG,LIBPNG,ZLIB}=OFF
)
case $target in
  linux)
    options+=(-DFLTK_BACKEND_X11=ON -DFLTK_BACKEND_WAYLAND=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON) ;;
  wayland)
    # Debian 12's libdecor is older than FLTK wants: FLTK's own copy, without
    # its GTK plugin.
    options+=(-DFLTK_BACKEND_X11=ON -DFLTK_BACKEND_WAYLAND=ON -DFLTK_USE_SYSTEM_LIBDECOR=OFF
              -DFLTK_USE_LIBDECOR_GTK=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON) ;;
  mingw)
    options+=(-DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake") ;;
esac

rm -f "$stamp"
cmake -S "$src" -B "$work/build" "${options[@]}" >"$work/configure.log" \
  || { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" -j "${JOBS:-$(nproc)}" >"$work/build.log" \
  || { tail -n 50 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >/dev/null
# FLTK's licence, for the programs that link it statically.
install -D -m 644 "$src/COPYING" "$prefix/share/doc/fltk/COPYING"
echo "$want" >"$stamp"
echo "build-fltk.sh: FLTK from $(basename "$archive") ($target) installed in $prefix"
