#!/usr/bin/env bash
# Fails when an object file built for a wider instruction set (*_sse41 or
# *_avx2 objects) holds a 32-byte vector move that requires an aligned address
# (vmovaps, vmovapd, vmovdqa*, vmovnt* on a ymm register). On Windows the
# stack is only 16-byte aligned, so such a move of a spilled value faults.
# Usage: check-vector-moves.sh OBJDUMP OBJECT...  (other objects are ignored)
set -euo pipefail
objdump_tool=$1
shift
checked=0
failed=0
for object in "$@"; do
  case $(basename "$object") in
    *_sse41.*|*_avx2.*) ;;
    *) continue ;;
  esac
  checked=$((checked + 1))
  aligned=$("$objdump_tool" -d --no-show-raw-insn "$object" |
            grep -E $'\tvmov(ap[sd]|dqa(32|64)?|nt(ps|pd|dq|dqa)) .*%ymm' || true)
  if [[ -n $aligned ]]; then
    echo "$object holds aligned 32-byte moves:"
    echo "$aligned"
    failed=1
  fi
done
if [[ $checked -eq 0 ]]; then
  echo "no *_sse41 or *_avx2 object among the arguments" >&2
  exit 1
fi
echo "$checked vector objects checked"
exit $failed
