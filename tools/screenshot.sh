#!/usr/bin/env bash
# Takes docs/screenshot.png: the tester on a private Xvfb with Shift, S and D
# held and the per-second read-out showing a rate.
# Needs a build (tools/build.sh) and tools/deps.sh gui.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" != --on-display ]]; then exec tools/with-xvfb.sh "$0" --on-display; fi

bin=${BUILD_DIR:-build}/tastomat
"$bin" & pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
wid=
for _ in $(seq 100); do
  wid=$(xdotool search --classname tstmwin 2>/dev/null | head -n 1 || true)
  [[ -n $wid ]] && break
  sleep 0.1
done
[[ -n $wid ]] || { echo "screenshot.sh: the tester's window did not appear" >&2; exit 1; }
xdotool windowfocus --sync "$wid"

# Held keys are counted at every event, so pointer motion makes the rate.
xdotool keydown Shift_L keydown a keydown s
for i in $(seq 15); do xdotool mousemove --window "$wid" $((300 + i)) 350; sleep 0.1; done
xdotool keyup a keydown d
for i in $(seq 5); do xdotool mousemove --window "$wid" $((320 + i)) 352; sleep 0.1; done
sleep 0.3
import -window "$wid" docs/screenshot.png
xdotool keyup d keyup s keyup Shift_L
