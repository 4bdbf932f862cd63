#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Figures of the window host on a virtual X server (a benchmark, not a test):
#   - CPU time of magview sitting in the contents menu for 10 s;
#   - time from starting the process to its first frame on the window;
#   - time from a key event's arrival to the changed frame on the window.
#
#   measure_window.sh MAGVIEW ISSUE_DIR [host options...]
set -euo pipefail
magview=$1
issue=$2
shift 2

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=tests/support/xvfb.sh
source "$(cd "$(dirname "$0")" && pwd)/../support/xvfb.sh"
start_xvfb 1280x1024x24 "$work" || { echo "Xvfb did not start: $(cat "$work/xvfb.err")"; exit 1; }

# The menu as the program first waits in it.
"$magview" --display=none -C "$issue" --keys "esc" --snapshots "$work/menu" --png >/dev/null 2>&1 || true

start_ns=$(date +%s%N)
KORMALINTA_WINDOW_STATS=1 "$magview" --display=window --aspect=none --scale 1 -C "$issue" "$@" \
  >"$work/out" 2>"$work/err" &
app_pid=$!
for _ in $(seq 100); do
  window=$(xdotool search --pid "$app_pid" --name '^magview$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
for _ in $(seq 300); do
  import -window "$window" "png24:$work/shot.png" 2>/dev/null || true
  [ "$(compare -metric AE "$work/shot.png" "$work/menu/0001.png" null: 2>&1 || true)" = 0 ] && break
  sleep 0.1
done
sleep 1

ticks=$(getconf CLK_TCK)
read -r utime0 stime0 < <(awk '{print $14, $15}' "/proc/$app_pid/stat")
switches0=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$app_pid/status")
threads=$(find "/proc/$app_pid/task" -mindepth 1 -maxdepth 1 | wc -l)
sleep 10
read -r utime1 stime1 < <(awk '{print $14, $15}' "/proc/$app_pid/stat")
switches1=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$app_pid/status")
cpu=$(( (utime1 + stime1) - (utime0 + stime0) ))
echo "idle in the menu, 10 s: $cpu clock ticks of CPU (1 tick = $((1000 / ticks)) ms)," \
  "$(awk -v c="$cpu" -v t="$ticks" 'BEGIN {printf "%.2f", 100 * c / t / 10}') % of one core;" \
  "$((switches1 - switches0)) wake-ups; $threads threads"

xdotool windowfocus --sync "$window"
for _ in $(seq 20); do
  xdotool key Down
  sleep 0.1
done
xdotool key Escape
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
wait "$app_pid" || true
app_pid=

first=$(sed -n 's/^window: first frame at realtime \([0-9.]*\).*/\1/p' "$work/err")
if [ -n "$first" ]; then
  first_ns=$(echo "$first" | tr -d .)
  echo "start to first frame: $(( (first_ns - start_ns) / 1000000 )) ms (process start to the frame on the window)"
fi
grep '^window:' "$work/err" | grep -v 'first frame'
