#!/usr/bin/env bash
# Checks the object files built for a wider instruction set (*_sse41 or
# *_avx2 objects; other objects are ignored). Fails when one of them holds
#   symbols  any symbol another object could take but its one slot object:
#            code of external linkage (T), which another file would call
#            wherever it runs, or a symbol of vague linkage (weak W, V or
#            unique u), of which the linker keeps one copy for the whole
#            program and may pick the wide one; or it defines not exactly one
#            external data object (its slot). The exception personality
#            pointer every unwinding object carries
#            (DW.ref.__gxx_personality_v0) is data, equal in every copy, and
#            allowed, as are AddressSanitizer's one-definition indicators
#            (__odr_asan.*), which an instrumented build adds beside each
#            global;
#   moves    a 32-byte vector move that needs an aligned address (vmovaps,
#            vmovapd, vmovdqa*, vmovnt* on a ymm register). The Windows stack
#            is only 16-byte aligned, so such a move of a spilled value faults.
# Usage: check-isa-objects.sh symbols NM OBJECT...
#        check-isa-objects.sh moves OBJDUMP OBJECT...
# An OBJECT argument may be a ;-separated list (CMake's $<TARGET_OBJECTS>).
set -euo pipefail
check=$1
tool=$2
shift 2

shared_symbols() {
  "$tool" --defined-only "$@" "$object" |
    awk '$3 != "DW.ref.__gxx_personality_v0" && $3 !~ /^__odr_asan[.]/ && $2 ~ /^[A-Zu]$/ { if ($2 ~ /^[BDRGS]$/) data[++n] = $0; else print }
         END { if (n != 1) { print n + 0 " external data objects where the slot should be the one:"; for (i = 1; i <= n; ++i) print data[i] } }' || true
}
aligned_moves() {
  "$tool" -d --no-show-raw-insn "$object" | grep -E $'\tvmov(ap[sd]|dqa(32|64)?|nt(ps|pd|dq|dqa)) .*%ymm' || true
}

case $check in
  symbols) finds=shared_symbols; fault="defines symbols another object could take" ;;
  moves) finds=aligned_moves; fault="holds aligned 32-byte moves" ;;
  *) echo "usage: check-isa-objects.sh symbols|moves TOOL OBJECT..." >&2; exit 2 ;;
esac
objects=()
for argument in "$@"; do
  IFS=';' read -ra listed <<<"$argument"
  objects+=("${listed[@]}")
done
checked=0
failed=0
for object in "${objects[@]}"; do
  if [[ ! -r $object ]]; then
    echo "cannot read $object" >&2
    exit 2
  fi
  case $(basename "$object") in
    *_sse41.*|*_avx2.*) ;;
    *) continue ;;
  esac
  checked=$((checked + 1))
  if [[ -n $($finds) ]]; then
    echo "$object $fault:"
    if [[ $check == symbols ]]; then $finds -C; else $finds; fi
    failed=1
  fi
done
if [[ $checked -eq 0 ]]; then
  echo "no *_sse41 or *_avx2 object among the arguments" >&2
  exit 1
fi
echo "$checked vector objects checked"
exit $failed
