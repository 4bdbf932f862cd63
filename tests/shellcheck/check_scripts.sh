#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every shell script of the checkout (*.sh, and any file whose first line
# starts a shell) passes shellcheck. Skipped (77) without shellcheck or
# outside a git checkout.
#   check_scripts.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 2
command -v shellcheck >/dev/null || { echo "no shellcheck"; exit 77; }
shebang='^#!.*[/ ](ba|da)?sh( |$)'
# Files with a shell's #! line anywhere, then those where it is the first.
candidates=$(git grep -lIE "$shebang" 2>/dev/null; git ls-files '*.sh' '*.bash' 2>/dev/null) ||
  { echo "not a git checkout"; exit 77; }
scripts=()
while IFS= read -r file; do
  [ -f "$file" ] || continue
  case $file in
    *.sh | *.bash) scripts+=("$file") ;;
    *) head -n 1 -- "$file" | grep -qE "$shebang" && scripts+=("$file") ;;
  esac
done < <(sort -u <<<"$candidates")
((${#scripts[@]})) || { echo "no scripts"; exit 77; }
if ! shellcheck -x -- "${scripts[@]}"; then
  echo "shellcheck found problems in the scripts above"
  exit 1
fi
echo "all ${#scripts[@]} scripts pass shellcheck"
