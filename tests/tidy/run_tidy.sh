#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# clang-tidy over the project's own .cpp files in BUILD_DIR's
# compile_commands.json, with the committed .clang-tidy: fails on any warning.
# The test files (*_test.cpp) go without the static analyzer, whose walk of
# every path through GoogleTest's macros costs minutes and finds nothing the
# tests' own runs under the sanitizers do not. Skipped (77) only outside a git
# checkout; a missing clang-tidy is a failure (scripts/install-deps installs it).
#   run_tidy.sh SOURCE_DIR BUILD_DIR [JOBS]   (JOBS: all the processors)
set -uo pipefail
source_dir=$1
build_dir=$2
jobs=${3:-$(nproc)}
for tool in run-clang-tidy clang-tidy clang-apply-replacements; do
  command -v "$tool" >/dev/null || { echo "FAIL: no $tool (scripts/install-deps installs clang-tidy)"; exit 1; }
done
[ -f "$build_dir/compile_commands.json" ] || { echo "FAIL: no $build_dir/compile_commands.json"; exit 1; }
cd "$source_dir" || exit 2
tracked=$(git ls-files '*.cpp' 2>/dev/null) || { echo "not a git checkout"; exit 77; }

# The tracked .cpp files the build compiles (not generated ones in the build
# folder), as one anchored pattern each for run-clang-tidy.
pattern_of() { sed -e 's/[.+]/\\&/g' -e "s|^|^$PWD/|" -e 's/$/$/'; }
programs=$(grep -v '_test\.cpp$' <<<"$tracked" | pattern_of)
tests=$(grep '_test\.cpp$' <<<"$tracked" | pattern_of)

out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
# The analyzer in its shallow mode (less inlining across calls, fewer paths
# walked): a sixth less CPU time, and the tree was as clean in the deep mode.
shallow=(-extra-arg=-Xclang -extra-arg=-analyzer-config -extra-arg=-Xclang -extra-arg=mode=shallow)
# shellcheck disable=SC2086 # one pattern a word
run-clang-tidy -quiet -j "$jobs" -p "$build_dir" "${shallow[@]}" $programs >"$out" 2>&1 || status=1
# shellcheck disable=SC2086
run-clang-tidy -quiet -j "$jobs" -p "$build_dir" -checks=-clang-analyzer-* $tests >>"$out" 2>&1 ||
  status=1
# The findings, without run-clang-tidy's list of commands and counts.
grep -vE '^(clang-tidy[-0-9]* |[0-9]+ warnings? (and [0-9]+ errors? )?generated\.|Suppressed [0-9]+ warnings|Use -header-filter|Error while processing)' "$out" |
  sed 's/\x1b\[[0-9;]*m//g'
if ((status)); then
  echo "FAIL: clang-tidy found the problems above"
  exit 1
fi
echo "clang-tidy: no warnings in $(grep -cE '^clang-tidy[-0-9]* ' "$out") files"
