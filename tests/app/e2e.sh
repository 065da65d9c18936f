# Sourced by the end-to-end tests: the real game on the X display of the run
# (own_display.sh), its resources copied to a work folder of its own, settings with
# the logo screens skipped, a window of 800 x 600 and a log line per drawn
# button ("button-rect KEY LEFT TOP RIGHT BOTTOM"); the test presses buttons
# by key at the rectangles the game logged, types keys, waits for log lines
# and shoots a stage after each step.
# Usage: e2e_start TESSARCH XPROBE WORKDIR, then the e2e_* calls below.
source "$(dirname "${BASH_SOURCE[0]}")/game_env.sh"

e2e_game= e2e_probe= e2e_work= e2e_log= e2e_pid=0 e2e_window= e2e_shot=
e2e_stage_start=0
# The fault lines the test provokes itself (an extended pattern, such as the
# error of a damaged file it offers), left out of the log's check at the end.
e2e_expected_faults=
# Settings added to those of every game started after (plist keys and
# values), such as the lobby's address.
e2e_settings=

# Milliseconds since the epoch.
e2e_now() { date +%s%3N; }

e2e_fail() {
  echo "FAIL: $*"
  if [ "$e2e_pid" -ne 0 ]; then
    kill "$e2e_pid" 2>/dev/null
    wait "$e2e_pid" 2>/dev/null
  fi
  echo "--- game log (last lines)"
  [ -n "$e2e_log" ] && grep -v "button-rect" "$e2e_log" | tail -n 40
  exit 1
}

# The number of lines of the log so far: a mark to wait for lines after.
e2e_mark() { wc -l <"$e2e_log"; }

# Waits for a line matching the extended pattern after the mark (a generous
# bound of 120 seconds: sanitizer builds are slow under load); fails when the
# game ends first or the line never comes.
e2e_wait_line() { e2e_wait_in "$e2e_log" "$@"; }
# The same in another log (FILE MARK PATTERN WHAT).
e2e_wait_in() {
  local file=$1 mark=$2 pattern=$3 what=$4
  for _ in $(seq 1 600); do
    tail -n +"$((mark + 1))" "$file" | grep -Eq -- "$pattern" && return 0
    kill -0 "$e2e_pid" 2>/dev/null || e2e_fail "the game ended before $what"
    sleep 0.2
  done
  e2e_fail "no $what within 120 seconds"
}

# Presses the button logged in the "button-rect KEY LEFT TOP RIGHT BOTTOM"
# line at the centre of its rectangle: the button goes down, is held until
# the game has seen it down ("mouse-left-down X Y"), and goes up; returns
# once the game has seen it up ("mouse-left-up X Y") or has ended. A button
# acts on its press or its release, and the game logs the release after
# what it did: when this returns, a press the button took has logged
# "button-pressed KEY".
e2e_press_logged() {
  local key left top right bottom mark
  read -r key left top right bottom <<<"${1##*button-rect }"
  local x=$(((left + right) / 2)) y=$(((top + bottom) / 2))
  mark=$(e2e_mark)
  xdotool mousemove --window "$e2e_window" "$x" "$y" mousedown 1 ||
    e2e_fail "the mouse could not press \"$key\""
  e2e_wait_line "$mark" "mouse-left-down " "the game to see the press of \"$key\""
  mark=$(e2e_mark)
  xdotool mouseup 1 || e2e_fail "the mouse could not release \"$key\""
  # A button that ends the game (it acts on the press) leaves no release.
  for _ in $(seq 1 600); do
    tail -n +"$((mark + 1))" "$e2e_log" | grep -q "mouse-left-up " && return 0
    kill -0 "$e2e_pid" 2>/dev/null || return 0
    sleep 0.2
  done
  e2e_fail "the game did not see the release of \"$key\" within 120 seconds"
}

# Presses the button of the key at the centre of the last rectangle logged
# for it after the mark (waited for).
e2e_press() {
  local mark=$1 key=$2
  e2e_wait_line "$mark" "button-rect $key " "the button \"$key\""
  e2e_press_logged "$(tail -n +"$((mark + 1))" "$e2e_log" | grep -E "button-rect $key " | tail -n 1)"
}

# The buttons that close the dialogs a game opens on its own and go on: the
# tutorial's skip, the tips' and standard dialogs' OK and continue, and the
# end of combat without the shots left.
e2e_dialog_keys='mb_mob_skip|mt_OK|mt_continue|mt_skip|mt_dontfire'
e2e_dialogs_seen=0
e2e_dialog_pending= e2e_dialog_tries=0

# True while the button whose rectangle the log's line N drew, of the key
# given, may still take a press: the game has not logged its press since, and
# the dialog that drew it has not closed (no more "modal-closed" than
# "modal-opened" lines since: a dialog answered by a key, or closed under its
# button by another, logs no press).
e2e_still_open() {
  local n=$1 key=$2
  tail -n +"$((n + 1))" "$e2e_log" | awk -v pressed="button-pressed $key" '
    { end = substr($0, length($0) - length(pressed) + 1) }
    end == pressed && length($0) >= length(pressed) { exit 1 }
    / modal-opened / { depth++ }
    / modal-closed / { if (--depth < 0) exit 1 }'
}

# Closes a dialog whose buttons were drawn since the last call (or since the
# mark given to e2e_dialogs_from) by its going-on button: the newest of them
# that is still open (e2e_still_open); false when there is none. A press
# counts when the game logs "button-pressed KEY" (its callback ran) with the
# release; a press the game did not take (the dialog was not listening yet)
# is made again by the next calls while the dialog is still open, three
# times at most.
e2e_close_dialog() {
  local now n line key mark found=
  now=$(e2e_mark)
  while read -r n line; do
    [ -n "$n" ] || continue
    key=${line##*button-rect }
    key=${key%% *}
    if e2e_still_open "$n" "$key"; then
      found="$n $line"
      break
    fi
  done < <(awk -v from="$((e2e_dialogs_seen + 1))" -v to="$now" \
    -v pattern="button-rect ($e2e_dialog_keys) " \
    'NR >= from && NR <= to && $0 ~ pattern { print NR, $0 }' "$e2e_log" | tac)
  e2e_dialogs_seen=$now
  if [ -n "$found" ]; then
    e2e_dialog_pending=$found e2e_dialog_tries=0
  elif [ -n "$e2e_dialog_pending" ] && [ "$e2e_dialog_tries" -lt 3 ]; then
    found=$e2e_dialog_pending
  else
    e2e_dialog_pending=
    return 1
  fi
  read -r n line <<<"$found"
  key=${line##*button-rect }
  key=${key%% *}
  if ! e2e_still_open "$n" "$key"; then
    e2e_dialog_pending=
    return 1
  fi
  mark=$(e2e_mark)
  e2e_dialog_tries=$((e2e_dialog_tries + 1))
  e2e_press_logged "$line"
  tail -n +"$((mark + 1))" "$e2e_log" | grep -q "button-pressed $key\$" && e2e_dialog_pending=
  return 0
}
e2e_dialogs_from() { e2e_dialogs_seen=$1; }

# Closes the dialogs the game opens until the test given holds; with "end",
# the end-phase button (its last rectangle after e2e_game_mark) is pressed
# whenever no dialog is open. Fails when the game ends or after a generous
# bound (sanitizer builds are slow under load).
e2e_game_mark=0
e2e_play_until() {
  local test=$1 what=$2 press_end=${3:-} deadline=$((SECONDS + 240))
  while ! "$test"; do
    kill -0 "$e2e_pid" 2>/dev/null || e2e_fail "the game ended before $what"
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "no $what within 240 seconds"
    if ! e2e_close_dialog && [ -n "$press_end" ]; then
      e2e_press "$e2e_game_mark" end_phase_button
    fi
    sleep 0.5
  done
}

# Types keys (xdotool key names) into the game window.
e2e_keys() {
  xdotool key --window "$e2e_window" --delay 80 "$@" || e2e_fail "the keys $* could not be sent"
}

# Types a text into the game window.
e2e_type() {
  xdotool type --window "$e2e_window" --delay 80 "$1" || e2e_fail "\"$1\" could not be typed"
}

# Shoots the window as the picture of the stage, checks it shows more than a
# flat colour and that it differs from the stage before; prints the stage's
# time.
e2e_stage() {
  local name=$1 out=$e2e_work/$1.png ok=0 why="could not be taken"
  # The log line the step waited for is written while the frame is drawn,
  # before it is shown: a moment's grace for the frame, then shot until the
  # picture passes both checks, within a generous bound.
  sleep 0.3
  for _ in $(seq 1 120); do
    kill -0 "$e2e_pid" 2>/dev/null || e2e_fail "the game ended at the stage $name"
    if "$e2e_probe" shot "$out" >/dev/null 2>&1; then
      why=$("$e2e_probe" check "$out" 2>&1 >/dev/null) && why="shows nothing new" &&
        if [ -z "$e2e_shot" ] || "$e2e_probe" differ "$e2e_shot" "$out" >/dev/null 2>&1; then
          ok=1
          break
        fi
    fi
    sleep 0.5
  done
  [ "$ok" -eq 1 ] || e2e_fail "the shot of $name $why: $out"
  e2e_shot=$out
  local now
  now=$(e2e_now)
  echo "stage $name $((now - e2e_stage_start)) ms ($out)"
  e2e_stage_start=$now
}

# Sets e2e_rect to the rectangle "LEFT TOP RIGHT BOTTOM" of the last
# "modal-opened CLASS …" line after the mark (waited for): the screen the
# dialog covers.
e2e_rect=
e2e_modal_rect() {
  local mark=$1 class=$2 line left top right bottom
  e2e_wait_line "$mark" "modal-opened $class " "the dialog $class"
  line=$(tail -n +"$((mark + 1))" "$e2e_log" | grep -E "modal-opened $class " | tail -n 1)
  read -r _ left top right bottom <<<"${line##*modal-opened }"
  [ "$right" -gt "$left" ] && [ "$bottom" -gt "$top" ] ||
    e2e_fail "the dialog $class covers nothing: $line"
  e2e_rect="$left $top $right $bottom"
}

# Waits for the dialog CLASS to close after the mark.
e2e_wait_closed() {
  e2e_wait_line "$1" "modal-closed $2\$" "the dialog $2 to close"
}

# Sets e2e_rect to the rectangle around the last rectangles logged for the
# buttons of the keys after the mark (each waited for).
e2e_buttons_rect() {
  local mark=$1 key line l t r b left=99999 top=99999 right=0 bottom=0
  shift
  for key in "$@"; do
    e2e_wait_line "$mark" "button-rect $key " "the button \"$key\""
    line=$(tail -n +"$((mark + 1))" "$e2e_log" | grep -E "button-rect $key " | tail -n 1)
    read -r _ l t r b <<<"${line##*button-rect }"
    ((l < left)) && left=$l
    ((t < top)) && top=$t
    ((r > right)) && right=$r
    ((b > bottom)) && bottom=$b
  done
  e2e_rect="$left $top $right $bottom"
}

# ---- Golden pictures: tests/app/golden/NAME.png holds a region of the
# window that stays still while the game runs (a dialog, a column of
# buttons; not the battle behind the main menu), compared within the
# tolerance of "xprobe same". TESSARCH_REGENERATE_GOLDEN=1 writes them anew
# from the run instead.
e2e_golden_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/golden

# Shoots the window until its region "LEFT TOP RIGHT BOTTOM" matches the
# golden picture NAME: a frame still being drawn gets further shots, within a
# generous bound. On a mismatch the region and its differences are kept in
# the work folder (NAME.region.png, NAME.diff.png, red where they differ).
# When regenerating, shoots until two shots in a row agree and writes that.
e2e_golden() {
  local name=$1 left top right bottom
  read -r left top right bottom <<<"${*:2}"
  local golden=$e2e_golden_dir/$name.png shot=$e2e_work/$name.golden-shot.png
  local region=$e2e_work/$name.region.png before=$e2e_work/$name.region-before.png
  local diff=$e2e_work/$name.diff.png regenerate=${TESSARCH_REGENERATE_GOLDEN:-0}
  rm -f "$before" "$diff"
  [ "$regenerate" = 1 ] || [ -f "$golden" ] ||
    e2e_fail "no golden picture $golden (TESSARCH_REGENERATE_GOLDEN=1 writes it)"
  for _ in $(seq 1 60); do
    kill -0 "$e2e_pid" 2>/dev/null || e2e_fail "the game ended at the golden picture $name"
    if "$e2e_probe" shot "$shot" >/dev/null 2>&1 &&
      "$e2e_probe" region "$shot" "$left" "$top" "$right" "$bottom" "$region" >/dev/null; then
      if [ "$regenerate" = 1 ]; then
        if [ -f "$before" ] && "$e2e_probe" same "$before" "$region" >/dev/null 2>&1; then
          mkdir -p "$e2e_golden_dir"
          cp "$region" "$golden" || e2e_fail "$golden could not be written"
          echo "golden $name written ($left $top $right $bottom)"
          return 0
        fi
        cp "$region" "$before"
      elif "$e2e_probe" same "$golden" "$region" "$diff" >/dev/null 2>&1; then
        echo "golden $name matches ($left $top $right $bottom)"
        return 0
      fi
    fi
    sleep 0.5
  done
  [ "$regenerate" = 1 ] && e2e_fail "the region of $name never stood still"
  e2e_fail "$(basename "$region") differs from the golden $name.png: $("$e2e_probe" same "$golden" "$region" 2>/dev/null) (differences in $diff; TESSARCH_REGENERATE_GOLDEN=1 writes it anew)"
}

# The main menu over the demo battle (no stand-in), then the single-player
# menu opened from it, each shot as a stage; the main menu's column of
# buttons stands still over the battle and is compared with its golden
# picture (here only: later the pointer rests on one of them).
# e2e_single_mark is the mark before the single-player menu.
e2e_single_mark=0
e2e_open_single_player_menu() {
  grep -q "XGame: main menu over the menu demo battle" "$e2e_log" ||
    e2e_fail "the root window did not open the main menu"
  e2e_wait_line 0 "button-rect mm_single " "the main menu's buttons"
  e2e_stage main-menu
  e2e_buttons_rect 0 mm_single mm_hotseat mm_multi mm_load mm_replay mm_options mm_credits mm_exit
  e2e_golden main-menu-buttons "$e2e_rect"
  e2e_single_mark=$(e2e_mark)
  e2e_press_taken 0 mm_single
  e2e_wait_line "$e2e_single_mark" "button-rect mb_start " "the single-player menu"
  e2e_stage single-player-menu
}

# From the single-player menu (e2e_open_single_player_menu): "mb_start"
# starts the training (its list holds "First Steps" alone); its tutorial and
# tips are closed until the game screen's panel shows, shot as the stage
# given. e2e_game_mark is the mark before the start.
e2e_start_training() {
  local mark
  mark=$(e2e_mark)
  e2e_press_taken "$e2e_single_mark" mb_start
  e2e_wait_line "$mark" "Computer opponent: " "the start of the training"
  e2e_game_mark=$mark
  e2e_dialogs_from "$mark"
  e2e_play_until e2e_panel_shown "the game screen's panel"
  e2e_stage "$1"
}
e2e_panel_shown() {
  tail -n +"$((e2e_game_mark + 1))" "$e2e_log" | grep -q "button-rect end_phase_button "
}

# Sends the keys to the game screen until the button of the key shows, still
# open; a dialog the game opened in the meantime is closed first. Keys that
# bring neither the button nor a dialog within 20 seconds (the game was not
# listening yet) are sent again; so are keys after a second sending closed
# what the first one opened.
e2e_open_with_keys() {
  local key=$1 what=$2 keys=$3 mark
  for _ in $(seq 1 8); do
    e2e_close_dialog
    mark=$e2e_dialogs_seen
    e2e_keys $keys
    for _ in $(seq 1 100); do
      kill -0 "$e2e_pid" 2>/dev/null || e2e_fail "the game ended before $what"
      e2e_open_after "$mark" "$key" && return 0
      e2e_open_after "$mark" "$e2e_dialog_keys" && break
      sleep 0.2
    done
  done
  e2e_fail "no $what after the keys $keys were sent eight times"
}
# True when a button of the keys (an extended pattern) drawn after the mark is
# still open.
e2e_open_after() {
  local mark=$1 keys=$2 n line key
  while read -r n line; do
    key=${line##*button-rect }
    key=${key%% *}
    e2e_still_open "$n" "$key" && return 0
  done < <(awk -v from="$((mark + 1))" -v pattern="button-rect ($keys) " \
    'NR >= from && $0 ~ pattern { print NR, $0 }' "$e2e_log")
  return 1
}

# From the game screen: the in-game menu (Escape) and its "igm_exittomenu"
# (the stage in-game-menu), the question it opens answered with Return; waits for the
# menu after the game (the stage menu-after-game). e2e_after_game_mark is the
# mark before that menu.
e2e_after_game_mark=0
e2e_leave_game() {
  local mark
  mark=$(e2e_mark)
  e2e_open_with_keys igm_exittomenu "the in-game menu" Escape
  e2e_press_taken "$mark" igm_exittomenu "modal-opened XMessageBox "
  e2e_stage in-game-menu
  e2e_after_game_mark=$(e2e_mark)
  e2e_keys Return
  e2e_wait_line "$e2e_after_game_mark" "button-rect mb_back " "the menu after the game"
  e2e_stage menu-after-game
}

# Copies the built resources (next to the game's build folder) to the work
# folder, writes the settings and starts the game; waits for its first frame
# and prints startup-ms.
e2e_start() {
  e2e_launch "$@"
  e2e_attach
}

# The first half of e2e_start: the game started, not waited for (several
# games start side by side).
e2e_launch() {
  e2e_game=$1 e2e_probe=$2 e2e_work=$3
  prepare_game_env "$e2e_work" 0 "  <key>settings.ini#Debug</key>
  <dict><key>LogButtonRects</key><integer>1</integer></dict>
  <key>logging</key>
  <dict><key>game</key><integer>1</integer></dict>
$e2e_settings"
  local built
  built=$(cd "$(dirname "$e2e_game")/../resources" && pwd) || e2e_fail "no built resources"
  cp -r "$built" "$e2e_work/resources" || e2e_fail "the resources could not be copied"
  export TESSARCH_RESOURCES=$e2e_work/resources
  e2e_log=$e2e_work/game.log
  e2e_stage_start=$(e2e_now)
  "$e2e_game" >"$e2e_log" 2>&1 &
  e2e_pid=$!
}

# The second half: the game's window and first frame.
e2e_attach() {
  # The typed story waits for a key.
  e2e_wait_line 0 "story typed" "the typed story"
  e2e_window=$(xdotool search --sync --onlyvisible --pid "$e2e_pid" 2>/dev/null | head -n 1)
  [ -n "$e2e_window" ] || e2e_fail "no game window"
  xdotool windowfocus --sync "$e2e_window" key space || e2e_fail "the key could not be sent"
  e2e_wait_line 0 "startup-ms" "the first frame"
  grep -o "startup-ms [0-9]*" "$e2e_log"
}

# Waits for the game to end by itself; exit 0, no leak of ours and a log
# without error lines.
e2e_expect_exit() {
  wait_for_exit "$e2e_pid" 60 || e2e_fail "the game did not end within 60 seconds"
  wait "$e2e_pid"
  local rc=$?
  e2e_pid=0
  [ "$rc" -eq 0 ] || e2e_fail "exit code $rc"
  if leaks_our_memory "$e2e_log"; then
    e2e_fail "the game leaked memory"
  fi
  local faults
  faults=$(log_faults "$e2e_log")
  [ -z "$e2e_expected_faults" ] || faults=$(grep -Ev -- "$e2e_expected_faults" <<<"$faults")
  [ -z "$faults" ] || e2e_fail "the log holds error lines:
$faults"
}

# Presses the button of the key (the last rectangle logged for it after the
# mark, waited for) until the game takes the press, then waits for the line
# that shows what it did: the pattern given, else "button-pressed KEY"
# (buttons and the entries of lists and menus log their presses with the
# release). A button drawn before its dialog listened, or while it was
# switched off, does not take the press: it is pressed again while it is
# still open, five times at most. A press the game took is never made again.
e2e_press_taken() {
  local mark=$1 key=$2 taken=${3:-"button-pressed $2\$"} pressed n
  for _ in 1 2 3 4 5; do
    pressed=$(e2e_mark)
    e2e_press "$mark" "$key"
    if tail -n +"$((pressed + 1))" "$e2e_log" | grep -Eq -- "button-pressed $key\$|$taken"; then
      e2e_wait_line "$pressed" "$taken" "what the press of \"$key\" does"
      return 0
    fi
    n=$(awk -v from="$((mark + 1))" -v pattern="button-rect $key " \
      'NR >= from && $0 ~ pattern { n = NR } END { print n + 0 }' "$e2e_log")
    e2e_still_open "$n" "$key" || e2e_fail "\"$key\" closed without taking its press"
    echo "\"$key\" did not take the press: pressed again"
  done
  e2e_fail "the game did not take the press of \"$key\""
}

# Waits for the replay file to be written (not empty), within a generous
# bound; fails when the game ends first.
e2e_wait_replay() {
  local replay=$1
  for _ in $(seq 1 100); do
    [ -s "$replay" ] && return 0
    kill -0 "$e2e_pid" 2>/dev/null || e2e_fail "the game ended before the replay was written"
    sleep 0.2
  done
  e2e_fail "no replay $replay"
}

# Names the replay in its file dialog, opened after the mark $1: clears the
# name field, types $2 and confirms, then waits for the names dialog. Sets
# e2e_names_mark to the log's mark before that dialog opened.
e2e_name_replay() {
  e2e_wait_line "$1" "button-rect mb_ok " "the replay's file dialog"
  e2e_keys $(printf 'Delete %.0s' $(seq 1 24))
  e2e_type "$2"
  e2e_names_mark=$(e2e_mark)
  e2e_keys Return
  e2e_wait_line "$e2e_names_mark" "modal-opened XHotSeatNameInput " "the names dialog"
}

# Cursor down: the form's focus moves to its next field; waits until the
# game logs the move ("focus-moved …").
e2e_focus_down() {
  local mark
  mark=$(e2e_mark)
  e2e_keys Down
  e2e_wait_line "$mark" "focus-moved " "the focus moved by cursor down"
}

# ---- The lobby: `tessarch-tool lobby` on 127.0.0.1 and the online screens.
e2e_lobby_pid=0 e2e_lobby_port= e2e_lobby_log=
# The service account ("admin") the server is seeded with; its password is
# the game's setting (none is shipped).
e2e_lobby_service_password=e2e-service

e2e_lobby_stop() {
  if [ "$e2e_lobby_pid" -ne 0 ]; then
    kill "$e2e_lobby_pid" 2>/dev/null
    wait "$e2e_lobby_pid" 2>/dev/null
    e2e_lobby_pid=0
  fi
}

# Starts the loopback lobby server of TOOL on a free port with the seed and
# the service account, its log ("lobby: login ALIAS", "lobby: request CODE
# from ALIAS" …) in LOG; its working folder is DIR (by default the built
# resources beside the tool: new games read their scenarios there). Adds the
# server's address and the service password to the settings of the games
# started next (e2e_start). Call before e2e_start.
e2e_lobby_start() {
  local tool=$1 seed=$2 log=$3 dir=${4:-$(dirname "$1")/../resources}
  local seeded=$log.seed out=$log.out
  { echo "service admin $e2e_lobby_service_password"; cat "$seed"; } >"$seeded" ||
    e2e_fail "the seed $seed could not be read"
  (cd "$dir" && exec "$tool" lobby --port 0 --seed "$seeded") >"$out" 2>"$log" &
  e2e_lobby_pid=$!
  trap e2e_lobby_stop EXIT
  for _ in $(seq 1 150); do
    e2e_lobby_port=$(sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out")
    [ -n "$e2e_lobby_port" ] && break
    kill -0 "$e2e_lobby_pid" 2>/dev/null || { cat "$log"; e2e_fail "the lobby server ended"; }
    sleep 0.2
  done
  [ -n "$e2e_lobby_port" ] || e2e_fail "the lobby server did not listen within 30 seconds"
  e2e_lobby_log=$log
  e2e_settings+="
  <key>settings.ini#network</key>
  <dict>
    <key>battlenet</key><string>127.0.0.1</string>
    <key>battlenet_port</key><integer>$e2e_lobby_port</integer>
    <key>service_password</key><string>$e2e_lobby_service_password</string>
  </dict>"
  echo "lobby server on port $e2e_lobby_port"
}

# The number of lines of the server's log so far, and a wait for a line of
# it after such a mark (as e2e_wait_line).
e2e_lobby_mark() { wc -l <"$e2e_lobby_log"; }
e2e_lobby_wait() { e2e_wait_in "$e2e_lobby_log" "$@"; }

# What the server was asked, one word each, in order: "login:ALIAS" for a
# login, "CODE" for a request (e.g. "login:admin 12 login:alice 45 43").
e2e_lobby_requests() {
  sed -n 's/^lobby: login \(.*\)$/login:\1/p; s/^lobby: request \(-\{0,1\}[0-9]*\) from .*$/\1/p' \
    "$e2e_lobby_log" | tr '\n' ' ' | sed 's/ $//'
}

# From the main menu: "mm_multi" opens the player selection (shot).
e2e_open_player_selection() {
  local mark
  mark=$(e2e_mark)
  e2e_press_taken 0 mm_multi "button-rect igm_createprof "
  e2e_stage player-selection
}

# Waits for a line after the mark that matches the pattern (extended), and
# closes the dialogs the game opens meanwhile (notices of a refresh).
e2e_wait_closing_dialogs() {
  local mark=$1 pattern=$2 what=$3 deadline=$((SECONDS + 120))
  e2e_dialogs_from "$mark"
  until tail -n +"$((mark + 1))" "$e2e_log" | grep -Eq -- "$pattern"; do
    kill -0 "$e2e_pid" 2>/dev/null || e2e_fail "the game ended before $what"
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "no $what within 120 seconds"
    e2e_close_dialog || sleep 0.2
  done
}

# Waits for the lobby's buttons after the mark, closing the notices it shows
# first (a new rank after a refresh), and shoots it as the stage.
e2e_wait_lobby() {
  e2e_wait_closing_dialogs "$1" "button-rect lan_challenge " "the lobby"
  e2e_stage "$2"
}

# Presses the button KEY (its rectangle after the mark FROM), waits for the
# button NEXT of the box it opens, types the text into the box and shoots the
# stage; e2e_box_mark is the mark before the press.
e2e_box_mark=0
e2e_press_and_type() {
  local from=$1 key=$2 next=$3 text=$4 stage=$5
  e2e_box_mark=$(e2e_mark)
  e2e_press_taken "$from" "$key"
  e2e_wait_line "$e2e_box_mark" "button-rect $next " "\"$next\" after \"$key\""
  e2e_type "$text"
  e2e_stage "$stage"
}

# From the player selection: "igm_createprof", the form filled (the focus
# moves down from the alias: password, name, e-mail) and shot as the stage
# account-form; e2e_form_mark is the mark before the press.
e2e_form_mark=0
e2e_fill_account_form() {
  local alias=$1 password=$2 name=$3 email=$4
  e2e_form_mark=$(e2e_mark)
  e2e_press_taken 0 igm_createprof "button-rect mb_register "
  e2e_type "$alias"
  e2e_focus_down
  e2e_type "$password"
  e2e_focus_down
  e2e_type "$name"
  e2e_focus_down
  e2e_type "$email"
  e2e_stage account-form
}

# The form filled, then "mb_register", the password typed again in the
# confirmation (shot) and confirmed, the server's "account created" notice
# closed; waits for the lobby (shot).
e2e_create_account() {
  local password=$2 mark
  e2e_fill_account_form "$@"
  e2e_press_and_type "$e2e_form_mark" mb_register mb_ok "$password" password-confirmation
  mark=$(e2e_mark)
  e2e_press_taken "$e2e_box_mark" mb_ok
  e2e_wait_line "$mark" "button-rect mt_OK " "the notice of the account"
  e2e_press_taken "$mark" mt_OK
  e2e_wait_lobby "$(e2e_mark)" lobby
}

# From the lobby: "lan_challenge", the opponent picked in the player list,
# the dialog shot, "chb_snd_chall", the note typed (shot) and sent; waits for
# the lobby's question whether to connect now.
e2e_challenge() {
  local opponent=$1 note=$2 mark
  mark=$(e2e_mark)
  e2e_press_taken 0 lan_challenge
  e2e_wait_line "$mark" "button-rect chb_listbutton:$opponent " "$opponent in the player list"
  e2e_wait_line "$mark" "button-rect chb_snd_chall " "the challenge dialog"
  e2e_press "$mark" "chb_listbutton:$opponent"
  e2e_stage challenge-dialog
  e2e_press_and_type "$mark" chb_snd_chall mt_OK "$note" challenge-note
  e2e_press_taken "$e2e_box_mark" mt_OK
  e2e_wait_line "$e2e_box_mark" "button-rect mt_connectnow " "the lobby's question"
}

# Answers the lobby's question with "mt_connectnow"; waits for the server to
# receive the request CODE of the refresh (e.g. 45) and for the lobby (shot
# as the stage NAME).
e2e_connect_now() {
  local code=$1 name=$2 mark lobby
  mark=$(e2e_mark)
  lobby=$(e2e_lobby_mark)
  e2e_press_taken 0 mt_connectnow
  e2e_lobby_wait "$lobby" "request $code from " "the request $code"
  e2e_wait_lobby "$mark" "$name"
}

# Several games at once, each on an X display of its own: the state of the
# game that the e2e_* calls drive is kept under a name (e2e_client_keep NAME)
# and taken up again (e2e_client_use NAME).
e2e_client_vars="e2e_work e2e_log e2e_pid e2e_window e2e_shot e2e_dialogs_seen
  e2e_dialog_pending e2e_dialog_tries DISPLAY"
e2e_client_keep() {
  local v
  for v in $e2e_client_vars; do printf -v "e2e_client_${1}_$v" '%s' "${!v}"; done
}
e2e_client_use() {
  local v n
  for v in $e2e_client_vars; do
    n=e2e_client_${1}_$v
    printf -v "$v" '%s' "${!n}"
  done
  export DISPLAY
}
