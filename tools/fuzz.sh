#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan, and
# runs one of them. Usage: tools/fuzz.sh TARGET [libFuzzer options...], e.g.
#   tools/fuzz.sh bmp -max_total_time=1800 -jobs=8 -workers=8
# New inputs collect in $BUILD_DIR/corpus/TARGET (seeded from the committed
# inputs), crash files in $BUILD_DIR/crashes/TARGET. Copy a crash file to
# tests/fuzz/crashes/TARGET/ once it is fixed, so that ctest replays it; to
# refresh the committed corpus, run with -merge=1 into tests/fuzz/corpus/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: tools/fuzz.sh TARGET [libFuzzer options...]}
shift
tools/deps.sh build fuzz
seed_list=tests/fuzz/$target.seeds  # seed folders, one a line, shared with ctest's replay
[[ -f $seed_list ]] || { echo "fuzz.sh: unknown target '$target'" >&2; exit 2; }
export BUILD_DIR=${BUILD_DIR:-build-fuzz}
CC=clang-14 CXX=clang++-14 tools/build.sh -DPIXOPS_SANITIZE=ON -DPIXOPS_FUZZ=ON
mkdir -p "$BUILD_DIR/corpus/$target" "$BUILD_DIR/crashes/$target"
root=$(pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
seeds=()
mapfile -t seed_dirs < "$seed_list"
for dir in "tests/fuzz/corpus/$target" "${seed_dirs[@]}"; do seeds+=("$root/$dir"); done
dict=()
[[ -f tests/fuzz/$target.dict ]] && dict=(-dict="$root/tests/fuzz/$target.dict")
cd "$BUILD_DIR"  # -jobs writes its logs into the current folder
"tests/fuzz/${target}_fuzzer" "${dict[@]}" -artifact_prefix="crashes/$target/" \
  "corpus/$target" "${seeds[@]}" "$@"
