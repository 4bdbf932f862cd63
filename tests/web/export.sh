#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# magtool export html in a browser: export.sh MAGTOOL MAGVIEW TWISTER ISSUE
# Exports ISSUE with MAGTOOL and runs export.test.mjs on the site. Exit 77
# (skipped) only when chromium or node is not installed, or when MAGTOOL was
# built without the web edition and there is no em++ to build it with.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 4 ] || { echo "usage: export.sh MAGTOOL MAGVIEW TWISTER ISSUE" >&2; exit 2; }
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$chromium" ]; then echo "skipped: no chromium on PATH" >&2; exit 77; fi
if ! command -v node >/dev/null; then echo "skipped: no node on PATH" >&2; exit 77; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$1" export html "$4" "$work/site" 2>"$work/export.log"; then
  cat "$work/export.log" >&2
  if grep -q "built without the web edition" "$work/export.log" && ! command -v em++ >/dev/null; then
    echo "skipped: magtool has no web edition (no em++ on PATH)" >&2
    exit 77
  fi
  exit 1
fi
"$here/setup.sh"
CHROMIUM="$chromium" node "$here/export.test.mjs" "$work/site" "$2" "$3" "$4" "$work" "$1"
