#!/usr/bin/env bash
# Starts the real game on the X display it is given (xvfb-run starts one per
# run), waits for the first frame of the menu's demo battle, checks that the
# start-up hook check passed, shoots the window until it shows the planet,
# closes it as a window manager would and expects exit 0 and a log without
# error lines.
# Usage: run_demo.sh TESSARCH XPROBE WORKDIR
set -uo pipefail
game=$1 probe=$2 work=$3
# The logo screens' twelve seconds add nothing here.
source "$(dirname "$0")/game_env.sh"
prepare_game_env "$work" 0

log=$work/game.log
"$game" >"$log" 2>&1 &
pid=$!
fail() {
  echo "FAIL: $*"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  echo "--- game log (last lines)"
  tail -n 40 "$log"
  exit 1
}
# The first frame of the demo battle, within a generous bound (sanitizer
# builds start slowly).
for _ in $(seq 1 600); do
  grep -q "startup-ms" "$log" && break
  kill -0 "$pid" 2>/dev/null || fail "the game ended before its first frame"
  sleep 0.2
done
grep -q "startup-ms" "$log" || fail "no first frame within 120 seconds"
grep -o "startup-ms [0-9]*" "$log"
# The start-up hook check: its lines (the hooks still waiting for a part of
# the game) go to this test's log; without its "ok" line the test fails.
grep "hook-check" "$log"
grep -q "hook-check ok" "$log" || fail "the start-up hook check failed"
# The battle plays on until the window shows the planet, within a generous
# bound: under load the window and the first frames of the battle come late.
shot=0 planet=0
for _ in $(seq 1 240); do
  kill -0 "$pid" 2>/dev/null || fail "the game ended while the battle played"
  if "$probe" shot "$work/screenshot.png" 2>/dev/null; then
    shot=1
    "$probe" check "$work/screenshot.png" >/dev/null 2>&1 && { planet=1; break; }
  fi
  sleep 0.5
done
[ "$shot" -eq 1 ] || fail "no screenshot"
"$probe" close || fail "the window could not be asked to close"
for _ in $(seq 1 150); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$pid" 2>/dev/null && fail "the game did not end within 30 seconds of the close"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
# Our own code leaks nothing: no leaked block comes from a frame of ours.
if leaks_our_memory "$log"; then
  fail "the game leaked memory"
fi
[ "$planet" -eq 1 ] || "$probe" check "$work/screenshot.png" ||
  fail "the screenshot shows no planet: $work/screenshot.png"
# A clean log: no missing resource, no error and no assertion.
if grep -E "Resource not found|^ERROR \[|\[assert\]" "$log"; then
  fail "the log holds error lines"
fi
echo "screenshot: $work/screenshot.png"
