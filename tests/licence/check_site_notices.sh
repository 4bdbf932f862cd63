#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The licence texts that must travel with every copy of a site: a site that
# `magtool export html` writes of the sample issue, and the web build's own
# site when it is there, each hold notices.html with the project's licence
# (the GPL's text), each font's licence, and, when the web build compiles in
# Nuked OPL3, its notice with the LGPL's text and where its source is; every
# page links to it. A shelf site (`magtool export site`) of the sample
# issues too. Skipped (77) when magtool has no web edition.
#   check_site_notices.sh SOURCE_DIR MAGTOOL SAMPLE_ISSUE [WEB_SITE_DIR]
set -uo pipefail
source_dir=$1 magtool=$2 issue=$3 web_site=${4:-}
work=$(mktemp -d /tmp/kormalinta-notices-XXXXXX)
trap 'rm -rf "$work"' EXIT
if ! "$magtool" export html "$issue" "$work/site" >"$work/export.log" 2>&1; then
  grep -q "without the web edition" "$work/export.log" && { echo "SKIP: no web edition"; exit 77; }
  cat "$work/export.log"
  echo "FAIL: magtool export html"
  exit 1
fi
needed=("GNU GENERAL PUBLIC LICENSE" "Version 3, 29 June 2007" "END OF TERMS AND CONDITIONS"
  "Copyright © 2000, 2001 by Dmitry Bolkhovityanov" "SIL OPEN FONT LICENSE Version 1.1"
  "Copyright (c) 2010 Dimitar Toshkov Zhekov")
if grep -qs nukedopl "$source_dir"/scripts/* "$source_dir"/cmake/* "$source_dir"/CMakeLists.txt \
  "$source_dir"/*/CMakeLists.txt "$source_dir"/*/*/CMakeLists.txt; then
  needed+=("Nuked OPL3" "Alexey Khokholov" "GNU LESSER GENERAL PUBLIC LICENSE"
    "Version 2.1, February 1999" "source package <b>adplug</b>")
fi
failures=0
check_site() {
  local site=$1 page phrase
  [ -f "$site/notices.html" ] || {
    echo "FAIL: $site has no notices.html"
    failures=$((failures + 1))
    return
  }
  for phrase in "${needed[@]}"; do
    grep -qF -- "$phrase" "$site/notices.html" || {
      echo "FAIL: $site/notices.html lacks \"$phrase\""
      failures=$((failures + 1))
    }
  done
  local link
  while IFS= read -r page; do
    [ "$page" = "$site/notices.html" ] && continue
    link=$(grep -o 'href="[^"]*notices\.html"' "$page" | head -n 1 | sed 's/^href="//; s/"$//')
    if [ -z "$link" ] || [ ! -f "$(dirname "$page")/$link" ]; then
      echo "FAIL: $page does not link to the site's notices.html"
      failures=$((failures + 1))
    fi
  done < <(find "$site" -name '*.html')
}
check_site "$work/site"
if "$magtool" export site "$issue" "$issue/../issue2" "$work/shelf" >"$work/shelf.log" 2>&1; then
  check_site "$work/shelf"
else
  cat "$work/shelf.log"
  echo "FAIL: magtool export site"
  failures=$((failures + 1))
fi
[ -n "$web_site" ] && [ -d "$web_site" ] && check_site "$web_site"
if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "every site carries its notices (${#needed[@]} texts checked)"
