#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Rebuilds the sample issue, examples/issue1/res2/, from its sources in
# examples/issue1-src/ with `magtool build`, which then checks it as
# `magtool check` does. The font (tools/make_fonts.sh) and the music module
# are made apart and left as they are.
#
# Usage: tools/make_sample_issue.sh
# The tool is $MAGTOOL if set, else build/tools/magtool/magtool (built first).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${MAGTOOL:-}
if [ -z "$tool" ]; then
  "$root/scripts/build" "$root/build" >/dev/null
  tool=$root/build/tools/magtool/magtool
fi
exec "$tool" build "$root/examples/issue1-src" "$root/examples/issue1"
