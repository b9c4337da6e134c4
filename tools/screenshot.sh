#!/usr/bin/env bash
# Takes docs/screenshot.png: the tester on a private Xvfb with Shift, S and D
# held and the per-second read-out showing a rate; docs/session.png: a test
# session with keys tested, one chattering and three held; docs/iso105.png and
# docs/jis109.png: those layouts with German (Japanese) live legends and the
# keys only they have held; docs/layout-*.png: the boards of docs/layouts/ in
# sessions with a few keys tested and two held; docs/session-report.png: the
# picture the session writes when it ends.
# Needs a build (tools/build.sh) and tools/deps.sh gui.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" != --on-display ]]; then exec tools/with-xvfb.sh "$0" --on-display; fi

bin=${BUILD_DIR:-build}/tastomat

# start_tester ARGS...: starts the tester, sets $pid and $wid, focuses it.
start_tester() {
  "$bin" "$@" & pid=$!
  wid=
  for _ in $(seq 100); do
    wid=$(xdotool search --classname tstmwin 2>/dev/null | head -n 1 || true)
    [[ -n $wid ]] && break
    sleep 0.1
  done
  [[ -n $wid ]] || { echo "screenshot.sh: the tester's window did not appear" >&2; exit 1; }
  xdotool windowfocus --sync "$wid"
}

trap 'kill $pid 2>/dev/null || true' EXIT
start_tester

# Held keys are counted at every event, so pointer motion makes the rate.
xdotool keydown Shift_L keydown a keydown s
for i in $(seq 15); do xdotool mousemove --window "$wid" $((300 + i)) 350; sleep 0.1; done
xdotool keyup a keydown d
for i in $(seq 5); do xdotool mousemove --window "$wid" $((320 + i)) 352; sleep 0.1; done
sleep 0.3
import -window "$wid" docs/screenshot.png
xdotool keyup d keyup s keyup Shift_L
kill $pid; wait $pid 2>/dev/null || true

# A session: the home row and a few more tested, E chattering (pressed again
# 5 ms after its release), Shift, J and K held.
start_tester --session --chatter-ms 100 --report-image docs/session-report.png
for key in q w r t a s d f g h l z x c v b n m space Tab; do xdotool key "$key"; done
xdotool keydown e keyup e; sleep 0.005; xdotool keydown e keyup e
xdotool keydown Shift_L keydown j keydown k
sleep 0.3
import -window "$wid" docs/session.png
xdotool keyup k keyup j keyup Shift_L
kill -TERM $pid; wait $pid

# hold_keycodes FILE KEYCODE...: holds raw X keycodes, takes the picture, lets go.
hold_keycodes() {
  local file=$1
  shift
  for code in "$@"; do xdotool keydown "$code"; done
  sleep 0.3
  import -window "$wid" "$file"
  for code in "$@"; do xdotool keyup "$code"; done
}

# ISO: the key left of Z (94) and Enter (36) held, German legends.
setxkbmap -model pc105 -layout de
start_tester --layout iso105 --labels live
hold_keycodes docs/iso105.png 94 36
kill $pid; wait $pid 2>/dev/null || true

# JIS: Yen (132), Ro (97) and Henkan (100) held.
setxkbmap -model jp106 -layout jp
start_tester --layout jis109
hold_keycodes docs/jis109.png 132 97 100
setxkbmap -model pc105 -layout us
kill $pid; wait $pid 2>/dev/null || true

# The boards of docs/layouts/: layout_session FILE PICTURE HELD HELD TYPED...
# types a few keys and holds two (raw X keycodes, the evdev codes + 8; a
# single digit would be xdotool's key name).
layout_session() {
  local file=$1 picture=$2
  shift 2
  start_tester --layout "docs/layouts/$file" --session 2>/dev/null
  local code
  for code in "${@:3}"; do xdotool key "$code"; done
  hold_keycodes "$picture" "$1" "$2"
  kill $pid; wait $pid 2>/dev/null || true
}
layout_session 65-percent.json docs/layout-65-percent.png 22 111 24 25 26 38 39 40 23 65
layout_session split-thumbs.json docs/layout-split-thumbs.png 36 133 24 25 26 38 39 40 23 65
layout_session macro-pad-kle.json docs/layout-macro-pad.png 191 121 193 194 172 Escape
