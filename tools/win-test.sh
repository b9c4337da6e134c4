#!/usr/bin/env bash
# The Windows side, proven on Linux:
#  1. cross-builds the Win32 platform layer with the resource script
#     (cmake/mingw-w64.cmake) and runs its checks under wine on a private Xvfb;
#  2. compiles every tester and toolkit source for Windows against FLTK's
#     headers (syntax only), so nothing POSIX-only slips in outside
#     app/platform/.
# Missing compilers or wine are an error, never a skip.
# WIN_BUILD_DIR picks the build folder (default build-win/).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh build gui win
for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres wine wineserver; do
  command -v "$tool" >/dev/null || { echo "win-test.sh: $tool is missing" >&2; exit 1; }
done

build_dir=${WIN_BUILD_DIR:-build-win}
cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTASTOMAT_PLATFORM_ONLY=ON >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

# A throw-away wine prefix; wine's first start in it takes a few seconds.
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
headers=$(mktemp -d)
trap 'rm -rf "$WINEPREFIX" "$headers"' EXIT
tools/with-xvfb.sh bash -c 'status=0
  ctest --test-dir "$1" --output-on-failure --no-tests=error || status=$?
  wineserver -k 2>/dev/null || true
  exit $status' _ "$build_dir"

# Debian ships FLTK's headers only under /usr/include, next to glibc's:
# expose the FL folder alone to the cross compiler. FLTK 1.3's headers test
# WIN32 (1.4's test _WIN32, which the compiler defines).
fltk_headers=$(dirname "$(find /usr/include -maxdepth 2 -name Fl.H -path '*/FL/*' | head -n 1)")
ln -s "$fltk_headers" "$headers/FL"
failed=0
for src in app/*.cpp app/platform/*.cpp app/platform/win32/*.cpp pixops/*.cpp; do
  extra=()
  [[ $src == *_sse41.cpp ]] && extra=(-msse4.1)
  [[ $src == *_avx2.cpp ]] && extra=(-mavx2)
  x86_64-w64-mingw32-g++-posix -std=c++17 -fsyntax-only -Wall -Wextra -Werror -DWIN32 \
    -DTASTOMAT_VERSION='"0.0.0.0"' -isystem "$headers" -Ipixops/include -Iapp "${extra[@]}" "$src" || failed=1
done
[[ $failed == 0 ]] || { echo "win-test.sh: sources do not compile for Windows" >&2; exit 1; }
echo "win-test.sh: Windows checks passed"
