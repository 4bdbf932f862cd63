#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of each program, run as bash runs it: the words of the
# command line as bash splits them (an "=" is a word of its own), the
# completion function called, its offers compared, in a folder with two
# issue folders, a .wav and a text file.
#   run_completion_test.sh COMPLETION_DIR (the build's, with magtool's made)
set -uo pipefail
dir=$(realpath "$1")
work=$(mktemp -d /tmp/kormalinta-completion-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/issue1" "$work/issue2x" "$work/issue1/res2"
touch "$work/song.wav" "$work/notes.txt"

# offers FILE FUNCTION WORD... : the offers, one line each, sorted.
offers() {
  local file=$1 function=$2
  shift 2
  (cd "$work" && bash --norc --noprofile -c '
    file=$1 function=$2
    shift 2
    . "$file" || exit 1
    compopt() { :; }  # outside a completion bash refuses it
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort' bash "$file" "$function" "$@")
}
failures=0
# check PROGRAM "EXPECTED OFFERS" WORD... (the last word is the one completed)
check() {
  local program=$1 expected=$2
  shift 2
  local got
  got=$(offers "$dir/$program" "_$program" "$program" "$@" | xargs)
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $program $*<TAB>: offers \"$got\", not \"$expected\""
    failures=$((failures + 1))
  fi
}

check magview "terminal" --display = t
check magview "--display=terminal" --display=t  # "=" not among the word breaks
check magview "dosbox mame nuked portable" --opl = ''
check magview "--display=" --disp
check magview "issue1/ issue2x/" iss
check magview "issue1/ issue2x/" -C is
check magview "issue1/res2/" issue1/
check magview "issue1/ issue2x/ song.wav" --audio ''
check magview "--mute" --mu
check magview "--goto" --go
check twister "sharp smooth" --scaling = s
check twister "" --op
check twister "" iss
check magtool "export" ex
check magtool "html site" export ''
check magtool "--background --dither --fit --help --help-all --output --preview" pcx from-png --
check magtool "--preview" pcx from-png --dither --p
check magtool "--fade --help --help-all --seconds" music render --
check magtool "--help --help-all" list --
check magtool "--help --help-all --indexed --output --scale" pcx to-png --
check magtool "song.wav" article encode --output = s
check magtool "issue1/ issue2x/" article encode -o iss
check magtool "--name" new --na
check magtool "issue1/ issue2x/" check iss

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "completion test passed"
