#!/usr/bin/env bash
# The tester on a desktop whose FLTK 1.4 was built with Wayland (FLTK's
# default): FLTK 1.4.5 with Wayland and X11 (tools/build-fltk.sh wayland, kept
# in build-fltk-1.4/wayland), the tester built on it, then the tests that run
# the tester program (TesterGui) with a headless Weston as WAYLAND_DISPLAY and
# a private Xvfb as DISPLAY. The tester must open its window on X (XWayland on
# a real desktop) and light the keys pressed there. (The other GUI tests show
# FLTK windows of their own, which would go to Weston.)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh build gui weston
prefix=$PWD/build-fltk-1.4/wayland
tools/build-fltk.sh wayland "$prefix"
build_dir=${BUILD_DIR:-build-on-fltk-wayland}
cmake -S . -B "$build_dir" -DFLTK_DIR="$prefix/share/fltk" -DTASTOMAT_TESTS=ON >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target tastomat gui_tests

runtime=$(mktemp -d)
chmod 700 "$runtime"
socket=tastomat-check
weston_log=$runtime/weston.log
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=$socket --idle-time=0 \
  >"$weston_log" 2>&1 &
weston_pid=$!
trap 'kill $weston_pid 2>/dev/null || true; wait $weston_pid 2>/dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 100); do
  [[ -S $runtime/$socket ]] && break
  kill -0 $weston_pid 2>/dev/null || break
  sleep 0.1
done
[[ -S $runtime/$socket ]] || { echo "wayland-check.sh: weston did not start" >&2; cat "$weston_log" >&2; exit 1; }

XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket tools/with-xvfb.sh \
  "$build_dir/tests/gui_tests" --gtest_filter='TesterGui.*'
echo "wayland-check.sh: the tester ran on X beside a Wayland compositor"
