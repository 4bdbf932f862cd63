#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# magview and twister under strace: a run writes, creates, renames or removes
# no file, except what --snapshots DIR and --audio FILE ask for, and only
# there. Runs the headless walk of the issue, twister headless, twister in a
# terminal (a pty from script(1), sound muted), and the walk once more with
# --snapshots/--png/--audio. Exit 77 (skipped) when strace is missing or
# cannot trace here.
#
# usage: run_no_writes.sh MAGVIEW TWISTER ISSUE_DIR
set -uo pipefail

magview=$1
twister=$2
issue=$(realpath "$3")
if ! command -v strace >/dev/null; then
  echo "strace is not installed: skipped"
  exit 77
fi
if ! strace -f -qq -o /dev/null true 2>/dev/null; then
  echo "strace cannot trace here (ptrace not permitted): skipped"
  exit 77
fi
# LeakSanitizer does not run under ptrace; the sanitizer build's leak checks
# are made by its other tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
walk="down enter pgdn down down esc up enter esc esc"
calls=open,openat,openat2,creat,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,rmdir,link,linkat,symlink,symlinkat,truncate,ftruncate,mknod,mknodat,chmod,fchmodat
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs a program under strace into $work/NAME.trace; gives its exit code.
traced() {
  local name=$1
  shift
  strace -f -qq -e signal=none -e trace="$calls" -o "$work/$name.trace" "$@" \
    >"$work/$name.out" 2>"$work/$name.err" </dev/null
}

# The calls of a trace that change the file system: opens for writing or
# creating, and every other traced call. Anonymous files (O_TMPFILE: no name
# is made) and writes to terminals and /dev/null are no files.
changes() {
  grep -v -- '<\.\.\. .* resumed>' "$1" |
    grep -E -- '(^|[^a-z0-9_])(open|openat|openat2|creat)\(' |
    grep -E -- 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND|creat\(' |
    grep -v -- 'O_TMPFILE' |
    grep -v -E -- '"(/dev/null|/dev/tty|/dev/pts/[0-9]+)"'
  grep -v -- '<\.\.\. .* resumed>' "$1" |
    grep -E -- '(^|[^a-z0-9_])(rename|renameat|renameat2|unlink|unlinkat|mkdir|mkdirat|rmdir|link|linkat|symlink|symlinkat|truncate|ftruncate|mknod|mknodat|chmod|fchmodat)\('
}

# A trace that shows the program reading its data, so that an empty list of
# changes means something. Data files are opened by their real path (the
# folder's links taken), with openat2 where the kernel has it.
expect_reads() {
  local name=$1 file=$2
  grep -q -E "\"[^\"]*/$(basename "$file")\", (\\{flags=)?O_RDONLY" "$work/$name.trace" ||
    fail "$name: no read of $file in the trace"
}

expect_no_changes() {
  local name=$1 found
  found=$(changes "$work/$name.trace")
  if [ -n "$found" ]; then
    fail "$name: writes to the file system:"
    echo "$found"
  fi
}

traced walk "$magview" --display=none -C "$issue" --keys "$walk"
rc=$?
[ "$rc" -eq 0 ] || fail "walk: exit code $rc ($(cat "$work/walk.err"))"
expect_reads walk "$issue/res2/kormalin.ini"
expect_reads walk "$issue/res2/intro.pcx"
expect_no_changes walk

traced twister "$twister" --display=none --keys "wait:500 a b c"
rc=$?
[ "$rc" -eq 0 ] || fail "twister: exit code $rc ($(cat "$work/twister.err"))"
expect_no_changes twister

if command -v script >/dev/null; then
  # script(1) gives the program a terminal; its own typescript goes nowhere.
  command=$(printf '%q ' strace -f -qq -e signal=none -e trace="$calls" -o "$work/terminal.trace" \
    "$twister" --display=terminal --mute --keys "wait:300 a b c")
  TERM=xterm-256color script -qefc "$command" /dev/null </dev/null >"$work/terminal.out" 2>&1
  rc=$?
  [ "$rc" -eq 0 ] || fail "twister in a terminal: exit code $rc"
  grep -q -F openat "$work/terminal.trace" || fail "terminal: empty trace"
  expect_no_changes terminal
else
  echo "script(1) is missing: the terminal run is left out"
fi

# With outputs asked for: the snapshot folder and the WAV file are written,
# nothing else.
out="$work/asked"
mkdir "$out"
traced outputs "$magview" --display=none -C "$issue" --keys "$walk" \
  --snapshots "$out/snaps" --png --audio "$out/music.wav"
rc=$?
[ "$rc" -eq 0 ] || fail "outputs: exit code $rc ($(cat "$work/outputs.err"))"
expect_reads outputs "$issue/res2/musica.hsc"
written=$(changes "$work/outputs.trace")
grep -q -F "\"$out/snaps/0001.json\"" <<<"$written" || fail "outputs: no snapshot written"
grep -q -F "\"$out/snaps/0001.png\"" <<<"$written" || fail "outputs: no picture written"
grep -q -F "\"$out/music.wav\"" <<<"$written" || fail "outputs: no WAV written"
# (The WAV is emptied by its descriptor, once it is known to be no input.)
elsewhere=$(grep -v -E -- "\"($out/snaps|$out/snaps/[0-9]{4}\\.(json|png)|$out/snaps/\\.snapshot-files|$out/music\\.wav)\"" <<<"$written" |
  grep -v -E '^[0-9]+ +ftruncate\([0-9]+, 0\)')
if [ -n "$elsewhere" ]; then
  fail "outputs: writes outside the asked paths:"
  echo "$elsewhere"
fi

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "no writes but the asked ones"
