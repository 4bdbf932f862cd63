#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The web edition in a browser: run.sh WEB_BUILD MAGVIEW TWISTER ISSUE
# Builds the web edition into WEB_BUILD (scripts/build-web), then runs
# web.test.mjs on its site folder. Exit 77 (skipped) only when em++,
# chromium or node is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 4 ] || { echo "usage: run.sh WEB_BUILD MAGVIEW TWISTER ISSUE" >&2; exit 2; }
if ! command -v em++ >/dev/null; then echo "skipped: no em++ on PATH" >&2; exit 77; fi
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$chromium" ]; then echo "skipped: no chromium on PATH" >&2; exit 77; fi
if ! command -v node >/dev/null; then echo "skipped: no node on PATH" >&2; exit 77; fi
"$here/../../scripts/build-web" "$1" >/dev/null
"$here/setup.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
CHROMIUM="$chromium" node "$here/web.test.mjs" "$1/site" "$2" "$3" "$4" "$work"
