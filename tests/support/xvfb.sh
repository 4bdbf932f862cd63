# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the test scripts that need a desktop.
#
# start_xvfb SCREEN WORK: a virtual X server of our own (Xvfb picks a free
# display number and writes it to fd 3, kept in WORK/display), SCREEN as
# WIDTHxHEIGHTxDEPTH; its pid in xvfb_pid, DISPLAY set for it, no Wayland.
# Returns 1, with Xvfb's messages in WORK/xvfb.err, when it does not start.
# The caller kills $xvfb_pid when it ends.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$2/display" 2>"$2/xvfb.err" &
  # shellcheck disable=SC2034 # the caller kills it
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$2/display" ] && break
    sleep 0.1
  done
  [ -s "$2/display" ] || return 1
  DISPLAY=":$(cat "$2/display")"
  export DISPLAY
  unset WAYLAND_DISPLAY
}
