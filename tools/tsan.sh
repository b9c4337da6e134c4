#!/usr/bin/env bash
# Builds the toolkit and its tests with ThreadSanitizer and runs the tests
# that use the thread pool, on the widest vector path and on the scalar one.
# Only pixops and the one test program are built.
# BUILD_DIR picks the build folder (default build-tsan).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh build
build_dir=${BUILD_DIR:-build-tsan}
cmake -S . -B "$build_dir" -DPIXOPS_TSAN=ON -DPIXOPS_SANITIZE=OFF -DTASTOMAT_APP=OFF \
  -DTASTOMAT_TESTS=ON "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target pixops_thread_tests
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# Without address-space randomisation: gcc 12's ThreadSanitizer stops on the
# memory layouts that kernels with strong mmap randomisation hand out.
run_tests() { setarch "$(uname -m)" -R "$build_dir/tests/pixops_thread_tests"; }
run_tests
PIXOPS_SCALAR=1 run_tests
