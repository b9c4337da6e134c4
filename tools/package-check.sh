#!/usr/bin/env bash
# Builds the Debian package, installs it with apt, checks the installed desktop
# files, starts /usr/bin/tastomat on a private display until its window shows,
# and builds the example program against the installed pixops, once with
# find_package(pixops) and once with pkg-config. The package is removed again
# afterwards unless it was installed before.
# BUILD_DIR picks the build folder (default build-deb; an existing test build
# is reused, only its install prefix is set to /usr).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh build gui package
build=${BUILD_DIR:-build-deb}
args=(-DCMAKE_INSTALL_PREFIX=/usr)
[[ -f "$build/CMakeCache.txt" ]] || args+=(-DTASTOMAT_TESTS=OFF)
BUILD_DIR=$build tools/build.sh "${args[@]}" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/tastomat_${version}_amd64.deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >/dev/null)
[[ -f "$deb" ]] || { echo "package-check: $deb was not made" >&2; exit 1; }
echo "package-check: $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"

sudo_=""
[[ $(id -u) -eq 0 ]] || sudo_="sudo"
was_installed=0
dpkg-query -W -f='${Status}' tastomat 2>/dev/null | grep -q "install ok installed" && was_installed=1
cleanup() {
  [[ $was_installed == 1 ]] || $sudo_ apt-get -o DPkg::Lock::Timeout=600 remove -y -qq tastomat >/dev/null || true
  rm -rf "$work"
}
work=$(mktemp -d)
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive $sudo_ apt-get -o DPkg::Lock::Timeout=600 install -y -qq "./$deb" >/dev/null

appstreamcli validate --no-net /usr/share/metainfo/org.orvek.tastomat.metainfo.xml >/dev/null
desktop-file-validate /usr/share/applications/org.orvek.tastomat.desktop
for size in 16 24 32 48 128; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/org.orvek.tastomat.png
  file -b "$icon" | grep -q "PNG image data, $size x $size" || { echo "package-check: bad icon $icon" >&2; exit 1; }
done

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

cmake -S examples/hello_pixops -B "$work/cmake" >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/hello_pixops"
# shellcheck disable=SC2046
g++ -std=c++17 examples/hello_pixops/main.cpp -o "$work/hello_pc" $(pkg-config --cflags --libs pixops)
"$work/hello_pc"
echo "package-check: package, desktop files, window and both example builds are fine"
