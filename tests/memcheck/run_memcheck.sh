#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# magview and twister under valgrind memcheck: the headless walk of the
# issue, the same walk recording its music (the player and the OPL emulator
# at work), and a headless twister run through its three stages. Any memory
# error or a definite or indirect leak fails. Prints how long each run took.
# Exit 77 (skipped) without valgrind, or in a sanitizer build (its programs
# do not run under valgrind).
#
# usage: run_memcheck.sh MAGVIEW TWISTER ISSUE_DIR [sanitized]
set -uo pipefail

magview=$1
twister=$2
issue=$3
if [ "${4:-}" = sanitized ]; then
  echo "a sanitizer build: skipped (memcheck runs in the normal build)"
  exit 77
fi
if ! command -v valgrind >/dev/null; then
  echo "valgrind is not installed: skipped"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

memcheck() {
  local name=$1
  shift
  local start end rc
  start=$(date +%s%N)
  valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null
  rc=$?
  end=$(date +%s%N)
  printf '%s: exit code %d, %d.%02d s\n' "$name" "$rc" $(((end - start) / 1000000000)) \
    $(((end - start) / 10000000 % 100))
  if [ "$rc" -ne 0 ]; then
    echo "FAIL: $name"
    cat "$work/$name.err"
    failures=$((failures + 1))
  fi
}

walk="down enter pgdn down down esc up enter esc esc"
memcheck walk "$magview" --display=none -C "$issue" --keys "$walk"
memcheck walk-with-music "$magview" --display=none -C "$issue" --keys "$walk" \
  --audio "$work/music.wav"
memcheck twister "$twister" --display=none \
  --keys "wait:1000 a wait:1000 b wait:1000 c"

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "no memory errors, no leaks"
