#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Mode 13h as a real picture in xterm (-ti vt340, sixel) on a virtual X
# server: magview's intro picture, shown with --graphics=auto (xterm says it
# has sixel), screenshot with ImageMagick and compared with the --png
# snapshot of the same moment, pixel for pixel at the scale chosen (2x2 in a
# 120x40 xterm of 6x13 cells); sixel's colours are percentages, so each
# channel may be a step (1%) off. Exit 77 (skipped) only when Xvfb, xterm or
# ImageMagick is missing.
#
# usage: xterm_pictures.sh MAGVIEW ISSUE_DIR
set -uo pipefail
magview=$(realpath "$1")
issue=$(realpath "$2")
for tool in Xvfb xterm import compare convert xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=
xterm_pid=
# shellcheck disable=SC2317 # (run by the trap)
cleanup() {
  [ -n "$xterm_pid" ] && kill "$xterm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=tests/support/xvfb.sh
source "$(cd "$(dirname "$0")" && pwd)/../support/xvfb.sh"
start_xvfb 1024x768x24 "$work" || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.err")"; exit 1; }

# A VT340 with 256 colour registers (xterm's default for it is 16), its
# sixel pictures not scrolling the screen; no border, the fixed font.
xterm -b 0 -fn fixed -geometry 120x40 -ti vt340 \
  -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256' \
  -xrm 'XTerm*maxGraphicSize: 2048x2048' \
  -e env TERM=xterm-256color LC_ALL=C.UTF-8 "$magview" --display=terminal --mute -C "$issue" \
  --snapshots "$work/shots" --png --snapshot-at 5000 &
xterm_pid=$!

for _ in $(seq 150); do
  [ -s "$work/shots/0001.json" ] && break
  sleep 0.05
done
sleep 0.2
window=$(xwininfo -root -tree | awk '/"xterm"|XTerm/ {print $1; exit}')
import -window "$window" "$work/shot.png"
# SIGTERM: the run ends through its shut-down, which writes the pictures out.
kill -TERM "$(pgrep -P "$xterm_pid" | head -1)" 2>/dev/null
for _ in $(seq 100); do
  [ -s "$work/shots/0001.png" ] && ! kill -0 "$xterm_pid" 2>/dev/null && break
  sleep 0.05
done
if [ ! -s "$work/shots/0001.png" ]; then
  echo "FAIL: no snapshot of the intro picture"
  exit 1
fi
read -r width height < <(identify -format '%w %h' "$work/shot.png")
cell_w=$((width / 120))
cell_h=$((height / 40))
# Centred in the terminal less its last row, on whole cells.
x=$(((width - 640) / 2 / cell_w * cell_w))
y=$((((40 - 1) * cell_h - 400) / 2 / cell_h * cell_h))
convert "$work/shot.png" -crop "640x400+$x+$y" +repage "$work/picture.png"
convert "$work/shots/0001.png" -filter point -resize 200% "$work/expected.png"
differ=$(compare -metric AE -fuzz 1% "$work/picture.png" "$work/expected.png" null: 2>&1)
colours=$(identify -format '%k' "$work/expected.png")
echo "xterm ${width}x${height}, cells ${cell_w}x${cell_h}, picture at $x,$y: $differ pixels differ; $colours colours"
if [ "$differ" = 0 ] && ((colours > 16)); then
  echo "1 passed, 0 failed"
  exit 0
fi
cp "$work/shot.png" "$work/picture.png" "$work/expected.png" "${TMPDIR:-/tmp}/" 2>/dev/null
echo "FAIL: the xterm picture is not the --png picture (kept in ${TMPDIR:-/tmp})"
exit 1
