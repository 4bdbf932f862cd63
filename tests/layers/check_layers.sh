#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers' arrows, held: every #include "DIR/..." in a layer's files
# names a layer it may use (apps -> reader/vga/twister -> platform <- host;
# music beside platform), and no layer below apps includes a header of SDL
# or of the terminal library. Inside host/, the portable layers (those the
# web edition builds, below) include no other host layer: the native ones
# (native/, headless/, audio/, window/, terminal/) may use them, not the
# other way round. Only the tests (*_test.cpp) may also include tests/.
# Above apps sit tools/ (magtool), bench/, fuzz/, tests/ and the generators
# in examples/ and packaging/: each may use what it uses today, and no layer
# includes them (but fuzz/, which fuzzes magtool's parsers). A .cpp or .h in
# a folder without a rule fails.
# Prints each include across a forbidden arrow; exit 1 if any.
#   check_layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"
declare -A may=(
  [platform]="platform"
  [music]="music platform"
  [vga]="vga platform music"
  [reader]="reader vga platform music"
  [twister]="twister vga platform music"
  [host]="host platform music"
  [apps]="apps host platform music reader vga twister kormalinta"
  [tools]="tools host platform music reader vga kormalinta"
  [bench]="bench host platform music vga twister"
  [fuzz]="fuzz host platform music reader vga tools"
  [tests]="tests platform twister kormalinta"
  [examples]="examples host music"
  [packaging]="packaging host"
)
portable_host="core render keys live web"
# The sources: those git tracks, or every file of the layers outside git.
files() {
  git ls-files '*.cpp' '*.h' 2>/dev/null || find "${!may[@]}" -type f
}
# A source outside every layer escapes the check: refuse it.
layers=$(IFS='|' && echo "${!may[*]}")
if files | grep -E '\.(cpp|h)$' | grep -vE "^($layers)/" | sed 's/$/: in a folder with no rule in check_layers.sh/' | grep .; then
  exit 1
fi
# One line "FILE:LINE:TEXT" for every #include of a layer's .cpp and .h.
files | grep -E '\.(cpp|h)$' | xargs grep -nHE '^[[:space:]]*#[[:space:]]*include' |
  awk -v rules="$(for l in "${!may[@]}"; do echo "$l ${may[$l]}"; done)" -v portable=" $portable_host " '
    BEGIN {
      n = split(rules, lines, "\n")
      for (i = 1; i <= n; ++i) { split(lines[i], w, " "); may[w[1]] = " " substr(lines[i], length(w[1]) + 2) " " }
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
      text = substr(rest, length(line) + 2)
      layer = file; sub(/\/.*/, "", layer)
      allowed = may[layer]
      if (file ~ /_test\.cpp$/) allowed = allowed "tests "
      ++checked
      if (match(text, /"[^"\/]+\//)) {
        to = substr(text, RSTART + 1, RLENGTH - 2)
        if (index(allowed, " " to " ") == 0) {
          print file ":" line ": " layer " includes " to "/ (it may include only:" substr(allowed, 1, length(allowed) - 1) ")"
          ++broken
        } else if (layer == "host" && to == "host" && split(file, part, "/") > 2 && index(portable, " " part[2] " ") &&
                   match(text, /"host\/[^"\/]+\//)) {
          into = substr(text, RSTART + 6, RLENGTH - 7)
          if (index(portable, " " into " ") == 0) {
            print file ":" line ": host/" part[2] " (portable) includes host/" into "/ (it may include only the portable" substr(portable, 1, length(portable) - 1) ")"
            ++broken
          }
        }
      } else if (layer !~ /^(apps|host|bench)$/ && text ~ /<(SDL|term\.h|curses\.h|ncurses)/) {
        print file ":" line ": " layer " includes a host library'"'"'s header: " text
        ++broken
      }
    }
    END {
      print "layers: " checked + 0 " includes, " broken + 0 " across a forbidden arrow"
      exit broken > 0
    }'
