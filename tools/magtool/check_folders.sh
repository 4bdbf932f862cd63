#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# magtool's folders' arrows, held: a file of base/, formats/, checks/,
# jobs/ or commands/ includes magtool's headers only from its own folder
# and the folders before it in that list (main.cpp may include any). Prints
# each include against the order; exit 1 if any.
# With --catches, checks itself instead: a scratch copy with one include
# against the order must fail and name it; the copy as it is must pass.
#   check_folders.sh [--catches] MAGTOOL_DIR
set -euo pipefail
order=(base formats checks jobs commands)

check() {
  local dir=$1 broken=0 checked=0 rank=0 folder file line to allowed
  for folder in "${order[@]}"; do
    allowed="${order[*]:0:rank+1}"
    for file in "$dir/$folder"/*.cpp "$dir/$folder"/*.h; do
      [ -e "$file" ] || continue
      while IFS= read -r line; do
        checked=$((checked + 1))
        to=${line#*\"tools/magtool/}
        to=${to%%/*}
        if [[ " $allowed " != *" $to "* ]]; then
          echo "$folder/${file##*/}: includes $to/ (it may include only: $allowed)"
          broken=$((broken + 1))
        fi
      done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"tools/magtool/[^/"]+/' "$file" || true)
    done
    rank=$((rank + 1))
  done
  echo "magtool folders: $checked includes, $broken against the order"
  ((broken == 0))
}

catches() {
  local scratch out failures=0
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' RETURN
  cp -r "$1"/. "$scratch"
  check "$scratch" >/dev/null || { echo "FAIL: the copy as it is fails"; failures=1; }
  echo '#include "tools/magtool/jobs/issue_build.h"' >>"$scratch/formats/pcx.cpp"
  if out=$(check "$scratch") || ! grep -q '^formats/pcx.cpp: includes jobs/' <<<"$out"; then
    echo "FAIL: formats/pcx.cpp including jobs/ not refused ($out)"
    failures=$((failures + 1))
  else
    echo "ok: $(grep '^formats/pcx.cpp:' <<<"$out")"
  fi
  ((failures == 0))
}

if [ "${1:-}" = --catches ]; then
  catches "$2"
else
  check "$1"
fi
