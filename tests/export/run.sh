#!/usr/bin/env bash
# The web export in a browser: run.sh MAGTOOL MAGVIEW ISSUE
# Exports ISSUE with MAGTOOL, walks through it with MAGVIEW --png, then opens
# the site in headless Chromium, uses it with the keyboard and the mouse,
# and compares its screens with magview's pictures pixel for pixel.
# Exit 77 (skipped) only when chromium or node is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 3 ] || { echo "usage: run.sh MAGTOOL MAGVIEW ISSUE" >&2; exit 2; }
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$chromium" ]; then echo "skipped: no chromium on PATH" >&2; exit 77; fi
if ! command -v node >/dev/null; then echo "skipped: no node on PATH" >&2; exit 77; fi
"$here/setup.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
CHROMIUM="$chromium" node "$here/export.test.mjs" "$1" "$2" "$3" "$work"
