#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Outputs checked on what was opened, not on a name: RUNS runs of magview
# with --audio out.wav while another process flips out.wav between a plain
# file and a link to the issue's music module, and RUNS runs reading an
# issue folder that is flipped between two issues. Afterwards the module is
# the same (no run wrote over it), and every run read from one issue only. Prints the counts; exit 1 on any.
#
#   output_race.sh MAGVIEW ISSUE_DIR [RUNS]
set -uo pipefail
magview=$(realpath "$1")
source_issue=$(realpath "$2")
runs=${3:-200}

work=$(mktemp -d)
flipper=
cleanup() {
  [ -n "$flipper" ] && kill "$flipper" 2>/dev/null && wait "$flipper" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
cp -r "$source_issue" I
module=$(sha1sum <I/res2/musica.hsc)

# --audio through a link swapped in: counted as the runs after which the
# module is no longer what it was (each such run is put right for the next).
# (perl, with no process started per flip: a flip takes microseconds.)
flip_output() {
  exec perl -e 'my $m = shift; while (1) {
    symlink($m, "out.wav"); unlink("out.wav"); open(my $f, ">", "out.wav"); close($f); unlink("out.wav") }' \
    "$work/I/res2/musica.hsc"
}
flip_output &
flipper=$!
overwrites=0
for ((i = 0; i < runs; i++)); do
  "$magview" --display=none -C I --audio out.wav --opl=mame --keys 'esc esc' >/dev/null 2>>audio.err
  if [ "$(sha1sum <I/res2/musica.hsc)" != "$module" ]; then
    overwrites=$((overwrites + 1))
    cp "$source_issue/res2/musica.hsc" I/res2/musica.hsc
  fi
done
kill "$flipper" && wait "$flipper" 2>/dev/null
flipper=
echo "--audio flipped to a link to the module: $overwrites of $runs runs wrote over it"

# The issue folder swapped for a link to another issue, whose index names
# its picture and music otro.pcx and otra.hsc (it has no intro.pcx and no
# musica.hsc): a run that reads all from one folder ends well, one that
# reads the index from one and a file from the other stops with file not
# found.
mkdir other
cp -r I/res2 other/res2
mv other/res2/intro.pcx other/res2/otro.pcx
mv other/res2/musica.hsc other/res2/otra.hsc
sed -i 's/^intro\.pcx/otro.pcx/; s/^musica\.hsc/otra.hsc/' other/res2/kormalin.ini
mv I issue
flip_folder() {
  exec perl -e 'while (1) {
    symlink("issue", "I.new"); rename("I.new", "I"); symlink("other", "I.new"); rename("I.new", "I") }'
}
flip_folder &
flipper=$!
mixed=0
for ((i = 0; i < runs; i++)); do
  "$magview" --display=none -C I --keys 'esc esc' >/dev/null 2>>folder.err ||
    mixed=$((mixed + 1))
done
kill "$flipper" && wait "$flipper" 2>/dev/null
flipper=
echo "-C I flipped between two issues: $mixed of $runs runs read from both"

((overwrites == 0 && mixed == 0)) || exit 1
exit 0
