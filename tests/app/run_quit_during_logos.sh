#!/usr/bin/env bash
# Starts the real game with its logo screens, sends it SIGTERM (then, in a
# second run, SIGINT) while they show, and expects it to end with exit 0
# before it reaches the menu's first frame, closing what it opened.
# Usage: run_quit_during_logos.sh TESSARCH WORKDIR
set -uo pipefail
game=$1 work=$2
source "$(dirname "$0")/game_env.sh"
prepare_game_env "$work" 1

failed=0
for signal in TERM INT; do
  log=$work/game-$signal.log
  # A background job of a script starts with SIGINT ignored; the game gets
  # the default, as from a terminal.
  env --default-signal=INT "$game" >"$log" 2>&1 &
  pid=$!
  fail() {
    echo "FAIL ($signal): $*"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "--- game log (last lines)"
    tail -n 30 "$log"
    failed=1
  }
  # The logo screens begin (a generous bound: sanitizer builds start slowly).
  for _ in $(seq 1 600); do
    grep -q "logo-screens" "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if ! grep -q "logo-screens" "$log"; then
    fail "the logo screens never began"
    continue
  fi
  kill -"$signal" "$pid"
  # The game ends without going on to the menu: its first frame is never
  # logged (the logos alone last twelve seconds, the start-up after them
  # longer), so a wait here is a bound, not the check.
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the game did not end within 60 seconds of SIG$signal"
    continue
  fi
  wait "$pid"
  rc=$?
  if [ "$rc" -ne 0 ]; then
    fail "exit code $rc"
  elif grep -q "startup-ms" "$log"; then
    fail "the game went on to the menu after SIG$signal"
  elif leaks_our_memory "$log"; then
    fail "the game leaked memory"
  fi
done
exit $failed
