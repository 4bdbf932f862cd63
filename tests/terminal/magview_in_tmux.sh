#!/usr/bin/env bash
# magview and twister in a real terminal: tmux gives each its own pty, keys
# are typed with send-keys and the screen is read with capture-pane. Checks
# what a person sees (start-up line, intro picture, contents menu, article
# and page counter, closing lines below the prompt) and that the terminal is
# put back exactly (screen, cursor, input mode) on a normal end, a break and
# SIGTERM. Exit 77 (skipped) only when tmux is missing.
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

# --- magview, walked as a reader would ---
start walk ./magview -C issue --mute
expect_screen "start-up line" "Inicializando" 10
if [ "$(pane '#{alternate_on}')" = 1 ]; then pass; else fail "magview is not on the alternate screen"; fi
expect_screen "intro picture" "▀" 15
if [ "$(pane '#{cursor_flag}')" = 0 ]; then pass; else fail "the cursor shows on the intro picture"; fi
expect_screen "contents menu" "SUMARIO" 30
for title in "Editorial" "El modo texto" "La paleta VGA" "Música FM" "El efecto twister" \
  "la revista en disco para tu PC" "ENTER leer" "KORMALINTA #1"; do
  if screen | grep -qF -- "$title"; then pass; else fail "menu: no \"$title\""; fi
done
# In colour: the cells carry colours of their own (not the terminal's defaults).
if tm capture-pane -p -e -t t | grep -qE $'\e\\[[0-9;]*(38|48);5;[0-9]+'; then pass; else
  fail "menu: no colours"
fi
tm send-keys -t t Down
sleep 0.3
tm send-keys -t t Enter
expect_screen "article" "EL MODO TEXTO, CELDA A CELDA"
expect_screen "page counter" "Pag : 1/4"
if screen | grep -qF "Por : Marta Quiroga"; then pass; else fail "article: no author line"; fi
tm send-keys -t t Right
expect_screen "next page" "Pag : 2/4" 5
tm send-keys -t t PageDown Down
expect_screen "page after" "Pag : 3/4" 5
tm send-keys -t t Left Up
expect_screen "back to the first page" "Pag : 1/4" 5
tm send-keys -t t Escape
expect_screen "back in the menu" "SUMARIO" 5
tm send-keys -t t Escape
expect_restored walk 0
# The closing lines come below the prompt line that started the program.
closing=$(screen | grep -A3 -F -- "$ ./magview -C issue --mute ;" | tr '\n' '|')
case "$closing" in
  *"stty -g > walk.after|KORMALINTA #2|·············|EXIT-walk=0|"*) pass ;;
  *) fail "the closing lines are not below the prompt: $closing" ;;
esac

# --- a terminal too small, then large enough ---
tm resize-window -t t -x 70 -y 20
start small ./magview -C issue --mute
expect_screen "too small" "The terminal is 70x20: make it at least 80x25." 10
tm resize-window -t t -x 100 -y 50
expect_screen "large enough" "Inicializando" 10
tm send-keys -t t C-c
expect_restored small 255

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

echo "$passes passed, $failures failed"
((failures == 0))
