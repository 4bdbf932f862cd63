#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user and a packager get it: made by
# scripts/package in a folder of its own; lintian -I --pedantic with no
# error, warning or hardening tag; unpacked into a root of its own (dpkg -x)
# and checked there: hardening in each program (stack protector, _chk
# functions, BIND_NOW), no absolute build path in any file, the copyright
# file machine-readable with every licence text, the desktop entry valid
# and opening the folder given or the sample issue; then run with a clean
# environment in a folder away from the build: magview on the unpacked
# sample issue, the three programs' --version, every manual page rendered
# by man. Reproducible: the same programs are built at the same time from a
# copy of the source in another folder and must be the same bytes.
# Usage: run_package_test.sh SOURCE_DIR BUILD_DIR VERSION
set -uo pipefail
source_dir=$(realpath "$1")
build=$(realpath "$2")
version=$3
here=$(dirname "$(realpath "$0")")
for tool in cpack dpkg dpkg-shlibdeps dpkg-buildflags lintian man desktop-file-validate gio /usr/bin/python3; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: $tool is not installed (scripts/install-deps)"
    exit 77
  }
done
/usr/bin/python3 -c "import debian.copyright" 2>/dev/null || {
  echo "SKIP: python3-debian is not installed (scripts/install-deps)"
  exit 77
}
work=$(mktemp -d /tmp/kormalinta-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
# The names of the sections whose bytes differ between two programs.
differing_sections() {
  local section names=""
  for section in $(readelf -SW "$1" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\) .*/\1/p'); do
    cmp -s <(objcopy -O binary --only-section="$section" "$1" /dev/stdout 2>/dev/null) \
      <(objcopy -O binary --only-section="$section" "$2" /dev/stdout 2>/dev/null) || names="$names $section"
  done
  echo "${names:- no section (the headers)}"
}
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The second build's source: the checkout's files as they are (committed or
# not), in a folder of another name and depth.
copy=$work/elsewhere/deeper/kormalinta-copy
mkdir -p "$copy"
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -co --exclude-standard -z | xargs -0 cp --parents -t "$copy" 2>/dev/null)
else
  (cd "$source_dir" && tar --exclude='./build*' -cf - .) | (cd "$copy" && tar -xf -)
fi
# The web edition is the same in both (its own check is the web test): both
# take this build's site as it is rather than making it again (or making it
# at once in one folder).
# A copy of it, taken once: other tests running meanwhile may build into
# that folder again, and the two builds must read the same bytes.
web=()
if [ -f "$build/web/site/magview.js" ]; then
  cp -r "$build/web/site" "$work/site"
  web=("-DKORMALINTA_WEB_SITE_BUILT=$work/site")
fi
# In the copy, first what scripts/run-sample sets up in build/ (the reader
# alone): scripts/package refuses that folder, and makes its own, so the
# order the README's commands are run in changes nothing.
cmake -S "$copy" -B "$copy/build" -G Ninja -DKORMALINTA_TESTS=OFF -DKORMALINTA_BENCHMARKS=OFF \
  -DKORMALINTA_TOOLS=OFF >"$work/run-sample.log" 2>&1 || fail "configuring the copy as scripts/run-sample does"
"$copy/scripts/package" "$copy/build" >"$work/refused.log" 2>&1 &&
  fail "scripts/package took a folder set up by another build"
grep -q "not for the package" "$work/refused.log" || fail "scripts/package refused without saying why: $(cat "$work/refused.log")"
start=$(date +%s)
("$copy/scripts/package" --programs-only "${web[@]}" >"$work/copy.log" 2>&1) &
copy_pid=$!
"$source_dir/scripts/package" "$work/pkg" "${web[@]}" >"$work/cpack.log" 2>&1 ||
  {
    cat "$work/cpack.log"
    fail "scripts/package"
    exit 1
  }
wait "$copy_pid" || {
  cat "$work/copy.log"
  fail "the second build (a copy of the source elsewhere)"
}
echo "both builds: $(($(date +%s) - start)) s"
deb=$(ls "$work"/pkg/package/*.deb 2>/dev/null)
[ -f "$deb" ] || {
  cat "$work/cpack.log"
  echo "FAIL: cpack made no .deb"
  exit 1
}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "Depends names no SDL2 library"

lintian -I --pedantic "$deb" >"$work/lintian.txt" 2>&1
grep -v "running with root privileges" "$work/lintian.txt"
grep -q "^E: " "$work/lintian.txt" && fail "lintian reports errors"
grep -q "^W: " "$work/lintian.txt" && fail "lintian reports warnings"
grep -q ": hardening-" "$work/lintian.txt" && fail "lintian reports a hardening tag"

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
  # Debian's hardening: stack protector, fortified functions, immediate binding.
  symbols=$(nm -D "$binary")
  grep -q " __stack_chk_fail" <<<"$symbols" || fail "$program: no stack protector (__stack_chk_fail)"
  grep -q "_chk@" <<<"$symbols" || fail "$program: no fortified function (*_chk, _FORTIFY_SOURCE)"
  readelf -d "$binary" | grep -q -E "BIND_NOW|FLAGS_1.*NOW" || fail "$program: not linked with -z now"
  readelf -l "$binary" | grep -q GNU_RELRO || fail "$program: no RELRO segment"
  # Reproducible: the copy's build gives the same bytes, once stripped as
  # CPack strips.
  copy_binary=$(find "$copy/build-package" -type f -name "$program" -perm -u+x | head -n 1)
  if [ -z "$copy_binary" ]; then
    fail "$program: not built from the copy"
  else
    strip -o "$work/$program.copy" "$copy_binary"
    cmp -s "$binary" "$work/$program.copy" ||
      fail "$program: built from a copy in another folder, it differs in $(differing_sections "$binary" "$work/$program.copy")"
  fi
  got=$(run "$binary" --version)
  [ "$(head -n 1 <<<"$got")" = "$program $version" ] || fail "$program --version: \"$got\", not \"$program $version\""
  grep -q "^License GPLv3+" <<<"$got" || fail "$program --version does not say the licence"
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

# No absolute path of either build or source folder in any installed file.
for path in "$source_dir" "$copy" "$work"; do
  found=$(grep -rlF -- "$path" "$root") && fail "the build path $path is in: $found"
done

# The licences: the copyright file parses as Debian's format 1.0 and has the
# text (or the common-licenses reference) of every licence it names.
/usr/bin/python3 "$here/check_copyright.py" "$root/usr/share/doc/kormalinta/copyright" ||
  fail "the copyright file"
[ -f "$root/usr/share/doc/kormalinta/changelog.gz" ] || fail "no changelog"
# The installed sample issue's README names installed paths only.
readme=$root/usr/share/kormalinta/issue1/README.md
grep -q "magview /usr/share/kormalinta/issue1" "$readme" || fail "the sample issue's README does not say how to open it"
stray=$(grep -n -E "examples/|tools/|issue1-src" "$readme") && fail "the sample issue's README names source paths: $stray"
[ -f "$root/usr/share/bash-completion/completions/magtool" ] || fail "no completion for magtool"
[ -f "$root/usr/share/kormalinta/LICENSE" ] || fail "the sample issue's licence is not installed beside it"

# The desktop entry validates, and a launcher gives magview the folder
# dropped or chosen, or the sample issue when none.
entry=$root/usr/share/applications/magview.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate"
mkdir -p "$work/fake" "$work/an issue"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' "$work/args" >"$work/fake/magview"
chmod +x "$work/fake/magview"
launch() {
  rm -f "$work/args"
  (cd "$home" && PATH="$work/fake:/usr/bin:/bin" gio launch "$entry" "$@") 2>/dev/null
  for _ in $(seq 50); do [ -s "$work/args" ] && break; sleep 0.1; done
  cat "$work/args" 2>/dev/null
}
got=$(launch)
[ "$got" = /usr/share/kormalinta/issue1 ] || fail "the desktop entry with no folder runs magview with \"$got\""
got=$(launch "$work/an issue")
[ "$got" = "$work/an issue" ] || fail "the desktop entry with a folder runs magview with \"$got\""
[ -f "$root/usr/share/icons/hicolor/48x48/apps/magview.png" ] || fail "no 48x48 icon"

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "package test passed"
