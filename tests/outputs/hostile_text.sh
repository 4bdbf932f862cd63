#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# No escape sequence from data reaches a terminal: every magtool subcommand
# and magview run over sources, data and names laden with escape sequences
# (OSC 52, CSI 2J, OSC 8, C1 controls raw and in UTF-8, a lone ESC), and
# what each writes on standard output and standard error is valid UTF-8 with
# no control character but newline and tab (no C0, DEL or C1). Letters
# beyond ASCII (the sample issue's Spanish) pass as they are.
#
#   hostile_text.sh MAGTOOL MAGVIEW ISSUE_DIR SOURCES_DIR
set -uo pipefail
magtool=$(realpath "$1")
magview=$(realpath "$2")
issue=$(realpath "$3")
sources=$(realpath "$4")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

osc52=$'\e]52;c;cHduZWQ=\a'
csi=$'\e[2J'
osc8=$'\e]8;;http:x.invalid\e\\'
c1_raw=$'\x9b2J\x9d0;x\x07'
c1_utf8=$'\xc2\x9b2J\xc2\x9d'
lone=$'\e'
evil="$osc52$csi$osc8$c1_raw$c1_utf8$lone"
# A name with all of them (no slash, no NUL: any other byte may name a file),
# and one that is UTF-8 (for sources, which must be).
name="n${evil}"
utf8_name="n$osc52$csi$osc8$c1_utf8$lone"

# Sources: an article whose tags and text carry the sequences, an index that
# names a file with them, a folder named with them.
cp -r "$sources" src
printf 'Uno\n{fg:%s}x{bg:%s}\n%s\n' "$osc52" "$csi" "$evil" >src/articles/editor.txt
n=$utf8_name awk '/^El modo texto </ { $0 = "El modo texto <" ENVIRON["n"] ".TXT" } { print }' src/kormalin.ini >ini &&
  mv ini src/kormalin.ini
cp -r "$issue" I
printf '[intro_img]\n%s.pcx\n[sound]\nmusica.hsc\n[articulos]\nUno <%s\n[fin_articulos]\n' \
  "$name" "$name" >I/res2/kormalin.ini
mkdir "D$evil"
cp -r "$issue/res2" "D$evil/res2"
printf '%s' "$evil" >"$name"
printf 'a\x1b[2Jb\x9b\n' >art.txt

failures=0
# Runs `$@` and checks its two streams; the exit code does not matter here.
run() {
  "$@" >out 2>err </dev/null
  local stream
  for stream in out err; do
    if ! perl -0777 -MEncode -ne '
        my $t = eval { Encode::decode("UTF-8", $_, Encode::FB_CROAK) };
        exit 2 unless defined $t;
        exit 1 if $t =~ /[\x00-\x08\x0B-\x1F\x7F-\x9F]/;' "$stream"; then
      echo "FAIL $(printf '%q ' "${@##*/}" | cut -c1-200): standard ${stream/err/error} holds:"
      od -An -c "$stream" | head -n 8
      failures=$((failures + 1))
      return
    fi
  done
  echo "ok   $(printf '%q ' "${@##*/}" | cut -c1-100)"
}

T=$magtool
run "$T" "$evil"
run "$T" check "--$evil"
run "$T" check I
run "$T" check --json I
run "$T" check "D$evil"
run "$T" check "$name"
run "$T" article encode src/articles/editor.txt -o a.bin
run "$T" article encode "$name" -o a.bin
run "$T" article decode art.txt -o "$name.out"
run "$T" article decode "$name" -o a.txt
run "$T" screen render "$name" -o s.png
run "$T" screen import "$name" -o s.bin
run "$T" screen export "$name" -o s.ans --title "$evil" --author "$evil"
run "$T" pcx from-png "$name" -o p.pcx
run "$T" pcx to-png "$name" -o p.png
run "$T" font convert "$name" -o f.fnt
run "$T" font specimen "$name" -o f.png
run "$T" pack "$magview" "$name" -o packed
run "$T" list "$name"
run "$T" unpack "$name" -o u
run "$T" music render "$name" m.wav
run "$T" export html I site
run "$T" export html "D$evil" "site$evil"
run "$T" find "D$evil" I revista
run "$T" find I "$evil"
run "$T" export site "D$evil" I "site2$evil"
run "$T" build src out
run "$T" build "$name" out
run "$T" new "D$evil/new" --name "$evil"

M() { run "$magview" --display=none "$@"; }
M -C I --keys 'esc esc'
M -C "D$evil" --keys 'esc esc'
M -C "$name" --keys 'esc esc'
M -C "D$evil" --snapshots "D$evil/x/$name" --keys 'esc esc'
M -C "D$evil" --audio "$name/a.wav" --keys 'esc esc'
M -C I --keys "$evil"
M "--$evil"

((failures == 0)) || { echo "$failures run(s) let a control character through"; exit 1; }
echo "no control character reached standard output or error"
