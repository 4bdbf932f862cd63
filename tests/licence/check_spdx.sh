#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source and script file of the checkout names its licence in an
# SPDX-License-Identifier line among its first three lines (after a #! line
# or a doctype). The sample issues' data (examples/) and the fuzz corpus are
# not the project's code and are left out. Skipped (77) outside a git checkout.
#   check_spdx.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 2
files=$(git ls-files 2>/dev/null) || { echo "not a git checkout"; exit 77; }
missing=0
checked=0
while IFS= read -r file; do
  [ -f "$file" ] || continue
  case $file in
    examples/* | fuzz/corpus/*) continue ;;
    *.cpp | *.h | *.c | *.mjs | *.js | *.css | *.html | *.py | *.sh | *.cmake | *CMakeLists.txt | *.in) ;;
    *) [[ $(head -c 2 -- "$file") == '#!' ]] || continue ;;
  esac
  checked=$((checked + 1))
  if ! head -n 3 -- "$file" | grep -q 'SPDX-License-Identifier: '; then
    echo "$file: no SPDX-License-Identifier line at its top"
    missing=$((missing + 1))
  fi
done <<<"$files"
if ((missing)); then
  echo "$missing of $checked files lack the line (add '// SPDX-License-Identifier: GPL-3.0-or-later', or '# ...' after a #! line)"
  exit 1
fi
echo "all $checked source and script files name their licence"
