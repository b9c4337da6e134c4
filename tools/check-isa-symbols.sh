#!/usr/bin/env bash
# Fails when an object file built for a wider instruction set (*_sse41 or
# *_avx2 objects) defines a symbol of vague linkage: weak (W, V) or unique (u).
# The linker keeps one copy of such a symbol for the whole program and may
# pick the wide one, which then runs on CPUs without those instructions.
# The exception personality pointer every unwinding object carries
# (DW.ref.__gxx_personality_v0) is data, equal in every copy, and allowed.
# Usage: check-isa-symbols.sh NM OBJECT...  (other objects are ignored)
set -euo pipefail
nm_tool=$1
shift
checked=0
failed=0
for object in "$@"; do
  case $(basename "$object") in
    *_sse41.*|*_avx2.*) ;;
    *) continue ;;
  esac
  checked=$((checked + 1))
  leaks=$("$nm_tool" --defined-only "$object" | awk '$2 ~ /^[WVu]$/ && $3 != "DW.ref.__gxx_personality_v0"' || true)
  if [[ -n $leaks ]]; then
    echo "$object defines symbols another object could take:"
    "$nm_tool" --defined-only -C "$object" | awk '$2 ~ /^[WVu]$/ && $3 != "DW.ref.__gxx_personality_v0"'
    failed=1
  fi
done
if [[ $checked -eq 0 ]]; then
  echo "no *_sse41 or *_avx2 object among the arguments" >&2
  exit 1
fi
echo "$checked vector objects checked"
exit $failed
