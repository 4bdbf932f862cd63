#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# magtool export site in a browser: site.sh MAGTOOL MAGVIEW EXAMPLES
# Exports the sample issues of EXAMPLES (issue1, issue2) and an issue the
# reader cannot read into one site, checks the export's exit status and
# words, and runs site.test.mjs on the site. Exit 77 (skipped) only when
# chromium or node is not installed, or when MAGTOOL was built without the
# web edition and there is no em++ to build it with.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 3 ] || { echo "usage: site.sh MAGTOOL MAGVIEW EXAMPLES" >&2; exit 2; }
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$chromium" ]; then echo "skipped: no chromium on PATH" >&2; exit 77; fi
if ! command -v node >/dev/null; then echo "skipped: no node on PATH" >&2; exit 77; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/broken/res2"
status=0
"$1" export site "$3/issue1" "$3/issue2" "$work/broken" "$work/site" 2>"$work/export.log" || status=$?
if grep -q "built without the web edition" "$work/export.log" && ! command -v em++ >/dev/null; then
  echo "skipped: magtool has no web edition (no em++ on PATH)" >&2
  exit 77
fi
if [ "$status" -ne 1 ] || ! grep -q "broken: the reader cannot read it" "$work/export.log"; then
  cat "$work/export.log" >&2
  echo "FAILED export site: exit $status, not 1 naming the unreadable issue" >&2
  exit 1
fi
echo "ok     export site: exit 1, naming the unreadable issue"
"$here/setup.sh"
CHROMIUM="$chromium" node "$here/site.test.mjs" "$work/site" "$2" "$3" "$work"
