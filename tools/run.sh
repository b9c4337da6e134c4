#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the keyboard tester and starts it;
# arguments go to the tester (tools/run.sh --session).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh build
build_dir=${BUILD_DIR:-build}
BUILD_DIR=$build_dir tools/build.sh -DTASTOMAT_TESTS=OFF
if [[ -z "${DISPLAY:-}" ]]; then
  echo "tastomat: no X display (DISPLAY is not set); run this from a desktop session, or try: xvfb-run -a $build_dir/tastomat" >&2
  exit 1
fi
exec "$build_dir/tastomat" "$@"
