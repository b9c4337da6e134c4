#!/usr/bin/env bash
# Installs the peer libraries, builds the benchmarks and runs them (all, or
# those named: tools/bench.sh resize_bench). Release build. pixops runs on one
# thread everywhere but in threads_bench, which runs pixops, libvips and OpenCV
# at one thread and at every core side by side and the band threshold sweep,
# then pixops's scaling over 1, 2, 4, 8 and all cores beside a memcpy of the
# same bytes, one process per count (tools/bench_scaling.py, which also draws
# the curves into $BUILD_DIR/threads_scaling.svg; tools/bench.sh
# threads_bench for those tables alone). The machine's load skews the
# many-thread figures: run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh build bench
BUILD_DIR=${BUILD_DIR:-build-bench} tools/build.sh -DCMAKE_BUILD_TYPE=Release -DPIXOPS_BENCH=ON -DTASTOMAT_TESTS=OFF
build_dir=${BUILD_DIR:-build-bench}
dir=$build_dir/bench
names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then
  mapfile -t names < <(find "$dir" -maxdepth 1 -type f -executable -name '*_bench' -printf '%f\n' | sort)
fi
for name in "${names[@]}"; do
  echo "== $name"
  if [[ $name == gui_bench ]]; then tools/with-xvfb.sh "$dir/$name"; else "$dir/$name"; fi
  if [[ $name == threads_bench ]]; then
    python3 tools/bench_scaling.py "$dir/$name" "$build_dir/threads_scaling.svg"
  fi
done
