#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The sample issues' generated files, made again and compared byte for byte
# with the committed ones.
#   check_generated.sh SOURCE_DIR MAKE_MUSIC MAKE_INTRO MAGTOOL
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: check_generated.sh SOURCE_DIR MAKE_MUSIC MAKE_INTRO MAGTOOL" >&2; exit 2; }
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
same() {  # committed made-again
  if cmp -s "$1" "$2"; then
    echo "ok: ${1#"$root"/}"
  else
    echo "FAIL: ${1#"$root"/} differs from what its generator makes"
    failures=$((failures + 1))
  fi
}
"$2" "$work/musica1.hsc" >/dev/null
same "$root/examples/issue1/res2/musica.hsc" "$work/musica1.hsc"
"$2" "$work/musica2.hsc" --second >/dev/null
same "$root/examples/issue2/res2/musica.hsc" "$work/musica2.hsc"
"$3" "$work/intro.png" >/dev/null
same "$root/examples/issue2-src/intro.png" "$work/intro.png"
MAGTOOL=$4 "$root/scripts/make_fonts.sh" "$work" 2>/dev/null
same "$root/platform/builtin_font_8x16.cpp" "$work/platform/builtin_font_8x16.cpp"
same "$root/examples/issue1/res2/fe_8x16.fnt" "$work/examples/issue1/res2/fe_8x16.fnt"
((failures == 0))
