#!/usr/bin/env bash
# The Windows program, built and proven on Linux, in WIN_BUILD_DIR (default
# build-win/):
#  1. fltk/     FLTK 1.4.5 for mingw-w64 from the shared source archive
#               (tools/build-fltk.sh: Release, libraries only; rebuilt only
#               when the archive or its options change);
#  2. app/      tastomat.exe (Release, static, resources built in), the
#               googletest program win32_tests.exe and the AltGr helper, then
#               app/package/ with the portable zip and the NSIS installer;
#  3. win32_tests under wine: resources, icons, version block, manifest,
#     tick and the decoding of keyboard messages; the whole pixops suite
#     (pixops_tests, with the golden hashes the Linux runs check too) on the
#     active and on the scalar path, and the vector objects free of aligned
#     32-byte moves;
#  4. driver/   the GUI tests of tastomat.exe under wine (tests/wine/, a Linux
#               program) with raw XTEST keycodes on a private Xvfb;
#  5. the zip's contents, then the installer run silently under wine: the
#     installed program starts and closes like the built one, and the silent
#     uninstaller removes it again.
# Each step prints its time. Missing compilers, wine or makensis are an error,
# never a skip. JOBS sets the build parallelism (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh build gui win
for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres wine wineserver makensis; do
  command -v "$tool" >/dev/null || { echo "win-test.sh: $tool is missing" >&2; exit 1; }
done

build_dir=${WIN_BUILD_DIR:-build-win}
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)
jobs=${JOBS:-$(nproc)}
version=$(sed -n 's/^project(tastomat VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
app_dir=$build_dir/app
exe=$app_dir/tastomat.exe

step_start=$SECONDS
step_done() {
  echo "win-test.sh: $1 took $((SECONDS - step_start)) s"
  step_start=$SECONDS
}

JOBS=$jobs tools/build-fltk.sh mingw "$build_dir/fltk"
step_done "FLTK for mingw-w64"

cmake -S . -B "$app_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DFLTK_DIR="$build_dir/fltk/CMake" >/dev/null
cmake --build "$app_dir" -j "$jobs"
cmake --build "$app_dir" --target windows_packages
echo "win-test.sh: tastomat.exe is $(stat -c %s "$exe") bytes," \
  "$(stat -c %s "$app_dir/package/tastomat-$version/tastomat.exe") stripped"
step_done "tastomat.exe, zip and installer"

# A throw-away wine prefix; wine's first start in it takes a few seconds.
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
under_wine() {
  tools/with-xvfb.sh bash -c 'status=0; "$@" || status=$?; wineserver -w; exit $status' _ "$@"
}

# Wine commits whatever address space a program asks for, so huge requests
# (which the hostile-argument tests make on purpose) would succeed and then
# exhaust the machine; under a limit they fail as on Windows without the memory.
(ulimit -v 8000000 && under_wine ctest --test-dir "$app_dir" --output-on-failure --no-tests=error)
step_done "win32_tests and the pixops suite under wine"

driver_dir=$build_dir/driver
cmake -S . -B "$driver_dir" -DCMAKE_BUILD_TYPE=Release -DTASTOMAT_WINE_EXE="$exe" \
  -DTASTOMAT_WINE_SEND_ALTGR="$app_dir/tests/win32/send_altgr.exe" >/dev/null
cmake --build "$driver_dir" -j "$jobs" --target wine_gui_tests
under_wine "$driver_dir/tests/wine_gui_tests"
step_done "GUI tests under wine"

listing=$(cmake -E tar tf "$app_dir/package/tastomat-$version-win64.zip" | grep -v '/$' | sort | tr '\n' ' ')
expected="tastomat-$version/FLTK-LICENSE.txt tastomat-$version/LICENSE.txt tastomat-$version/README.md tastomat-$version/tastomat.exe "
[[ $listing == "$expected" ]] || { echo "win-test.sh: the zip holds $listing" >&2; exit 1; }
installed=$WINEPREFIX/drive_c/Program\ Files/Tastomat
shortcut=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Tastomat.lnk
under_wine wine "$app_dir/package/tastomat-$version-win64-setup.exe" /S
for file in tastomat.exe README.md LICENSE.txt FLTK-LICENSE.txt uninstall.exe; do
  [[ -f $installed/$file ]] || { echo "win-test.sh: the installer left no $file" >&2; exit 1; }
done
[[ -f $shortcut ]] || { echo "win-test.sh: the installer made no Start-menu entry" >&2; exit 1; }
(export TASTOMAT_WINE_EXE=$installed/tastomat.exe
 under_wine "$driver_dir/tests/wine_gui_tests" --gtest_filter='WineTester.TitleFixedSizeAndIcons:WineTester.Escape*')
# The uninstaller copies itself away and returns at once; wineserver -w waits
# for that copy too.
under_wine wine "$installed/uninstall.exe" /S
[[ ! -e $installed && ! -e $shortcut ]] || { echo "win-test.sh: the uninstaller left files behind" >&2; exit 1; }
step_done "zip, installer and uninstaller under wine"
echo "win-test.sh: Windows checks passed"
