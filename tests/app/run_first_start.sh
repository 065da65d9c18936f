#!/usr/bin/env bash
# The first start of the game, as a new player makes it: no settings at all
# (an empty configuration folder), on an X display of 1024 x 768 of the
# test's own that cannot switch to the game's mode, so the full-screen game
# is drawn centred on a black surround. Checked: the detection finds no video
# memory on the display's software renderer and picks the LOW profile, a logo
# screen is drawn (not black), the main menu's buttons match their golden
# picture and a click on the drawn place of "mm_single" opens the
# single-player menu. A second start at the lowest texture detail
# ("TexturesResolution" 4, as the LOW profile sets it) draws the same
# buttons, compared with the same golden picture, and opens the same menu.
# The frames are kept as PNGs in each start's work folder.
# Usage: run_first_start.sh TESSARCH XPROBE WORKDIR
set -uo pipefail
game=$1 probe=$2 top=$3
source "$(dirname "$0")/e2e.sh"

rm -rf "$top"
mkdir -p "$top"
xvfb=0
stop() {
  [ "$e2e_pid" -ne 0 ] && kill "$e2e_pid" 2>/dev/null && wait "$e2e_pid" 2>/dev/null
  [ "$xvfb" -ne 0 ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  e2e_pid=0 xvfb=0
}
trap stop EXIT

# The display: started by hand, as a player's own would be.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$top/display" 2>"$top/xvfb.log" &
xvfb=$!
for _ in $(seq 1 150); do
  [ -s "$top/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || e2e_fail "Xvfb ended: $(cat "$top/xvfb.log")"
  sleep 0.2
done
[ -s "$top/display" ] || e2e_fail "Xvfb gave no display within 30 seconds"
export DISPLAY=:$(head -n 1 "$top/display")
export ALSOFT_DRIVERS=null
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}abort_on_error=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=0"

# Starts the game in the work folder NAME with the built resources, the
# button rectangles logged through the read-only defaults layer, and settings
# that hold only the "Graphix" keys given (plist lines; none: no settings
# file at all).
start_game() {
  local name=$1 graphix=${2:-} built defaults
  e2e_work=$top/$name e2e_probe=$probe e2e_shot=
  e2e_log=$e2e_work/game.log
  mkdir -p "$e2e_work/config"
  built=$(cd "$(dirname "$game")/../resources" && pwd) || e2e_fail "no built resources"
  cp -r "$built" "$e2e_work/resources" || e2e_fail "the resources could not be copied"
  defaults=$e2e_work/resources/defaults.plist
  sed -i 's|^<dict>$|<dict>\n  <key>settings.ini#Debug</key>\n  <dict><key>LogButtonRects</key><integer>1</integer></dict>\n  <key>logging</key>\n  <dict><key>game</key><integer>1</integer></dict>|' \
    "$defaults"
  grep -q LogButtonRects "$defaults" || e2e_fail "the defaults could not be extended"
  if [ -n "$graphix" ]; then
    mkdir -p "$e2e_work/config/tessarch"
    cat >"$e2e_work/config/tessarch/preferences.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>settings.ini#Graphix</key>
  <dict>
$graphix
  </dict>
</dict>
</plist>
PLIST
  fi
  export XDG_CONFIG_HOME=$e2e_work/config TESSARCH_RESOURCES=$e2e_work/resources
  "$game" >"$e2e_log" 2>&1 &
  e2e_pid=$!
}

# A logo frame that is not black: shot until one shows more than the black
# surround, while the logo screens last.
check_logo() {
  local logo=0
  e2e_wait_line 0 "logo-screens" "the logo screens"
  while ! grep -q "story typed" "$e2e_log"; do
    kill -0 "$e2e_pid" 2>/dev/null || e2e_fail "the game ended during the logo screens"
    if "$probe" shot "$e2e_work/logo.png" >/dev/null 2>&1 && "$probe" check "$e2e_work/logo.png"; then
      logo=1
      break
    fi
    sleep 0.3
  done
  [ "$logo" -eq 1 ] || e2e_fail "every logo frame was black (last: $e2e_work/logo.png)"
}

# After the story, the main menu: its buttons, where the picture lies centred
# in the full-screen window (ox, oy), compared with their golden picture
# (written anew by the first start alone when regenerating), and shot. The
# full-screen picture has a golden picture of its own: its words' edges are
# not quite those of the menus' tour's window.
ox=0 oy=0
check_main_menu() {
  local regenerate=$1
  local width height ww wh left top right bottom
  e2e_wait_line 0 "story typed" "the typed story"
  e2e_window=$(xdotool search --sync --onlyvisible --pid "$e2e_pid" 2>/dev/null | head -n 1)
  [ -n "$e2e_window" ] || e2e_fail "no game window"
  xdotool windowfocus --sync "$e2e_window" key space || e2e_fail "the key could not be sent"
  e2e_wait_line 0 "button-rect mm_single " "the main menu's buttons"
  # The pointer rests in the surround, on no button.
  xdotool mousemove 0 0 || e2e_fail "the pointer could not be moved"

  # The picture's size (written to the settings by now).
  setting() {
    sed -n "/<key>$1<\/key>/{n;s/[^0-9]*\([0-9]*\).*/\1/p;q}" "$XDG_CONFIG_HOME/tessarch/preferences.plist"
  }
  width=$(setting Width) height=$(setting Height)
  [ -n "$width" ] && [ -n "$height" ] || e2e_fail "the start wrote no picture size"
  read -r _ _ _ ww wh < <(xdotool getwindowgeometry --shell "$e2e_window" | tr '\n' ' ' |
    sed 's/WINDOW=[0-9]* X=\([0-9-]*\) Y=\([0-9-]*\) WIDTH=\([0-9]*\) HEIGHT=\([0-9]*\).*/x \1 \2 \3 \4/')
  [ "$ww" -gt "$width" ] || e2e_fail "the window ($ww x $wh) is not larger than the picture ($width x $height)"
  ox=$(((ww - width) / 2)) oy=$(((wh - height) / 2))
  echo "picture $width x $height at $ox,$oy in a window of $ww x $wh"

  e2e_buttons_rect 0 mm_single mm_hotseat mm_multi mm_load mm_replay mm_options mm_credits mm_exit
  read -r left top right bottom <<<"$e2e_rect"
  TESSARCH_REGENERATE_GOLDEN=$regenerate e2e_golden first-start-main-menu-buttons \
    "$((left + ox)) $((top + oy)) $((right + ox)) $((bottom + oy))"
  "$probe" shot "$e2e_work/main-menu.png" >/dev/null 2>&1
}

# A click at the centre of the drawn "mm_single" opens the single-player
# menu, which is shot.
open_single_player_menu() {
  local rect left top right bottom x y mark
  rect=$(grep -E "button-rect mm_single " "$e2e_log" | tail -n 1)
  read -r _ left top right bottom <<<"${rect##*button-rect }"
  x=$((ox + (left + right) / 2)) y=$((oy + (top + bottom) / 2))
  mark=$(e2e_mark)
  for _ in 1 2 3 4 5; do
    xdotool mousemove --window "$e2e_window" "$x" "$y" mousedown 1 && sleep 0.1 &&
      xdotool mouseup 1 || e2e_fail "the mouse could not press at $x,$y"
    for _ in $(seq 1 15); do
      tail -n +"$((mark + 1))" "$e2e_log" | grep -q "button-rect mb_start " && break 2
      kill -0 "$e2e_pid" 2>/dev/null || e2e_fail "the game ended after the click"
      sleep 0.2
    done
  done
  tail -n +"$((mark + 1))" "$e2e_log" | grep -q "button-rect mb_start " ||
    e2e_fail "a click at $x,$y on the drawn \"mm_single\" did not open the single-player menu"
  xdotool mousemove 0 0
  sleep 0.5
  "$probe" shot "$e2e_work/single-player-menu.png" >/dev/null 2>&1
}

# SIGTERM ends the game with exit 0 and a log without faults.
quit_game() {
  local rc
  kill "$e2e_pid"
  wait_for_exit "$e2e_pid" 60 || e2e_fail "the game did not end within 60 seconds of SIGTERM"
  wait "$e2e_pid"
  rc=$?
  e2e_pid=0
  [ "$rc" -eq 0 ] || e2e_fail "exit code $rc"
  if log_faults "$e2e_log"; then
    e2e_fail "the log holds error lines"
  fi
}

start_game detected
check_logo
grep -E "Video memory amount|performance profile selected" "$e2e_log"
grep -Eq "Video memory amount: 0 Mb \(.+ (is not hardware-accelerated|is a software renderer)\)" "$e2e_log" ||
  e2e_fail "the detection took video memory of the software renderer: $(grep -E "Video memory amount" "$e2e_log")"
grep -q "LOW performance profile selected" "$e2e_log" ||
  e2e_fail "the detection picked no LOW profile: $(grep -E "performance profile selected" "$e2e_log")"
check_main_menu "${TESSARCH_REGENERATE_GOLDEN:-0}"
open_single_player_menu
quit_game
echo "first start with detection: passed"

start_game lowest-detail "    <key>AutoDetectSettings</key><integer>0</integer>
    <key>TexturesResolution</key><integer>4</integer>
    <key>TexturesColorDepth</key><integer>16</integer>
    <key>SkipAll</key><integer>1</integer>"
check_main_menu 0
open_single_player_menu
quit_game
echo "first start at the lowest texture detail: passed"
