#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user gets it: made by CPack from this build, no
# lintian error, unpacked into a root of its own (dpkg -x), and run from
# there with a clean environment in a folder away from the build: magview on
# the unpacked sample issue, the three programs' --version, and every
# manual page rendered by man.
# Usage: run_package_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$(realpath "$1")
version=$2
for tool in cpack dpkg dpkg-shlibdeps lintian man; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: $tool is not installed (scripts/install-deps)"
    exit 77
  }
done
work=$(mktemp -d /tmp/kormalinta-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

(cd "$build" && cpack -G DEB --config CPackConfig.cmake -B "$work/out" >"$work/cpack.log" 2>&1) ||
  {
    cat "$work/cpack.log"
    fail "cpack"
    exit 1
  }
deb=$(ls "$work"/out/*.deb 2>/dev/null)
[ -f "$deb" ] || {
  cat "$work/cpack.log"
  echo "FAIL: cpack made no .deb"
  exit 1
}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "Depends names no SDL2 library"

lintian "$deb" >"$work/lintian.txt" 2>&1
grep -v "running with root privileges" "$work/lintian.txt"
grep -q "^E: " "$work/lintian.txt" && fail "lintian reports errors"

root=$work/root
dpkg -x "$deb" "$root" || fail "dpkg -x"
home=$work/home
mkdir -p "$home"
run() {  # a clean environment, started in an empty home folder
  (cd "$home" && env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@")
}

for program in magview twister magtool; do
  binary=$root/usr/bin/$program
  [ -x "$binary" ] || {
    fail "$program is not in usr/bin"
    continue
  }
  # Installed programs find nothing through the build: no run path.
  readelf -d "$binary" | grep -q -E "RPATH|RUNPATH" && fail "$program has a run path"
  got=$(run "$binary" --version)
  [ "$got" = "$program $version" ] || fail "$program --version: \"$got\", not \"$program $version\""
done

issue=$root/usr/share/kormalinta/issue1
walk="enter down esc up enter esc esc"
out=$(run "$root/usr/bin/magview" --display=none --keys "$walk" "$issue" 2>"$work/walk.err")
rc=$?
[ "$rc" -eq 0 ] || fail "magview on the unpacked sample issue: exit code $rc: $(cat "$work/walk.err")"
grep -q "KORMALINTA #2" <<<"$out" || fail "magview: no closing screen in its output"
# A first run in a folder with no issue names the sample issue beside it.
run "$root/usr/bin/magview" --display=none >/dev/null 2>"$work/first.err"
grep -qF "(the sample issue: magview $issue)" "$work/first.err" ||
  fail "magview in an empty folder does not name the sample issue: $(cat "$work/first.err")"

for page in magview twister magtool; do
  file=$root/usr/share/man/man1/$page.1.gz
  [ -f "$file" ] || {
    fail "no manual page $page.1.gz"
    continue
  }
  text=$(run env MANWIDTH=80 man --warnings -l "$file" 2>"$work/man.err")
  [ -s "$work/man.err" ] && fail "man $page: $(cat "$work/man.err")"
  grep -q "^NAME" <<<"$text" || fail "man $page: no NAME section"
  # A request that did not start its own line is printed as words.
  request='(^|[[:space:].)])\.(TP|PP|IP|RS|RE|SH|SS|B|I|BR|RB|BI|IB|IR|RI|nf|fi)([[:space:]]|$)'
  stray=$(grep -E "$request" <<<"$text") && fail "man $page: a roff request shown as text: $stray"
  [ "$page" = twister ] && continue  # it reads no folder
  grep -q "/usr/share/kormalinta/issue1" <<<"$text" || fail "man $page: does not name the sample issue"
done
# The manual's first example opens the installed sample issue.
first=$(run env MANWIDTH=80 man -l "$root/usr/share/man/man1/magview.1.gz" |
  sed -n '/^EXAMPLES/,$p' | grep -m1 "magview ")
[ "$(echo "$first" | xargs)" = "magview /usr/share/kormalinta/issue1" ] ||
  fail "magview(1)'s first example: \"$first\""

grep -q "^Exec=magview /usr/share/kormalinta/issue1$" "$root/usr/share/applications/magview.desktop" ||
  fail "the desktop entry does not open the sample issue"
[ -f "$root/usr/share/icons/hicolor/48x48/apps/magview.png" ] || fail "no 48x48 icon"

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "package test passed"
