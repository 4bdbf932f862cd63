#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck disable=SC2317  # the helpers below are called through eval of the case table
# Outputs that cannot be written, and outputs that would lie over an input:
# one table of cases, each run of magview or twister with its exact exit code
# and the exact last line on standard error, then what must be true of the
# files afterwards (no partial snapshot, picture or WAV; the inputs as they
# were). Full and read-only file systems are small tmpfs mounts inside the
# test's folder; the cases that need them are skipped (exit 77, with the
# reason) only where mounting is not possible. Nothing outside the test's
# folder is changed: the issue is a copy, and the sample issue is compared
# before and after.
#
#   output_failures.sh MAGVIEW TWISTER ISSUE_DIR [sanitized]
set -uo pipefail
magview=$(realpath "$1")
twister=$(realpath "$2")
source_issue=$(realpath "$3")
sanitized=${4:-}

work=$(mktemp -d)
mounts=()
cleanup() {
  for m in "${mounts[@]}"; do umount -l "$m" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
cp -r "$source_issue" I
before=$(cd "$source_issue" && find . -type f -exec sha1sum {} + | sort)
walk="down enter pgdn down down esc up enter esc esc"

# tmpfs mounts: full/ (64 KB, for a full disk) and ro/ (read-only).
can_mount=1
mkdir full ro
if mount -t tmpfs -o size=64k,mode=0777 tmpfs full 2>"$work/mount.err"; then
  mounts+=("$work/full")
  mount -t tmpfs -o ro,size=64k tmpfs ro && mounts+=("$work/ro")
else
  can_mount=0
  echo "cannot mount a tmpfs here ($(cat "$work/mount.err")): the full and read-only cases are skipped"
fi

failures=0
skipped=0
fail() {
  echo "FAIL $case_name: $*"
  failures=$((failures + 1))
}

# A snapshot folder's files are whole: each JSON one object ending in "}",
# each PNG a PNG to its IEND chunk.
whole_snapshots() {
  local dir=$1 f
  for f in "$dir"/*.json; do
    [ -e "$f" ] || continue
    [ "$(tail -c 2 "$f")" = "}" ] || { echo "$f is cut short"; return 1; }
  done
  for f in "$dir"/*.png; do
    [ -e "$f" ] || continue
    if [ "$(head -c 4 "$f" | tail -c 3)" != PNG ] || [ "$(tail -c 8 "$f" | head -c 4)" != IEND ]; then
      echo "$f is cut short"
      return 1
    fi
  done
}

u32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
# A WAV whose header's sizes are those of its data.
whole_wav() {
  local size
  size=$(stat -c %s "$1")
  if [ "$(u32 "$1" 4)" != $((size - 8)) ] || [ "$(u32 "$1" 40)" != $((size - 44)) ] ||
    [ "$size" -le 44 ]; then
    echo "$1: header says $(u32 "$1" 40) data bytes for a file of $size"
    return 1
  fi
}

# The cases: name % needs (mount, nosan or -) % exit code % last line on
# standard error (W is the test's folder; ~ before a regular expression) %
# command % check afterwards.
cases=(
  "snapshots on a full disk%mount%74%~^magview: cannot write full/s/000[1-4]\\.(json|png): No space left on device$%M --snapshots full/s --png --keys '$walk'%whole_snapshots full/s"
  "--audio on a full disk%mount%74%magview: cannot write W/full/a.wav: No space left on device (the partial file is removed)%M --keys 'wait:60000 esc esc' --audio W/full/a.wav%test ! -e full/a.wav"
  "snapshots into a read-only folder%mount%74%magview: cannot write in ro: Read-only file system%M --snapshots ro --keys '$walk'%test -z \"\$(ls ro)\""
  "snapshot folder made in a read-only one%mount%74%magview: cannot make the snapshot directory ro/s: Read-only file system%M --snapshots ro/s --keys '$walk'%true"
  "--audio into a read-only folder%mount%74%magview: cannot write ro/a.wav: Read-only file system%M --audio ro/a.wav --keys '$walk'%true"
  "--audio /dev/full%-%74%magview: cannot write /dev/full: No space left on device%M --audio /dev/full --keys '$walk'%true"
  "standard output on a full device%-%74%magview: cannot write standard output: No space left on device%M --keys '$walk' >/dev/full%true"
  "twister's standard output on a full device%-%74%twister: cannot write standard output: No space left on device%T --keys 'space space space' >/dev/full%true"
  "--help on a full device%-%74%magview: cannot write standard output: No space left on device%\"\$magview\" --help >/dev/full%true"
  "pictures with memory for a few threads%nosan%0%%ulimit -v 65536; M --snapshots v --png --keys '$walk'%test \"\$(ls v/*.png | wc -l)\" = 11 && whole_snapshots v"
  "pictures with memory for no thread at all%nosan%0%%ulimit -v 32000; M --snapshots v --png --keys '$walk'%test \"\$(ls v/*.png | wc -l)\" = 11 && whole_snapshots v"
  "pictures and sound with 8 descriptors%nosan%0%%ulimit -n 8; M --snapshots n --png --audio n.wav --keys '$walk'%test \"\$(ls n/*.png | wc -l)\" = 11 && whole_snapshots n && whole_wav n.wav"
  "--audio onto the music module%-%64%magview: --audio: refusing to write I/res2/musica.hsc: it is inside the input folder I/res2%M --audio I/res2/musica.hsc --keys '$walk'%true"
  "--audio onto a hard link of the module%-%64%magview: --audio: refusing to write hard.hsc: it is the input I/res2/musica.hsc%ln -f I/res2/musica.hsc hard.hsc; M --audio hard.hsc --keys '$walk'%true"
  "--snapshots into the data folder%-%64%magview: --snapshots: refusing to write I/res2/../res2/snaps: it is inside the input folder I/res2%M --snapshots I/res2/../res2/snaps --keys '$walk'%test ! -e I/res2/snaps"
  "--audio on a full disk through a link%mount%74%magview: cannot write l.wav: No space left on device (the partial file it names is left empty)%ln -s full/t.wav l.wav; M --keys 'wait:60000 esc esc' --audio l.wav%test -L l.wav && test -e full/t.wav && test ! -s full/t.wav"
  "--audio under a file-size limit%-%74%magview: cannot write f.wav: File too large (the partial file is removed)%ulimit -f 10; M --keys 'wait:60000 esc esc' --audio f.wav%test ! -e f.wav"
  "snapshots under a file-size limit%-%74%magview: cannot write f/0001.json: File too large%ulimit -f 10; M --snapshots f --keys '$walk'%whole_snapshots f"
  "--audio a named pipe with no reader, then SIGTERM%-%143%magview: ended by SIGTERM while fifo waited for a reader%mkfifo fifo; \"\$magview\" --display=none -C I --audio fifo --keys '$walk' & sleep 0.5; kill -TERM \$!; wait \$!%true"
  "--audio a named pipe with a reader%-%0%%mkfifo fifo; cat fifo >got.wav & M --audio fifo --opl=mame --keys 'wait:1000 esc esc'%wait; test \"\$(u32 got.wav 40)\" = 4294967295 && test \"\$(stat -c %s got.wav)\" -gt 44"
  "--snapshots as the data folder in another letter case%-%64%magview: --snapshots: refusing to write I/res2: it would be the data folder res2 of I%mv I/res2 I/RES2; M --snapshots I/res2 --keys '$walk'; rc=\$?; test -e I/res2 && rc=99; mv I/RES2 I/res2; exit \$rc%true"
  "--audio in the data folder in another letter case%-%64%magview: --audio: refusing to write I/Res2/a.wav: it would be the data folder res2 of I%mv I/res2 I/RES2; M --audio I/Res2/a.wav --keys '$walk'; rc=\$?; test -e I/Res2 && rc=99; mv I/RES2 I/res2; exit \$rc%true"
  "too few descriptors to list the issue folder%nosan%4%~^magview: cannot open the program's own file .*: too many open files$%for fd in /proc/\$\$/fd/*; do fd=\${fd##*/}; ((fd > 2)) && eval \"exec \$fd>&-\"; done; ulimit -n 4; M --keys '$walk'%true"
  "standard output closed by its reader%-%141%magview: ended by SIGPIPE%{ sleep 0.3; M --snapshots p --png --audio p.wav --keys '$walk'; echo \$? >p.rc; } | true; exit \$(cat p.rc)%whole_snapshots p && whole_wav p.wav && test \"\$(ls p/*.png | wc -l)\" = 11"
)

for entry in "${cases[@]}"; do
  IFS='%' read -r case_name needs want_rc want_err command check <<<"$entry"
  if [ "$needs" = mount ] && [ "$can_mount" = 0 ]; then
    skipped=$((skipped + 1))
    echo "skip $case_name (no tmpfs)"
    continue
  fi
  if [ "$needs" = nosan ] && [ -n "$sanitized" ]; then
    # The sanitizers reserve terabytes of address space and open files of
    # their own: their runtime fails under these limits before the program
    # does. The normal build runs the case.
    echo "skip $case_name (the sanitizers' runtime cannot run under this limit)"
    continue
  fi
  rm -rf full/* v n p p.wav p.rc n.wav hard.hsc l.wav f.wav f fifo got.wav 2>/dev/null
  script="M() { \"\$magview\" --display=none -C I \"\$@\"; }; T() { \"\$twister\" --display=none \"\$@\"; }; ${command//W/$work}"
  magview=$magview twister=$twister bash -c "$script" >"$work/out" 2>"$work/err"
  rc=$?
  want_err=${want_err//W/$work}
  last_err=$(tail -n 1 "$work/err")
  if [ "$rc" != "$want_rc" ]; then
    fail "exit code $rc, not $want_rc ($(tr '\n' ' ' <"$work/err"))"
  elif [ -z "$want_err" ] && [ -s "$work/err" ]; then
    fail "standard error: $(cat "$work/err")"
  elif [ "${want_err:0:1}" = "~" ] && ! [[ $last_err =~ ${want_err:1} ]]; then
    fail "standard error ends \"$last_err\", not one of \"${want_err:1}\""
  elif [ -n "$want_err" ] && [ "${want_err:0:1}" != "~" ] && [ "$last_err" != "$want_err" ]; then
    fail "standard error ends \"$last_err\", not \"$want_err\""
  elif ! found=$(eval "$check" 2>&1); then
    fail "afterwards: $check: $found"
  else
    echo "ok   $case_name"
  fi
done

cmp -s "$source_issue/res2/musica.hsc" I/res2/musica.hsc || { case_name=inputs; fail "the copy's music module changed"; }
after=$(cd "$source_issue" && find . -type f -exec sha1sum {} + | sort)
[ "$before" = "$after" ] || { case_name=inputs; fail "the sample issue changed"; }
((failures == 0)) || { echo "$failures case(s) failed"; exit 1; }
((skipped == 0)) || exit 77
exit 0

