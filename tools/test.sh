#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs the whole test
# suite, GUI tests included, on a private Xvfb display.
# BUILD_DIR picks the build folder; SANITIZE=1 builds with ASan + UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh build gui
export BUILD_DIR=${BUILD_DIR:-build}
# Options are passed every time so a build folder that tools/run.sh or an
# earlier sanitizer run configured differently is switched back.
sanitize=OFF
[[ "${SANITIZE:-0}" == 1 ]] && sanitize=ON
tools/build.sh -DTASTOMAT_TESTS=ON -DPIXOPS_SANITIZE=$sanitize
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# The exhaustive tests (minutes) run in their own CI step.
tools/with-xvfb.sh ctest --test-dir "$BUILD_DIR" --no-tests=error --output-on-failure -j "$(nproc)" --timeout 300 \
  -LE exhaustive
