#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# magview in a real window on a virtual X server: keys typed with xdotool,
# each screen the window shows compared pixel for pixel with the --png picture
# of the same moment from a headless run with the same keys; then Ctrl-C in
# a delay. Skips (exit 77) when Xvfb, xdotool or ImageMagick is missing.
#
#   run_window_test.sh MAGVIEW ISSUE_DIR
set -euo pipefail
magview=$1
issue=$2

for tool in Xvfb xdotool import compare convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  fi
done

# Under LeakSanitizer: what the desktop libraries keep is theirs, not a leak of ours.
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# On standard error, so that a failure inside $(...) is seen too.
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/live.err "$work"/break.err; do
    [ -s "$f" ] && { echo "--- $f"; cat "$f"; } >&2
  done
  exit 1
}
# A step that fails without a message of its own (set -e) says which it was.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND exited $?" >&2' ERR

# shellcheck source=tests/support/xvfb.sh
source "$here/../support/xvfb.sh"
start_xvfb 1920x1080x24 "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.err")"

# The window of process $1, once it is mapped (up to 30 s: a loaded
# machine starts it slowly).
window_of() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --pid "$1" --name '^magview$' 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "no magview window appeared"
}

# Waits (up to $3 seconds) until window $1 shows exactly the picture $2.
expect_screen() {
  local window=$1 picture=$2 seconds=$3 ae=
  for _ in $(seq $((seconds * 10))); do
    timeout 5 import -window "$window" "png24:$work/shot.png" 2>/dev/null || true
    ae=$(compare -metric AE "$work/shot.png" "$picture" null: 2>&1 || true)
    [ "$ae" = "0" ] && return 0
    sleep 0.1
  done
  cp "$work/shot.png" "${TMPDIR:-/tmp}/window-test-last-shot.png" 2>/dev/null || true
  fail "the window never showed $(basename "$picture") (last difference: $ae pixels)"
}

# What the program does with these keys, on the virtual clock.
script_keys="down down enter down esc up ext:1B"
xdotool_keys=(Down Down Return Down Escape Up alt+bracketright)
"$magview" --display=none -C "$issue" --keys "$script_keys" --snapshots "$work/headless" --png \
  >"$work/headless.out" 2>"$work/headless.err" || fail "the headless run failed"

# The same keys typed into a window at scale 1 without 4:3: 720x400, the
# picture's own pixels, so the screenshots must equal the pictures exactly.
# The screenshot key writes into ~/Pictures (no pictures folder configured).
mkdir -p "$work/home/Pictures"
HOME="$work/home" "$magview" --display=window --aspect=none --scale 1 --mute -C "$issue" --snapshots "$work/live" \
  >"$work/live.out" 2>"$work/live.err" &
app_pid=$!
window=$(window_of "$app_pid")
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "720x400" ] || fail "window is $geometry, not 720x400"
xdotool windowfocus --sync "$window"

# 0001.png is the menu as the first key is read: the start-up line, the fade
# and the intro picture have passed.
expect_screen "$window" "$work/headless/0001.png" 30
# Print Screen: the --png picture of the menu, and no key for the program.
xdotool key Print
for _ in $(seq 50); do
  compgen -G "$work/home/Pictures/magview-*.png" >/dev/null && break
  sleep 0.1
done
shots=("$work/home/Pictures"/magview-*.png)
[ -f "${shots[0]}" ] || fail "Print Screen wrote no screenshot"
ae=$(compare -metric AE "${shots[0]}" "$work/headless/0001.png" null: 2>&1 || true)
[ "$ae" = 0 ] || fail "the screenshot differs from the --png picture ($ae pixels)"
last=$((${#xdotool_keys[@]} - 1))
for i in "${!xdotool_keys[@]}"; do
  xdotool key "${xdotool_keys[$i]}"
  # The last key ends the program; every other one leads to the next screen.
  [ "$i" = "$last" ] || expect_screen "$window" "$work/headless/$(printf '%04d' $((i + 2))).png" 5
done
for _ in $(seq 150); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "magview did not end after its last key"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" = 0 ] || fail "magview ended with $status"
cmp -s "$work/live.out" "$work/headless.out" || fail "closing lines differ: $(cat "$work/live.out")"
# Each key read, as the window's keyboard gave it, is the scripted one.
for i in "${!xdotool_keys[@]}"; do
  n=$(printf '%04d' $((i + 1)))
  want=$(grep -o '"key": "[^"]*"' "$work/headless/$n.json")
  got=$(grep -o '"key": "[^"]*"' "$work/live/$n.json" || true)
  [ "$got" = "$want" ] || fail "key $n read as $got, expected $want"
done
echo "ok: ${#xdotool_keys[@]} screens identical to the --png pictures; closing lines printed;" \
  "the screenshot equal to the --png picture"

# Sharp at the default size (1440x1080): each screen is drawn as the
# changes since the last, and must equal the whole picture drawn again (the
# window unmapped and mapped, which redraws it all).
"$magview" --display=window --mute -C "$issue" >"$work/sharp.out" 2>"$work/sharp.err" &
app_pid=$!
window=$(window_of "$app_pid")
xdotool windowfocus --sync "$window"
# A screenshot once two in a row agree (the screen has settled).
settled() {
  timeout 5 import -window "$window" "png24:$work/a.png" 2>/dev/null || true
  for _ in $(seq 30); do
    sleep 0.2
    timeout 5 import -window "$window" "png24:$work/b.png" 2>/dev/null || true
    [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)" = 0 ] && return
    mv "$work/b.png" "$work/a.png"
  done
  fail "the sharp window did not settle"
}
# The menu (the intro has passed once the first --png screen's moment has).
sleep 10
for key in "" Down Down Return Next Escape Up; do
  [ -n "$key" ] && xdotool key "$key"
  settled
  mv "$work/a.png" "$work/partial.png"
  xdotool windowunmap --sync "$window"
  xdotool windowmap --sync "$window"
  ae=
  for _ in $(seq 30); do
    timeout 5 import -window "$window" "png24:$work/whole.png" 2>/dev/null || true
    ae=$(compare -metric AE "$work/partial.png" "$work/whole.png" null: 2>&1 || true)
    [ "$ae" = 0 ] && break
    sleep 0.1
  done
  [ "$ae" = 0 ] || fail "after ${key:-the menu}, the changes drawn differ from the whole redrawn ($ae pixels)"
done
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=
echo "ok: sharp at 1440x1080, the screens drawn from their changes equal them redrawn whole"

# A scale larger than the desktop is refused, naming the largest that fits.
status=0
"$magview" --display=window --mute --scale 3 -C "$issue" >/dev/null 2>"$work/scale.err" || status=$?
[ "$status" = 64 ] || fail "--scale 3 on 1920x1080 ended with $status, not 64"
grep -q "largest that fits is --scale 2" "$work/scale.err" || fail "--scale 3: $(cat "$work/scale.err")"

# Ctrl-C during the start-up fade (a delay, no key read): the run ends at
# once with 255, and the screen at that moment reaches the shell.
"$magview" --display=window --mute -C "$issue" >"$work/break.out" 2>"$work/break.err" &
app_pid=$!
window=$(window_of "$app_pid")
# The default window: the largest whole multiple of 720x540 on 1920x1080
# (no window manager, so no frame).
for _ in $(seq 20); do
  geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = "1440x1080" ] && break
  sleep 0.1
done
[ "$geometry" = "1440x1080" ] || fail "the default window is $geometry, not 1440x1080"
xdotool windowfocus --sync "$window"
# Once the start-up line shows, the program is in the fade's delays.
for _ in $(seq 50); do
  timeout 5 import -window "$window" "png24:$work/shot.png" 2>/dev/null || true
  [ "$(convert "$work/shot.png" -format '%[max]' info: 2>/dev/null || echo 0)" != 0 ] && break
  sleep 0.05
done
xdotool key ctrl+c
for _ in $(seq 20); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "Ctrl-C did not end the run within 2 s"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" = 255 ] || fail "Ctrl-C ended the run with $status, not 255"
grep -q "Inicializando" "$work/break.out" || fail "the screen at the break was not printed"
echo "ok: Ctrl-C in a delay ended the run with 255"
