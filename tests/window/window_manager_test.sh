#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# magview's window as a desktop treats it, on a virtual X server of
# 1920x1080: under a window manager that draws a frame (openbox) the whole
# frame fits on the screen and Alt+Enter fills the screen; the window
# destroyed from outside (xdotool windowclose) ends the run as a closed
# window does, and a SIGTERM sent then is no trouble; with no window manager
# Alt+Enter fills the screen too, and SIGTERM ends the run within a second.
# Skips (exit 77) when Xvfb, xdotool, xprop or openbox is missing.
#
#   window_manager_test.sh MAGVIEW ISSUE_DIR
set -euo pipefail
magview=$1
issue=$2

for tool in Xvfb xdotool xprop openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  fi
done
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

work=$(mktemp -d)
xvfb_pid=
wm_pid=
app_pid=
cleanup() {
  for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/app.err" ] && { echo "--- standard error"; cat "$work/app.err"; } >&2
  exit 1
}
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND exited $?" >&2' ERR

# shellcheck source=tests/support/xvfb.sh
source "$here/../support/xvfb.sh"
start_xvfb 1920x1080x24 "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.err")"

# Starts magview (with the options given); its window id in $window once it
# is mapped (up to 30 s: a loaded machine starts it slowly).
start_magview() {
  "$magview" --mute "$@" -C "$issue" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  window=
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --pid "$app_pid" --name '^magview$' 2>/dev/null |
      head -1 || true)
    [ -n "$window" ] && return
    sleep 0.1
  done
  fail "no magview window appeared"
}
# The window's client area: X Y WIDTH HEIGHT.
geometry() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  echo "$X $Y $WIDTH $HEIGHT"
}
# Waits up to 3 s for the client area to be $1.
expect_geometry() {
  local got=
  for _ in $(seq 30); do
    got=$(geometry)
    [ "$got" = "$1" ] && return
    sleep 0.1
  done
  fail "$2: the window is at $got, not $1"
}
# Waits up to $2 seconds for magview to end; its exit code in $code.
# (Under the sanitizers the exit itself takes longer: the leak check.)
slow=1
[ -n "${ASAN_OPTIONS:-}" ] && slow=3
expect_end() {
  for _ in $(seq $(($2 * 10 * slow))); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && fail "$1: still running after $2 s"
  code=0
  wait "$app_pid" || code=$?
  app_pid=
}

# Starts openbox and waits (up to 5 s) until it manages the screen.
start_openbox() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
    sleep 0.1
  done
  fail "openbox did not start"
}
# The window's place ($x $y $width $height) and its frame ($left $right $top
# $bottom); fails (the message after $1) unless the whole frame is on a
# screen of $2 x $3.
frame_on_screen() {
  read -r x y width height <<<"$(geometry)"
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | grep -oE '[0-9]+, [0-9]+, [0-9]+, [0-9]+' || true)
  [ -n "$extents" ] || fail "${1}openbox put no frame around the window"
  IFS=', ' read -r left right top bottom <<<"$extents"
  if ((x - left < 0 || y - top < 0 || x + width + right > $2 || y + height + bottom > $3)); then
    fail "${1}the frame ($width x $height at $x,$y, frame $extents) is not all on the $2x$3 screen"
  fi
}

# --- under openbox ---
start_openbox
mkdir "$work/snapshots"
start_magview --snapshots "$work/snapshots" --snapshot-at 9000,11000,13000,16000,20000,25000,30000
# The whole frame on the screen; 1440x1080 with a title bar would not fit.
frame_on_screen "" 1920 1080
((top > 0)) || fail "the frame has no title bar: $extents"
((width * 3 == height * 4)) || fail "the window is not 4:3: ${width}x$height"
xdotool key --window "$window" alt+Return
expect_geometry "0 0 1920 1080" "Alt+Enter under openbox"
xdotool key --window "$window" alt+Return
expect_geometry "$x $y $width $height" "Alt+Enter again under openbox"

# In the contents menu (the intro takes about 8 s of program time, longer
# on a loaded machine: snapshots from 9 s on say when), the window destroyed
# from outside: the end of a closed window (255, the final screen), and a
# SIGTERM just after is no trouble.
in_text_mode() { grep -qs '"mode": 3,' "$work/snapshots/"*.json; }
for _ in $(seq 400); do
  in_text_mode && break
  sleep 0.1
done
in_text_mode || fail "the contents menu not reached in 40 s: $(head -c 120 "$work/snapshots/"*.json)"
xdotool windowclose "$window"
sleep 0.1
kill -TERM "$app_pid" 2>/dev/null || true
expect_end "destroyed window" 2
[ "$code" = 255 ] || [ "$code" = 143 ] || fail "destroyed window: exit code $code"
grep -q 'KORMALINTA' "$work/app.out" ||
  fail "destroyed window: no final screen on standard output: $(head -c 300 "$work/app.out")"
if grep -qE 'X Error|already gone' "$work/app.err"; then fail "destroyed window: an X error"; fi

# The window destroyed alone ends the run by itself.
start_magview
sleep 1
xdotool windowclose "$window"
expect_end "destroyed window, no signal" 2
[ "$code" = 255 ] || fail "destroyed window, no signal: exit code $code, not 255"

# --- no window manager ---
kill "$wm_pid"
wait "$wm_pid" 2>/dev/null || true
wm_pid=
start_magview
read -r x y width height <<<"$(geometry)"
[ "$width $height" = "1440 1080" ] || fail "no window manager: the window is ${width}x$height"
xdotool key --window "$window" alt+Return
expect_geometry "0 0 1920 1080" "Alt+Enter with no window manager"
xdotool key --window "$window" alt+Return
expect_geometry "$x $y $width $height" "Alt+Enter again with no window manager"
kill -TERM "$app_pid"
expect_end "SIGTERM" 1
[ "$code" = 143 ] || fail "SIGTERM: exit code $code, not 143"

# --- a frame told only once the window shows ---
# On 1920x1120 under openbox 1440x1080 fits with its frame, and the guess of
# a frame made where nobody tells it before the window shows (16x48) does
# not: the window starts at 720x540, and once shown is sized to 1440x1080
# by the frame SDL then tells. With the frame asked before (X11) it starts
# at that size. Either way the whole window, frame included, is on screen.
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
rm -f "$work/display"  # the new server's number, not the old one's
start_xvfb 1920x1120x24 "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
start_openbox
for guess in 1 0; do
  KORMALINTA_WINDOW_GUESS_FRAME=$guess start_magview
  for _ in $(seq 30); do
    read -r x y width height <<<"$(geometry)"
    [ "$width $height" = "1440 1080" ] && break
    sleep 0.1
  done
  [ "$width $height" = "1440 1080" ] ||
    fail "frame guessed $guess: the window is ${width}x$height on 1920x1120, not 1440x1080"
  sleep 0.3  # the move after the resize
  frame_on_screen "frame guessed $guess: " 1920 1120
  kill -TERM "$app_pid"
  expect_end "SIGTERM" 1
done
echo "window manager: all passed"
