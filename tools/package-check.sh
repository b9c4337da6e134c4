#!/usr/bin/env bash
# Builds the Debian packages (tastomat, libpixops0, libpixops-dev) and checks
# them as a user would meet them:
#  - lintian passes them with no error or warning;
#  - the build installed to a scratch prefix (cmake --install --prefix) builds
#    and runs the example program with find_package(pixops) and with
#    pkg-config, taking pixops from that prefix: both files are relocatable;
#  - apt installs the three packages; the desktop files, icons and man page
#    are valid, /usr/bin/tastomat opens its window on a private display, and
#    the example builds both ways against the installed pixops.
# The packages are removed again afterwards unless they were installed before.
# BUILD_DIR picks the build folder (default build-deb; an existing test build
# is reused, only its install prefix is set to /usr).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh build gui package
build=${BUILD_DIR:-build-deb}
args=(-DCMAKE_INSTALL_PREFIX=/usr)
[[ -f "$build/CMakeCache.txt" ]] || args+=(-DTASTOMAT_TESTS=OFF)
BUILD_DIR=$build tools/build.sh "${args[@]}" >/dev/null

fail() { echo "package-check: $*" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
changelog_version=$(dpkg-parsechangelog -l cmake/debian/changelog -S Version)
[[ $changelog_version == "$version" ]] ||
  fail "cmake/debian/changelog's newest entry is $changelog_version, the project is $version"

packages=(tastomat libpixops0 libpixops-dev)
debs=()
for package in "${packages[@]}"; do debs+=("$build/${package}_${version}_amd64.deb"); done
rm -f "${debs[@]}"
(cd "$build" && cpack -G DEB >/dev/null)
for deb in "${debs[@]}"; do
  [[ -f "$deb" ]] || fail "$deb was not made"
  echo "package-check: $(basename "$deb") ($(stat -c %s "$deb") bytes): $(dpkg-deb -f "$deb" Depends)"
done
lintian --fail-on error,warning "${debs[@]}"

work=$(mktemp -d)
sudo_=""
[[ $(id -u) -eq 0 ]] || sudo_="sudo"
installed_before=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" &&
    installed_before+=("$package")
done
cleanup() {
  [[ ${#installed_before[@]} -gt 0 ]] ||
    $sudo_ apt-get -o DPkg::Lock::Timeout=600 remove -y -qq "${packages[@]}" >/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# build_example NAME [ENV...]: builds examples/hello_pixops into $work/NAME-*
# in the environment given, with CMake and with pkg-config (shared, and the
# static library), and runs all three.
build_example() {
  local name=$1; shift
  env "$@" cmake -S examples/hello_pixops -B "$work/$name-cmake" >/dev/null
  cmake --build "$work/$name-cmake" >/dev/null
  "$work/$name-cmake/hello_pixops" >/dev/null
  local cflags libs libdir
  cflags=$(env "$@" pkg-config --cflags pixops)
  libs=$(env "$@" pkg-config --libs pixops)
  libdir=$(env "$@" pkg-config --variable=libdir pixops)
  # shellcheck disable=SC2086
  g++ -std=c++17 examples/hello_pixops/main.cpp -o "$work/$name-pc" $cflags $libs
  LD_LIBRARY_PATH=$libdir "$work/$name-pc" >/dev/null
  # shellcheck disable=SC2086
  g++ -std=c++17 examples/hello_pixops/main.cpp -o "$work/$name-static" $cflags "$libdir/libpixops.a" -lfltk
  "$work/$name-static" >/dev/null
}

# uses_library BINARY LIBRARY: the binary loads exactly that libpixops.
uses_library() {
  local loaded
  loaded=$(ldd "$1" | sed -n 's/^\s*libpixops\.so\.0 => \(\S*\) .*/\1/p')
  [[ -n "$loaded" && $(realpath "$loaded") == $(realpath "$2") ]]
}

# The same build installed elsewhere: the example must find pixops there.
prefix=$work/elsewhere
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name libpixops.so)")
build_example moved CMAKE_PREFIX_PATH="$prefix" PKG_CONFIG_PATH="$libdir/pkgconfig"
[[ $(sed -n 's/^pixops_DIR:PATH=//p' "$work/moved-cmake/CMakeCache.txt") == "$libdir/cmake/pixops" ]] ||
  fail "find_package(pixops) did not take the moved copy"
[[ $(realpath "$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --variable=libdir pixops)") == "$libdir" ]] ||
  fail "pixops.pc does not follow the prefix it was installed to"
uses_library "$work/moved-cmake/hello_pixops" "$libdir/libpixops.so.0" ||
  fail "the CMake example does not run with the moved library"

deb_paths=()
for deb in "${debs[@]}"; do deb_paths+=("$(realpath "$deb")"); done
DEBIAN_FRONTEND=noninteractive $sudo_ apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
  "${deb_paths[@]}" >/dev/null

# The metainfo passes with no warning, pedantic ones included, and names no
# web address the project does not have.
metainfo=/usr/share/metainfo/org.orvek.tastomat.metainfo.xml
appstream_out=$(appstreamcli validate --no-net --pedantic "$metainfo") ||
  fail "appstreamcli validate: $appstream_out"
! grep -E '^[EWIP]: ' <<<"$appstream_out" || fail "appstreamcli validate reports the lines above"
! grep -E 'https?://' "$metainfo" || fail "the metainfo names a web address"
desktop-file-validate /usr/share/applications/org.orvek.tastomat.desktop
for size in 16 24 32 48 128 256; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/org.orvek.tastomat.png
  file -b "$icon" | grep -q "PNG image data, $size x $size" || fail "bad icon $icon"
done
file -b /usr/share/icons/hicolor/scalable/apps/org.orvek.tastomat.svg | grep -q "SVG" ||
  fail "no scalable icon"
man_text=$(MANWIDTH=80 man --warnings -l /usr/share/man/man1/tastomat.1.gz 2>&1)
grep -q "tastomat $version" <<<"$man_text" || fail "the man page does not show version $version"

[[ $(/usr/bin/tastomat --version) == "tastomat $version" ]] || fail "tastomat --version is not $version"

# The installed tester opens its window (class tstmwin) on a fresh display.
tools/with-xvfb.sh bash -c '
  /usr/bin/tastomat & pid=$!
  for _ in $(seq 200); do
    if xdotool search --onlyvisible --classname tstmwin >/dev/null 2>&1; then
      kill $pid; wait $pid 2>/dev/null || true; exit 0
    fi
    kill -0 $pid 2>/dev/null || { echo "package-check: tastomat exited early" >&2; exit 1; }
    sleep 0.1
  done
  kill $pid; echo "package-check: no tastomat window within 20 s" >&2; exit 1'
ldd /usr/bin/tastomat | grep -q libpixops && fail "tastomat should link pixops statically"

build_example installed
uses_library "$work/installed-cmake/hello_pixops" /usr/lib/x86_64-linux-gnu/libpixops.so.0 ||
  fail "the CMake example does not run with the installed library"
echo "package-check: lintian, moved install, packages, desktop files, man page, window and example builds are fine"
