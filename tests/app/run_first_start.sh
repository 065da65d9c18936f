#!/usr/bin/env bash
# The first start of the game, as a new player makes it: no settings at all
# (an empty configuration folder), on an X display of 1024 x 768 of the
# test's own that cannot switch to the game's mode, so the full-screen game
# is drawn centred on a black surround. Checked: a logo screen is drawn (not
# black), and a click on the drawn place of the main menu's "mm_single"
# opens the single-player menu. The frames are kept as PNGs in the work
# folder.
# Usage: run_first_start.sh TESSARCH XPROBE WORKDIR
set -uo pipefail
game=$1 probe=$2 work=$3
source "$(dirname "$0")/game_env.sh"

rm -rf "$work"
mkdir -p "$work/config"
log=$work/game.log
pid=0 xvfb=0
stop() {
  [ "$pid" -ne 0 ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ "$xvfb" -ne 0 ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  pid=0 xvfb=0
}
trap stop EXIT
fail() {
  echo "FAIL: $*"
  echo "--- game log (last lines)"
  [ -f "$log" ] && grep -v "button-rect" "$log" | tail -n 30
  exit 1
}

# The display: started by hand, as a player's own would be.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 150); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb ended: $(cat "$work/xvfb.log")"
  sleep 0.2
done
[ -s "$work/display" ] || fail "Xvfb gave no display within 30 seconds"
export DISPLAY=:$(head -n 1 "$work/display")

# The built resources, with the button rectangles logged through the
# read-only defaults layer: the user's settings stay empty.
built=$(cd "$(dirname "$game")/../resources" && pwd) || fail "no built resources"
cp -r "$built" "$work/resources" || fail "the resources could not be copied"
defaults=$work/resources/defaults.plist
sed -i 's|^<dict>$|<dict>\n  <key>settings.ini#Debug</key>\n  <dict><key>LogButtonRects</key><integer>1</integer></dict>\n  <key>logging</key>\n  <dict><key>game</key><integer>1</integer></dict>|' \
  "$defaults"
grep -q LogButtonRects "$defaults" || fail "the defaults could not be extended"
export XDG_CONFIG_HOME=$work/config TESSARCH_RESOURCES=$work/resources ALSOFT_DRIVERS=null
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}abort_on_error=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=0"

"$game" >"$log" 2>&1 &
pid=$!

# Waits for a log line matching the pattern (a generous bound: sanitizer
# builds are slow under load).
wait_line() {
  for _ in $(seq 1 600); do
    grep -Eq -- "$1" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game ended before $2"
    sleep 0.2
  done
  fail "no $2 within 120 seconds"
}

# A logo frame that is not black: shot until one shows more than the black
# surround, while the logo screens last.
wait_line "logo-screens" "the logo screens"
logo=0
while ! grep -q "story typed" "$log"; do
  kill -0 "$pid" 2>/dev/null || fail "the game ended during the logo screens"
  if "$probe" shot "$work/logo.png" >/dev/null 2>&1 && "$probe" check "$work/logo.png"; then
    logo=1
    break
  fi
  sleep 0.3
done
[ "$logo" -eq 1 ] || fail "every logo frame was black (last: $work/logo.png)"

wait_line "story typed" "the typed story"
window=$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no game window"
xdotool windowfocus --sync "$window" key space || fail "the key could not be sent"
wait_line "button-rect mm_single " "the main menu's buttons"

# The picture the first start chose (its settings are written by now) lies
# centred in the full-screen window.
setting() {
  sed -n "/<key>$1<\/key>/{n;s/[^0-9]*\([0-9]*\).*/\1/p;q}" "$XDG_CONFIG_HOME/tessarch/preferences.plist"
}
width=$(setting Width) height=$(setting Height)
[ -n "$width" ] && [ -n "$height" ] || fail "the first start wrote no picture size"
read -r _ wx wy ww wh < <(xdotool getwindowgeometry --shell "$window" | tr '\n' ' ' |
  sed 's/WINDOW=[0-9]* X=\([0-9-]*\) Y=\([0-9-]*\) WIDTH=\([0-9]*\) HEIGHT=\([0-9]*\).*/x \1 \2 \3 \4/')
[ "$ww" -gt "$width" ] || fail "the window ($ww x $wh) is not larger than the picture ($width x $height)"
ox=$(((ww - width) / 2)) oy=$(((wh - height) / 2))
echo "picture $width x $height at $ox,$oy in a window of $ww x $wh at $wx,$wy"
"$probe" shot "$work/main-menu.png" >/dev/null 2>&1

# A click at the centre of the drawn button.
rect=$(grep -E "button-rect mm_single " "$log" | tail -n 1)
read -r _ left top right bottom <<<"${rect##*button-rect }"
x=$((ox + (left + right) / 2)) y=$((oy + (top + bottom) / 2))
mark=$(wc -l <"$log")
for _ in 1 2 3 4 5; do
  xdotool mousemove --window "$window" "$x" "$y" mousedown 1 && sleep 0.1 && xdotool mouseup 1 ||
    fail "the mouse could not press at $x,$y"
  for _ in $(seq 1 15); do
    tail -n +"$((mark + 1))" "$log" | grep -q "button-rect mb_start " && break 2
    kill -0 "$pid" 2>/dev/null || fail "the game ended after the click"
    sleep 0.2
  done
done
tail -n +"$((mark + 1))" "$log" | grep -q "button-rect mb_start " ||
  fail "a click at $x,$y on the drawn \"mm_single\" did not open the single-player menu"
sleep 0.5
"$probe" shot "$work/single-player-menu.png" >/dev/null 2>&1

kill "$pid"
wait_for_exit "$pid" 60 || fail "the game did not end within 60 seconds of SIGTERM"
wait "$pid"
rc=$?
pid=0
[ "$rc" -eq 0 ] || fail "exit code $rc"
if log_faults "$log"; then
  fail "the log holds error lines"
fi
echo "first start: passed"
