#!/usr/bin/env bash
# Builds pixops_gallery and renders the gallery into docs/gallery/.
# With --golden it rewrites the star golden file the tests compare against
# (look at tests/data/star_fills.png before committing it).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh build
export BUILD_DIR=${BUILD_DIR:-build}
tools/build.sh
if [[ "${1:-}" == "--golden" ]]; then
  "$BUILD_DIR"/pixops_gallery --golden tests/data/star_fills.png
else
  mkdir -p docs/gallery
  "$BUILD_DIR"/pixops_gallery docs/gallery
fi
