#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every C++ file of the checkout is as the committed .clang-format lays it
# out. Skipped (77) without clang-format or outside a git checkout.
#   check_format.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 2
command -v clang-format >/dev/null || { echo "no clang-format"; exit 77; }
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null) || { echo "not a git checkout"; exit 77; }
[ -n "$files" ] || { echo "no files"; exit 77; }
# shellcheck disable=SC2086
if ! out=$(clang-format --dry-run -Werror $files 2>&1); then
  echo "$out" | grep -E '^[^ ].*: (error|warning):' | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  echo "run: clang-format -i FILE"
  exit 1
fi
echo "all $(echo "$files" | wc -l) files formatted"
