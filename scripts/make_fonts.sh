#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates the two code page 437 fonts from Debian's console fonts:
#   platform/builtin_font_8x16.cpp   the video BIOS's built-in 8x16 font (VGA16 face)
#   examples/issue1/res2/fe_8x16.fnt the sample issue's own font (Terminus 16)
# Both faces come from console-setup-linux. Each PSF of that package holds
# only the characters of its code set, so the FullGreek fonts (which have
# all the graphic and box-drawing characters) are taken first and the Uni2 /
# Uni3 fonts of the same face fill in the few Latin letters they lack.
#
# Usage: scripts/make_fonts.sh [OUT]
# Writes into the checkout, or into OUT (the same paths below it: the ctest
# generated_data compares them). The package must be installed
# (scripts/install-deps). The converter is `magtool font convert`: $MAGTOOL
# if set, else build/tools/magtool/magtool (built first).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
package=console-setup-linux
fonts=/usr/share/consolefonts

out=${1:-$root}
if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
  echo "make_fonts.sh: the Debian package $package is not installed (scripts/install-deps installs it)" >&2
  exit 1
fi
version=$(dpkg-query -W -f='${Version}' "$package")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

tool=${MAGTOOL:-}
if [ -z "$tool" ]; then
  "$root/scripts/build" "$root/build" >/dev/null
  tool=$root/build/tools/magtool/magtool
fi

for f in FullGreek-VGA16 Uni2-VGA16 FullGreek-Terminus16 Uni3-Terminus16; do
  gzip -dc "$fonts/$f.psf.gz" >"$tmp/$f.psf"
done

echo "== built-in font" >&2
mkdir -p "$out/platform" "$out/examples/issue1/res2"
(cd "$tmp" && "$tool" font convert FullGreek-VGA16.psf --fallback Uni2-VGA16.psf --cpp \
  --note "SPDX-License-Identifier: GPL-3.0-or-later" \
  --note "The video BIOS's built-in 8x16 font, as a mode set loads it." \
  --note "Made from the Debian package $package $version, files" \
  --note "$fonts/FullGreek-VGA16.psf.gz and (for the characters it lacks)" \
  --note "$fonts/Uni2-VGA16.psf.gz; licence in builtin_font_8x16.LICENSE." \
  --note "Command: scripts/make_fonts.sh, which runs" \
  --note "  magtool font convert --cpp FullGreek-VGA16.psf --fallback Uni2-VGA16.psf -o OUT" \
  -o "$out/platform/builtin_font_8x16.cpp")

echo "== magazine font" >&2
(cd "$tmp" && "$tool" font convert FullGreek-Terminus16.psf --fallback Uni3-Terminus16.psf \
  -o "$out/examples/issue1/res2/fe_8x16.fnt")
