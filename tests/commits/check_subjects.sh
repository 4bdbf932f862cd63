#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Commit subjects of at most 72 characters (git's convention: a short
# subject, the why in the body) on every commit after FIRST, merges
# included; the history before it stays as it was written. Prints each
# longer subject; exit 1 if any. Skipped (77) outside a git checkout or
# when FIRST is not in the history (a shallow clone).
#   check_subjects.sh SOURCE_DIR [FIRST]
set -euo pipefail
first=${2:-2f286f48baa7252e69163176103bf7cc93861679}
limit=72
cd "$1"
if ! git merge-base --is-ancestor "$first" HEAD 2>/dev/null; then
  echo "not a git checkout with $first in its history"
  exit 77
fi
# Characters, not bytes, where the locale allows.
export LC_ALL=C.UTF-8
checked=0 long=0
while IFS=' ' read -r commit subject; do
  checked=$((checked + 1))
  if ((${#subject} > limit)); then
    echo "$commit: subject of ${#subject} characters (at most $limit): $subject"
    long=$((long + 1))
  fi
done < <(git log --format='%h %s' "$first..HEAD")
echo "subjects: $checked commits after ${first:0:7}, $long longer than $limit characters"
((long == 0))
