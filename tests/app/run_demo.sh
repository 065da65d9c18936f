#!/usr/bin/env bash
# Starts the real game on the X display it is given (own_display.sh starts one per
# run): ends the typed story with a key while it still types, waits for the
# root window's line and the first frame of the menu's demo battle, checks
# that the start-up hook check passed, shoots the window until it shows the
# planet, closes it as a window manager would and expects exit 0 and a log
# without error lines. A second start in the same settings folder opens the
# "default" profile the first one created.
# Usage: run_demo.sh TESSARCH XPROBE WORKDIR
set -uo pipefail
game=$1 probe=$2 work=$3
# The logo screens' twelve seconds add nothing here.
source "$(dirname "$0")/game_env.sh"
prepare_game_env "$work" 0
# A resources folder of the test's own: the built data linked in, the
# writable folders (profiles among them) fresh, so the first start has no
# profile yet.
built=$(cd "$(dirname "$game")/../resources" && pwd)
mkdir -p "$work/resources"
for entry in "$built"/*; do
  case $(basename "$entry") in
    save | savegame | replays) ;;
    *) ln -s "$entry" "$work/resources/" ;;
  esac
done
export TESSARCH_RESOURCES=$work/resources

pid=0 log=
fail() {
  echo "FAIL: $*"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  echo "--- game log (last lines)"
  tail -n 40 "$log"
  exit 1
}

# Waits for a line of the log (a generous bound: sanitizer builds start
# slowly); fails with the message when the game ends first or it never comes.
wait_for_line() {
  local line=$1 what=$2
  for _ in $(seq 1 600); do
    grep -q "$line" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game ended before $what"
    sleep 0.2
  done
  fail "no $what within 120 seconds"
}

# Starts the game with its log in the file, ends the typed story with a key
# and waits for the demo battle's first frame.
start_game() {
  log=$1
  "$game" >"$log" 2>&1 &
  pid=$!
  wait_for_line "story typed" "the typed story"
  # The story's window takes the focus; any key ends the story.
  local window
  window=$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
  [ -n "$window" ] || fail "no game window for the key"
  xdotool windowfocus --sync "$window" key space || fail "the key could not be sent"
  wait_for_line "startup-ms" "the first frame"
  grep -q "XGame: main menu over the menu demo battle" "$log" ||
    fail "the root window did not open the main menu"
}

# Closes the game as a window manager would; exit 0 and no leak of ours.
close_game() {
  "$probe" close || fail "the window could not be asked to close"
  wait_for_exit "$pid" 30 || fail "the game did not end within 30 seconds of the close"
  wait "$pid"
  local rc=$?
  [ "$rc" -eq 0 ] || fail "exit code $rc"
  # Our own code leaks nothing: no leaked block comes from a frame of ours.
  if leaks_our_memory "$log"; then
    fail "the game leaked memory"
  fi
  # A clean log: no missing resource, no error and no assertion.
  if log_faults "$log"; then
    fail "the log holds error lines"
  fi
}

start_game "$work/game.log"
grep -q 'profile "default" created' "$log" || fail "the first start did not create the profile"
# The story waits for a key however long its text: the first frame shows the
# key ended it.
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
close_game
[ "$planet" -eq 1 ] || "$probe" check "$work/screenshot.png" ||
  fail "the screenshot shows no planet: $work/screenshot.png"
echo "screenshot: $work/screenshot.png"

# The second start opens the profile the first one made.
start_game "$work/game2.log"
grep -q 'profile "default" opened' "$log" || fail "the second start did not open the profile"
close_game
