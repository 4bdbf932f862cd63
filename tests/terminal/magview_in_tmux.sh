#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# magview and twister in a real terminal: tmux gives each its own pty, keys
# are typed with send-keys and the screen is read with capture-pane. Checks
# what a person sees (start-up line, intro picture, contents menu, article
# and page counter, closing lines below the prompt) in a large terminal, at
# 80x24 and shrunk to 60x20 (the view of the screen, its note, Shift-arrows),
# and that the terminal is put back exactly (screen, cursor, input mode) on a
# normal end, a break, SIGTERM, the fatal signals (the process still ended by
# its signal) and around Ctrl-Z and fg. Exit 77 (skipped) only when tmux is
# missing.
#
# usage: magview_in_tmux.sh MAGVIEW TWISTER ISSUE_DIR
set -uo pipefail

magview=$1
twister=$2
issue=$3
if ! command -v tmux >/dev/null; then
  echo "tmux is not installed: skipped"
  exit 77
fi

work=$(mktemp -d)
socket="$work/tmux.socket"
# Short names, so that a command line fits on one line of the pane.
ln -s "$(realpath "$magview")" "$work/magview"
ln -s "$(realpath "$twister")" "$work/twister"
ln -s "$(realpath "$issue")" "$work/issue"
tm() { tmux -S "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
passes=0
fail() {
  echo "FAIL: $*"
  echo "---- screen ----"
  tm capture-pane -p -t t
  echo "----------------"
  failures=$((failures + 1))
}
pass() { passes=$((passes + 1)); }
screen() { tm capture-pane -p -t t; }

# Waits until the pane shows TEXT (a fixed string; with -E a pattern), up to
# SECONDS.
wait_for() {
  local how=-F
  if [ "$1" = -E ]; then
    how=-E
    shift
  fi
  local text=$1 seconds=${2:-30}
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    if screen | grep -q $how -- "$text"; then return 0; fi
    sleep 0.1
  done
  return 1
}
expect_screen() {
  local what=$1 text=$2 seconds=${3:-30}
  if wait_for "$text" "$seconds"; then pass; else fail "$what: no \"$text\" on the screen"; fi
}
pane() { tm display-message -p -t t "$1"; }

# A shell with a plain prompt in a 100x50 terminal (room for a whole final
# screen below the command), no graphical display (so the terminal is the
# display chosen by default), UTF-8.
export LC_ALL=C.UTF-8 TERM=xterm-256color
unset DISPLAY WAYLAND_DISPLAY
tm -u new-session -d -x 100 -y 50 -c "$work" -s t \
  "env -u DISPLAY -u WAYLAND_DISPLAY PS1='$ ' LC_ALL=C.UTF-8 bash --norc --noprofile"
if ! wait_for '$' 10; then
  fail "the shell did not start"
  exit 1
fi

# Runs COMMAND in the pane after a marker line and the terminal's mode;
# after it, its exit code and the mode again.
start() {
  local name=$1
  shift
  tm send-keys -t t "clear; echo BEFORE-$name; stty -g > $name.before" Enter
  wait_for "BEFORE-$name" 10 || fail "$name: the shell did not answer"
  tm send-keys -t t "$* ; echo EXIT-$name=\$?; stty -g > $name.after" Enter
}

# After the run NAME: exit code CODE, the screen from before it back, the
# cursor shown, the alternate screen left and the input mode as it was.
expect_restored() {
  local name=$1 code=$2
  # (The command line itself shows "EXIT-$name=$?".)
  if ! wait_for -E "^EXIT-$name=[0-9]+" 30; then
    fail "$name: the program did not end"
    return
  fi
  if screen | grep -qx "EXIT-$name=$code"; then pass; else fail "$name: exit code not $code"; fi
  if screen | grep -qF "BEFORE-$name"; then pass; else fail "$name: the screen from before is gone"; fi
  if [ "$(pane '#{alternate_on}')" = 0 ]; then pass; else fail "$name: still on the alternate screen"; fi
  if [ "$(pane '#{cursor_flag}')" = 1 ]; then pass; else fail "$name: the cursor is hidden"; fi
  sleep 0.2
  if cmp -s "$work/$name.before" "$work/$name.after"; then pass; else
    fail "$name: the input mode differs: $(cat "$work/$name.before") / $(cat "$work/$name.after")"
  fi
}

# --- magview, walked as a reader would, in terminals of three sizes ---
# At COLS x ROWS; with THEN_COLS x THEN_ROWS (below 80x24) the terminal
# shrinks to that in the article, and the view is moved with Shift-arrows to
# what it hides.
walk() {
  local name=$1 cols=$2 rows=$3 then_cols=${4:-} then_rows=${5:-}
  local narrow=0 clipped=0
  ((cols < 80 || rows < 25)) && clipped=1
  tm resize-window -t t -x "$cols" -y "$rows"
  start "$name" ./magview -C issue --mute
  expect_screen "$name: start-up line" "Inicializando" 10
  if [ "$(pane '#{alternate_on}')" = 1 ]; then pass; else fail "$name: magview is not on the alternate screen"; fi
  expect_screen "$name: intro picture" "▀" 15
  if [ "$(pane '#{cursor_flag}')" = 0 ]; then pass; else fail "$name: the cursor shows on the intro picture"; fi
  expect_screen "$name: contents menu" "SUMARIO" 30
  for title in "Editorial" "El modo texto" "La paleta VGA" "Música FM" "El efecto twister" \
    "la revista en disco para tu PC"; do
    if screen | grep -qF -- "$title"; then pass; else fail "$name: menu: no \"$title\""; fi
  done
  # The status row, which a view shows once moved down to it.
  ((clipped)) && tm send-keys -t t -N 10 S-Down
  expect_screen "$name: menu: the status row" "ENTER leer" 5
  ((cols >= 80)) && expect_screen "$name: menu: the issue" "KORMALINTA #1" 5
  # In colour: the cells carry colours of their own (not the terminal's defaults).
  if tm capture-pane -p -e -t t | grep -qE $'\e\\[[0-9;]*(38|48);5;[0-9]+'; then pass; else
    fail "$name: menu: no colours"
  fi
  tm send-keys -t t Down
  sleep 0.3
  tm send-keys -t t Enter
  expect_screen "$name: article" "EL MODO TEXTO, CELDA A CELDA"
  # A new page is shown from its top: the title row, in a view too.
  if screen | grep -qF -- "-=[ El modo texto ]=-"; then pass; else fail "$name: article: no title row"; fi
  # page PAGE: the counter, which a view shows once moved to it.
  page() {
    ((clipped)) && tm send-keys -t t -N 20 S-Right \; send-keys -t t -N 10 S-Down
    expect_screen "$name: page $1" "Pag : $1/4" 5
  }
  page 1
  if screen | grep -qF "Por : Marta Quiroga"; then pass; else fail "$name: article: no author line"; fi
  tm send-keys -t t Right
  page 2
  if [ -n "$then_cols" ]; then
    narrow=1
    tm resize-window -t t -x "$then_cols" -y "$then_rows"
    expect_screen "$name: the note" "cols 1-$then_cols of 80x25; Shift+arrows move" 5
    tm send-keys -t t -N 20 S-Right
    expect_screen "$name: the view moved right" "cols $((81 - then_cols))-80 of 80x25" 5
    tm send-keys -t t -N 20 S-Up
    expect_screen "$name: the view moved up" "Rows 1-$((then_rows - 1))," 5
    expect_screen "$name: the title bar" "-=[ El modo texto ]=-" 5
  fi
  tm send-keys -t t PageDown Down
  page 3
  tm send-keys -t t Left Up
  page 1
  tm send-keys -t t Escape
  expect_screen "$name: back in the menu" "SUMARIO" 5
  if ((narrow)); then
    tm send-keys -t t -N 20 S-Right \; send-keys -t t -N 10 S-Down
    expect_screen "$name: the menu's status row, right end" "KORMALINTA #1" 5
    # Larger again: the whole screen, or at 80x24 all but two rows and the
    # note.
    tm resize-window -t t -x "$cols" -y "$rows"
    expect_screen "$name: the whole menu again" "la revista en disco para tu PC" 5
    if ((clipped)); then
      expect_screen "$name: the note at ${cols}x$rows" "columns 1-80 of the 80x25 screen" 5
    elif screen | grep -qF "Shift+arrows"; then
      fail "$name: a note at full size"
    else
      pass
    fi
  fi
  tm send-keys -t t Escape
  expect_restored "$name" 0
}
walk walk 100 50
# The closing lines come below the prompt line that started the program.
closing=$(screen | grep -A3 -F -- "$ ./magview -C issue --mute ;" | tr '\n' '|')
case "$closing" in
  *"stty -g > walk.after|KORMALINTA #2|·············|EXIT-walk=0|"*) pass ;;
  *) fail "the closing lines are not below the prompt: $closing" ;;
esac
walk small 80 24 60 20
tm resize-window -t t -x 100 -y 50

# --- the deep start: page 2 of article 5 at once, no intro; Esc goes back
# to the contents, as from a walk there ---
start goto ./magview -C issue --mute --goto 5:2
expect_screen "goto: the page" "Pag : 2/4" 3
if screen | grep -qF -- "-=[ La paleta VGA ]=-"; then pass; else fail "goto: not article 5"; fi
tm send-keys -t t Escape
expect_screen "goto: Esc shows the contents" "SUMARIO" 5
tm send-keys -t t Escape
expect_restored goto 0

# --- a locale that is not UTF-8, under the TERM of tmux, of screen and of
# xterm: lines in the terminal's line-drawing set (capture-pane -e shows its
# cells between SO and SI), the rest in ASCII, no UTF-8 bytes, and the final
# screen in ASCII too ---
acs_corner=$'\x0elqqqq'
expect_line_drawing() {
  local name=$1 with_codes
  with_codes=$(tm capture-pane -p -e -t t)
  if grep -qF -- "$acs_corner" <<<"$with_codes"; then pass; else
    fail "$name: the menu's frame is not in the line-drawing set"
  fi
  if LC_ALL=C grep -q $'[\x80-\xff]' <<<"$with_codes"; then fail "$name: bytes beyond ASCII"; else pass; fi
}
for term in tmux-256color xterm-256color; do
  start "ascii-$term" env LC_ALL=C TERM=$term ./magview -C issue --mute
  expect_screen "ascii $term: contents menu" "SUMARIO" 30
  expect_screen "ascii $term: letters without accents" "Musica FM" 2
  expect_line_drawing "ascii $term"
  tm send-keys -t t Escape
  expect_restored "ascii-$term" 0
  if screen | grep -qxF "KORMALINTA #2" && screen | grep -qx '\.\.\.\.\.\.*'; then pass; else
    fail "ascii $term: the final screen is not in ASCII"
  fi
done
# Under screen (its own TERM), shown through tmux: the line-drawing set
# reaches the terminal outside.
if command -v screen >/dev/null; then
  mkdir -m 700 "$work/screens"
  printf 'startup_message off\n' > "$work/screenrc"
  start screen env LC_ALL=C SCREENDIR="$work/screens" screen -c "$work/screenrc" \
    sh -c "'TERM=screen ./magview -C issue --mute'"
  expect_screen "screen: contents menu" "SUMARIO" 30
  expect_line_drawing screen
  tm send-keys -t t C-c
  expect_restored screen 0
else
  echo "screen is not installed: its part skipped"
fi

# --- the fatal signals: the terminal put back, the process still ended by
# its signal (as the shell and a parent see it) ---
cat > "$work/how_it_ended.py" <<'PY'
import subprocess, sys
code = subprocess.run(sys.argv[1:]).returncode
print("ENDED-BY-SIGNAL-%d" % -code if code < 0 else "ENDED-WITH-%d" % code)
sys.exit(128 - code if code < 0 else code)
PY
for signal in SEGV ABRT BUS FPE; do
  number=$(kill -l "$signal")
  # The action there before the terminal's own: the default, or in the
  # sanitizer build the sanitizers' report and abort.
  [ -n "${FAULTS_END_BY_ABORT:-}" ] && number=$(kill -l ABRT)
  start "fatal$signal" python3 how_it_ended.py sh -c "'echo \$\$ > pid; exec ./magview -C issue --mute'"
  expect_screen "fatal $signal: intro picture" "▀" 15
  kill "-$signal" "$(cat "$work/pid")"
  expect_restored "fatal$signal" $((128 + number))
  expect_screen "fatal $signal: ended by the signal" "ENDED-BY-SIGNAL-$number" 2
done

# --- Ctrl-Z: the terminal put back while stopped (the shell goes on with
# the command line: exit code 128 + SIGTSTP), the screen again after fg ---
start stop ./magview -C issue --mute
expect_screen "stop: intro picture" "▀" 15
tm send-keys -t t C-z
expect_restored stop 148
tm send-keys -t t "clear; echo BEFORE-fg; cp stop.before fg.before; fg; echo EXIT-fg=\$?; stty -g > fg.after" Enter
expect_screen "stop: the screen again after fg" "▀" 5
if [ "$(pane '#{alternate_on}')" = 1 ]; then pass; else fail "stop: not on the alternate screen after fg"; fi
tm send-keys -t t C-c
expect_restored fg 255

# --- the break in the menu, and SIGTERM ---
start break ./magview -C issue --mute
expect_screen "contents menu" "SUMARIO" 30
tm send-keys -t t C-c
expect_restored break 255

start term sh -c "'echo \$\$ > pid; exec ./magview -C issue --mute'"
expect_screen "contents menu" "SUMARIO" 30
kill -TERM "$(cat "$work/pid")"
expect_restored term 143
if screen | grep -qF "magview: ended by SIGTERM"; then pass; else fail "term: no word on why it ended"; fi

# --- twister: three stages, a key each, then its word ---
start twister ./twister --mute
expect_screen "twister" "▀" 10
sleep 1
before=$(screen | md5sum)
sleep 0.5
if [ "$(screen | md5sum)" != "$before" ]; then pass; else fail "twister: the picture does not move"; fi
for _ in 1 2 3; do
  tm send-keys -t t Space
  sleep 0.5
done
expect_restored twister 0
if screen | grep -qF "zumbelo"; then pass; else fail "twister: no closing word"; fi

# --- a picture protocol asked for that tmux does not show: half blocks and a
# line that says so ---
start sixel ./twister --mute --graphics=sixel
expect_screen "sixel in tmux: half blocks instead" "▀" 10
for _ in 1 2 3; do
  tm send-keys -t t Space
  sleep 0.5
done
expect_restored sixel 0
expect_screen "sixel in tmux: the notice" "--graphics=sixel: this terminal does not say it shows" 2

echo "$passes passed, $failures failed"
((failures == 0))
