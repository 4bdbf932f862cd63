#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SIGTERM, SIGHUP, SIGINT, SIGQUIT and SIGPIPE in every host and in every
# phase of a run: each case starts a program, waits until its snapshots show
# it in the phase (a --snapshot-at moment or a key read), sends the signal
# and checks that the run ends within 2 s with exit code 128 + signal, the
# reason on standard error, the last snapshot an "exit" one with that code,
# and per host:
#   window   (Xvfb)  the sound device (SDL's disk driver) open as it ends;
#   terminal (tmux)  the same, and the terminal put back: alternate screen
#                    left, cursor shown, input mode as before, the screen from
#                    before back;
#   none             the --audio WAV's header matching its data, and the data
#                    covering the program time up to the end.
# The cases of a wave of signals run at once. Prints one line per case with
# the time from the signal to the end of the process (and, where the
# program's standard output is a file, to the end of its shut-down: the last
# screen printed). Exit 77 (skipped) when Xvfb or tmux is missing and nothing
# failed.
#
#   end_by_signal.sh MAGVIEW TWISTER ISSUE_DIR
set -uo pipefail
magview=$(realpath "$1")
twister=$(realpath "$2")
issue=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/../window/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

work=$(mktemp -d)
xvfb_pid=
socket="$work/tmux.socket"
tm() { tmux -S "$socket" -f /dev/null "$@"; }
cleanup() {
  for pid_file in "$work"/*/pid; do
    [ -s "$pid_file" ] && kill -KILL "$(cat "$pid_file")" 2>/dev/null
  done
  [ -e "$socket" ] && tm kill-server 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The sanitizer build's leak check at exit takes most of a second on its
# own; its limit is set wider by the build (END_SIGNAL_LIMIT_MS).
limit_ms=${END_SIGNAL_LIMIT_MS:-2000}
declare -A signal_number=([TERM]=15 [HUP]=1 [INT]=2 [QUIT]=3 [PIPE]=13)

# Phases: program | name | host options | snapshot that marks the phase |
# seconds to wait after it | text the marking snapshot must hold.
live_phases=(
  "magview|start-up fade|--snapshot-at 500|0001|0|\"mode\": 3,"
  "magview|intro picture|--snapshot-at 5000|0001|0|\"mode\": 19,"
  "magview|contents menu|--keys wait:9000,down|0001|0.3|\"key\": \"down\""
  "magview|article viewer|--keys wait:9000,enter|0001|0.3|\"key\": \"enter\""
  "magview|shut-down wait|--keys wait:9000,esc|0001|1|\"key\": \"esc\""
  "twister|stage 1|--snapshot-at 1000|0001|0|\"mode\": 19,"
  "twister|stage 3|--keys space,space|0002|0.3|\"key\": \"space\""
)
# Without a display the clock is virtual: only a long wait in the key script
# takes time, the more so with the music written to a WAV.
headless_phases=(
  "magview|contents menu|--keys wait:3600000,esc --snapshot-at 9000 --audio AUDIO|0001|0.2|\"mode\": 3,"
  "magview|article viewer|--keys down,enter,wait:3600000,esc,esc --audio AUDIO|0002|0.2|\"key\": \"enter\""
  "twister|stage 2|--keys space,wait:36000000,space,space|0001|0.2|\"key\": \"space\""
)

# Sleeps without a process of its own (a read that times out on a pipe no
# one writes): fifty cases polling at once would otherwise load the machine
# they are measured on.
exec {nap_fd}<> <(:)
nap() { read -rt "$1" -u "$nap_fd" || :; }

# Microseconds since the epoch, from bash itself.
now_us() { local t=${1:-$EPOCHREALTIME}; echo $((10#${t/./})); }

# Waits (up to 60 s) for snapshot $2 of case dir $1; false when process $3
# ended first.
wait_for_phase() {
  local dir=$1 marker=$2 pid=$3
  for _ in $(seq 1200); do
    [ -s "$dir/snapshots/$marker.json" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    nap 0.05
  done
  return 1
}

# Checks common to every host, for case dir $1: exit code $2 expected $3,
# stderr text $4 holding reason $5, the last snapshot.
check_common() {
  local dir=$1 got=$2 want=$3 err=$4 reason=$5
  [ "$got" = "$want" ] || echo "exit code $got, not $want" >>"$dir/fail"
  grep -qxF -- "$reason" <<<"$err" || echo "no \"$reason\" on standard error" >>"$dir/fail"
  local last
  last=$(find "$dir/snapshots" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tail -1)
  grep -q "\"event\": \"exit\"" "$dir/snapshots/$last" &&
    grep -q "\"exit_code\": $want" "$dir/snapshots/$last" ||
    echo "the last snapshot $last is not the exit with $want" >>"$dir/fail"
}

# A little-endian 32-bit number at byte $2 of file $1.
u32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }

check_wav() {
  local dir=$1 wav=$1/audio.wav
  local size riff data last time_ms samples expected
  size=$(stat -c %s "$wav")
  riff=$(u32 "$wav" 4)
  data=$(u32 "$wav" 40)
  if [ "$(head -c 4 "$wav")" != RIFF ] || [ "$(dd if="$wav" bs=1 skip=8 count=4 2>/dev/null)" != WAVE ] ||
    [ "$(dd if="$wav" bs=1 skip=36 count=4 2>/dev/null)" != data ]; then
    echo "audio.wav: not a RIFF WAVE header" >>"$dir/fail"
    return
  fi
  [ "$riff" = $((size - 8)) ] || echo "audio.wav: RIFF size $riff for a file of $size bytes" >>"$dir/fail"
  [ "$data" = $((size - 44)) ] || echo "audio.wav: data size $data for a file of $size bytes" >>"$dir/fail"
  [ "$data" -gt 0 ] || echo "audio.wav: no sound written" >>"$dir/fail"
  # The sound covers the program time up to the exit snapshot (to the ms).
  last=$(find "$dir/snapshots" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tail -1)
  time_ms=$(grep -o '"time_ms": [0-9]*' "$dir/snapshots/$last" | grep -o '[0-9]*$')
  samples=$((data / 2))
  expected=$((time_ms * 49716 / 1000))
  ((samples >= expected - 50 && samples <= expected + 50)) ||
    echo "audio.wav: $samples samples for ${time_ms} ms of program time" >>"$dir/fail"
}

# One case run as a child of this script: window or none.
run_child_case() {
  local dir=$1 host=$2 program=$3 options=$4 marker=$5 settle=$6 mark_text=$7 sig=$8
  mkdir -p "$dir"
  local binary=$magview
  [ "$program" = twister ] && binary=$twister
  local -a args=(--display="$host" --snapshots "$dir/snapshots")
  [ "$program" = magview ] && args+=(-C "$issue")
  [ "$host" = window ] && args+=(--scale 1)
  # shellcheck disable=SC2206
  args+=(${options//AUDIO/$dir/audio.wav})
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/device.raw" \
    "$binary" "${args[@]}" >"$dir/out" 2>"$dir/err" &
  local pid=$!
  echo "$pid" >"$dir/pid"
  if ! wait_for_phase "$dir" "$marker" "$pid"; then
    echo "never reached the phase: $(tr '\n' ' ' <"$dir/err")" >>"$dir/fail"
    return
  fi
  grep -qF -- "$mark_text" "$dir/snapshots/$marker.json" ||
    echo "snapshot $marker has no $mark_text: not in the phase" >>"$dir/fail"
  nap "$settle"
  local t0 rc=0 watchdog
  (
    nap 5
    kill -KILL "$pid" 2>/dev/null
  ) &
  watchdog=$!
  t0=$(now_us)
  kill -"$sig" "$pid"
  wait "$pid" || rc=$?
  local ended
  ended=$(now_us)
  kill "$watchdog" 2>/dev/null
  echo $(((ended - t0) / 1000)) >"$dir/ms"
  # The last screen goes to standard output once the shut-down is done:
  # the rest, to the end of the process, is the exit itself.
  [ -s "$dir/out" ] && echo $((($(now_us "$(stat -c %.6Y "$dir/out")") - t0) / 1000)) >"$dir/shut_ms"
  if [ "$rc" = 137 ]; then
    echo "still running 5 s after SIG$sig" >>"$dir/fail"
    return
  fi
  check_common "$dir" "$rc" $((128 + signal_number[$sig])) "$(cat "$dir/err")" "$program: ended by SIG$sig"
  # twister makes no sound: it opens no sound device at all.
  if [ "$host" = window ] && [ "$program" = magview ] && [ ! -s "$dir/device.raw" ]; then
    echo "the sound device never played" >>"$dir/fail"
  fi
  [ "$program" = twister ] && [ -e "$dir/device.raw" ] && echo "twister opened the sound device" >>"$dir/fail"
  [ "$host" = none ] && [ -e "$dir/audio.wav" ] && check_wav "$dir"
}

# One case in a tmux pane of its own.
run_tmux_case() {
  local dir=$1 program=$2 options=$3 marker=$4 settle=$5 mark_text=$6 sig=$7 session=$8
  mkdir -p "$dir"
  local binary=$magview
  local folder="-C $issue"
  [ "$program" = twister ] && binary=$twister && folder=""
  cat >"$dir/run.sh" <<EOF
cd "$dir"
stty -g > before
echo BEFORE-THE-RUN
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=device.raw sh -c 'echo \$\$ > pid; exec "$binary" --display=terminal $folder --snapshots snapshots $options'
code=\$?
echo \$EPOCHREALTIME > ended
echo \$code > exit
stty -g > after
exec sleep 120
EOF
  tm new-session -d -s "$session" -x 100 -y 50 \
    "env LC_ALL=C.UTF-8 TERM=xterm-256color bash --norc --noprofile $dir/run.sh"
  for _ in $(seq 600); do
    [ -s "$dir/pid" ] && break
    nap 0.05
  done
  local pid
  pid=$(cat "$dir/pid" 2>/dev/null)
  if [ -z "$pid" ] || ! wait_for_phase "$dir" "$marker" "$pid"; then
    echo "never reached the phase" >>"$dir/fail"
    return
  fi
  grep -qF -- "$mark_text" "$dir/snapshots/$marker.json" ||
    echo "snapshot $marker has no $mark_text: not in the phase" >>"$dir/fail"
  nap "$settle"
  local t0
  t0=$(now_us)
  kill -"$sig" "$pid"
  # The pane's shell notes when the program ended.
  for _ in $(seq 100); do
    [ -s "$dir/after" ] && break
    nap 0.05
  done
  if [ ! -s "$dir/after" ]; then
    echo "still running 5 s after SIG$sig" >>"$dir/fail"
    kill -KILL "$pid"
    return
  fi
  echo $((($(now_us "$(cat "$dir/ended")") - t0) / 1000)) >"$dir/ms"
  nap 0.1
  local screen
  screen=$(tm capture-pane -p -t "$session")
  check_common "$dir" "$(cat "$dir/exit" 2>/dev/null)" $((128 + signal_number[$sig])) "$screen" \
    "$program: ended by SIG$sig"
  [ "$(tm display-message -p -t "$session" '#{alternate_on}')" = 0 ] ||
    echo "still on the alternate screen" >>"$dir/fail"
  [ "$(tm display-message -p -t "$session" '#{cursor_flag}')" = 1 ] ||
    echo "the cursor is hidden" >>"$dir/fail"
  grep -qxF BEFORE-THE-RUN <<<"$screen" || echo "the screen from before is gone" >>"$dir/fail"
  cmp -s "$dir/before" "$dir/after" || echo "the input mode differs" >>"$dir/fail"
  if [ "$program" = magview ]; then
    [ -s "$dir/device.raw" ] || echo "the sound device never played" >>"$dir/fail"
  elif [ -e "$dir/device.raw" ]; then
    echo "twister opened the sound device" >>"$dir/fail"
  fi
}

hosts=(none)
skipped=()
if command -v Xvfb >/dev/null; then
  # shellcheck source=tests/support/xvfb.sh
  source "$here/../support/xvfb.sh"
  if start_xvfb 1600x1200x24 "$work"; then
    hosts+=(window)
  else
    echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.err")"
    exit 1
  fi
else
  skipped+=("window (no Xvfb)")
fi
if command -v tmux >/dev/null; then
  hosts+=(terminal)
  tm new-session -d -s keep "sleep 600"  # the server, before the cases start theirs
else
  skipped+=("terminal (no tmux)")
fi

# Runs case dir $1 as described by $2 (host|program|options|marker|settle|mark|signal|tmux name).
run_case() {
  local dir=$1 host program options marker settle mark_text sig name
  IFS='|' read -r host program options marker settle mark_text sig name <<<"$2"
  if [ "$host" = terminal ]; then
    run_tmux_case "$dir" "$program" "$options" "$marker" "$settle" "$mark_text" "$sig" "$name"
  else
    run_child_case "$dir" "$host" "$program" "$options" "$marker" "$settle" "$mark_text" "$sig"
  fi
}

declare -a case_dirs=() case_names=() case_pids=() case_args=()
n=0
# In two waves of signals: the live hosts keep real time, and a machine
# loaded by all cases at once puts them behind their phases.
for wave in "TERM HUP INT" "QUIT PIPE"; do
  read -ra wave_signals <<<"$wave"
  for host in "${hosts[@]}"; do
    if [ "$host" = none ]; then phases=("${headless_phases[@]}"); else phases=("${live_phases[@]}"); fi
    for phase in "${phases[@]}"; do
      IFS='|' read -r program name options marker settle mark_text <<<"$phase"
      for sig in "${wave_signals[@]}"; do
        n=$((n + 1))
        dir="$work/c$n"
        case_dirs+=("$dir")
        case_names+=("$(printf '%-8s %-7s %-15s SIG%-4s' "$host" "$program" "$name" "$sig")")
        case_args+=("$host|$program|$options|$marker|$settle|$mark_text|$sig|c$n")
        run_case "$dir" "${case_args[-1]}" &
        case_pids+=($!)
      done
    done
  done
  wait "${case_pids[@]}"
done

# A case whose program was not yet in its phase when the snapshot was taken
# (a loaded machine holds a live host's program behind its clock) has not
# measured anything: it runs once more, alone.
for i in "${!case_dirs[@]}"; do
  dir=${case_dirs[$i]}
  if [ -s "$dir/fail" ] && ! grep -qv 'not in the phase\|never reached the phase' "$dir/fail"; then
    echo "again, alone: ${case_names[$i]}"
    rm -rf "$dir"
    run_case "$dir" "${case_args[$i]}"
  fi
done

failures=0
for i in "${!case_dirs[@]}"; do
  dir=${case_dirs[$i]}
  ms=$(cat "$dir/ms" 2>/dev/null || echo "-")
  if [ "$ms" != - ] && ((ms > limit_ms)); then
    echo "ended ${ms} ms after the signal, not within ${limit_ms} ms" >>"$dir/fail"
  fi
  if [ -s "$dir/fail" ]; then
    failures=$((failures + 1))
    echo "FAIL ${case_names[$i]} ${ms} ms: $(paste -sd';' "$dir/fail")"
  else
    shut=
    [ -s "$dir/shut_ms" ] && shut=" (shut down after $(cat "$dir/shut_ms") ms)"
    echo "ok   ${case_names[$i]} ${ms} ms$shut"
  fi
done
for s in "${skipped[@]}"; do echo "skipped: $s"; done
((failures == 0)) || { echo "$failures of ${#case_dirs[@]} cases failed"; exit 1; }
((${#skipped[@]} == 0)) || exit 77
exit 0
