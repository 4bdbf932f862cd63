#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Rebuilds the sample issues, examples/issueN/res2/, from their sources in
# examples/issueN-src/ with `magtool build`, which then checks each as
# `magtool check` does. The font (scripts/make_fonts.sh), the music modules
# (examples/make_music.cpp) and the second issue's picture source
# (examples/make_intro.cpp) are made apart and left as they are.
#
# Usage: scripts/make_sample_issue.sh
# The tool is $MAGTOOL if set, else build/tools/magtool/magtool (built first).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${MAGTOOL:-}
if [ -z "$tool" ]; then
  "$root/scripts/build" "$root/build" >/dev/null
  tool=$root/build/tools/magtool/magtool
fi
for n in 1 2; do
  "$tool" build "$root/examples/issue$n-src" "$root/examples/issue$n"
done
