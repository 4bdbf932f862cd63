#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_layers.sh fails on an include across a forbidden arrow: a scratch
# copy of the sources, one forbidden include added at a time, must fail and
# name it; so must a source in a folder with no rule; the copy as it is must
# pass. Skipped (77) outside a git checkout.
#   check_layers_catches.sh SOURCE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$1"
tracked=$(git ls-files '*.cpp' '*.h' 2>/dev/null) || {
  echo "not a git checkout"
  exit 77
}
tar -cf - -T - <<<"$tracked" | tar -xf - -C "$scratch"
git -C "$scratch" init -q && git -C "$scratch" add -A
failures=0
"$here/check_layers.sh" "$scratch" >/dev/null || { echo "FAIL: the copy as it is fails"; failures=1; }
# file | the line added
cases=(
  'reader/program_flow.cpp|#include "host/core/host_options.h"'
  'platform/pc.h|#include "music/resident_player.h"'
  'vga/pcx_picture.cpp|#include "reader/magazine_index.h"'
  'host/core/key_script.cpp|#include "reader/program_flow.h"'
  'host/core/run_end.cpp|#include "host/native/wav_writer.h"'
  'host/live/live_host.cpp|#include "host/window/window_host.h"'
  'twister/twister_renderer.cpp|#include <SDL2/SDL.h>'
  'music/hsc_replayer.cpp|#include "tests/support/process.h"'
  'tools/magtool/main.cpp|#include "twister/twister_tables.h"'
  'tools/magtool/formats/font.h|#include <SDL.h>'
  'bench/twister_frame_bench.cpp|#include "reader/program_flow.h"'
  'fuzz/fuzz_hsc.cpp|#include "apps/program_main.h"'
  'tests/support/test_machine.cpp|#include "host/core/key_script.h"'
  'examples/make_music.cpp|#include "vga/pcx_picture.h"'
  'host/core/run_end.cpp|#include "tools/magtool/base/common.h"'
  'gadgets/probe.cpp|#include "platform/pc.h"'
)
for c in "${cases[@]}"; do
  file=${c%%|*} line=${c#*|}
  mkdir -p "$(dirname "$scratch/$file")"
  touch "$scratch/$file"
  cp "$scratch/$file" "$scratch/$file.orig"
  echo "$line" >>"$scratch/$file"
  git -C "$scratch" add "$file"
  if out=$("$here/check_layers.sh" "$scratch" 2>&1) || ! grep -q "^$file:" <<<"$out"; then
    echo "FAIL: $file with $line: not refused ($out)"
    failures=$((failures + 1))
  else
    echo "ok: $(grep "^$file:" <<<"$out")"
  fi
  if [[ -s "$scratch/$file.orig" ]]; then
    mv "$scratch/$file.orig" "$scratch/$file"
  else
    git -C "$scratch" rm -qf "$file" && rm "$scratch/$file.orig"
  fi
done
((failures == 0))
