#!/usr/bin/env bash
# The main menu of the real game driven as a player would: the single-player
# menu opened and left again; the settings with their graphics (left by
# "mb_back"), audio (left by "mb_ok") and gameplay (left by "mt_cancel")
# dialogs, between them the graphics and the audio opened by keys and left
# by Escape, then "mm_back"; the credits, opened by keys, left by Escape; the load dialog over
# an empty "savegame" confirmed (nothing is loaded), then over a damaged
# saved game (its message box says why and leads back); online play's new
# account and restoration forms filled and cancelled; a training started and
# its replay saved from the in-game menu, with the player's name asked for
# beside the computer's; the game quit through the main menu's exit with exit
# 0 and a log without faults but the damaged file's. Each stage is shot,
# checked and compared with the one before; the parts that stand still (the
# main menu's buttons, the settings' dialogs, the load dialog and its message
# box, the two forms, the in-game menu's entries, the names dialog) are
# compared with the golden pictures in golden/. The stages' times are printed.
# Usage: run_e2e_menus.sh TESSARCH XPROBE WORKDIR
set -uo pipefail
source "$(dirname "$0")/e2e.sh"
e2e_start "$1" "$2" "$3"

e2e_open_single_player_menu
single=$e2e_single_mark

again=$(e2e_mark)
e2e_press_taken "$single" mb_back
e2e_wait_line "$again" "button-rect mm_exit " "the main menu again"
e2e_stage main-menu-again

# Opens a dialog of the settings by the button KEY (its rectangle after the
# mark FROM), waits for it to draw its button SHOWN, shoots the stage and
# compares a region with the golden picture of the stage's name; leaves it by
# the button LEAVE (none: stays) and waits for it to close. The region is
# the dialog's rectangle, or where the battle shows through its frame, with
# "buttons KEY…" the rectangle around those buttons and with "down-to KEY…"
# the dialog's rectangle down to the bottom of those.
visit() {
  local from=$1 key=$2 class=$3 shown=$4 stage=$5 leave=$6 region=${7:-} mark
  local left top right bottom
  shift $(($# < 7 ? $# : 7))
  mark=$(e2e_mark)
  e2e_press_taken "$from" "$key" "modal-opened $class "
  e2e_wait_line "$mark" "button-rect $shown " "the button \"$shown\" of $class"
  e2e_stage "$stage"
  e2e_modal_rect "$mark" "$class"
  read -r left top right _ <<<"$e2e_rect"
  [ -z "$region" ] || e2e_buttons_rect "$mark" "$@"
  if [ "$region" = down-to ]; then
    read -r _ _ _ bottom <<<"$e2e_rect"
    e2e_rect="$left $top $right $bottom"
  fi
  e2e_golden "$stage" "$e2e_rect"
  [ -n "$leave" ] || return 0
  e2e_press_taken "$mark" "$leave" "modal-closed $class\$"
}

settings=$(e2e_mark)
# The frames of the settings and of the gameplay dialog leave the battle
# showing below their menu and their buttons.
visit "$again" mm_options XSettingsDialog mm_back settings "" \
  buttons mm_graphix mm_audio mm_gameplay mm_back
visit "$settings" mm_graphix XGraphicsSettingsDialog mb_back graphics-settings mb_back
# The keys work again in the settings menu after each of its dialogs: its
# frame stands on its first entry; Return opens the graphics settings,
# Escape closes them, Down and Return open the audio settings.
mark=$(e2e_mark)
e2e_keys Return
e2e_wait_line "$mark" "modal-opened XGraphicsSettingsDialog " "the graphics settings by Return"
e2e_keys Escape
e2e_wait_closed "$mark" XGraphicsSettingsDialog
mark=$(e2e_mark)
e2e_keys Down Return
e2e_wait_line "$mark" "modal-opened XAudioSettingsDialog " "the audio settings by Down, Return"
e2e_keys Escape
e2e_wait_closed "$mark" XAudioSettingsDialog
visit "$settings" mm_audio XAudioSettingsDialog mb_ok audio-settings mb_ok
visit "$settings" mm_gameplay XPreferencesDialog mt_cancel gameplay-settings mt_cancel \
  down-to mt_OK mt_cancel
e2e_press_taken "$settings" mm_back "modal-closed XSettingsDialog\$"
e2e_stage main-menu-after-settings

# The credits scroll over a background of their own chosen at random: shot,
# not compared. The main menu takes the keys again after the settings: its
# frame stands on its first entry, Up twice frames the credits, Return opens
# them. Any key leaves them.
mark=$(e2e_mark)
e2e_keys Up Up Return
e2e_wait_line "$mark" "modal-opened XCredits " "the credits by Up, Up, Return"
e2e_stage credits
e2e_keys Escape
e2e_wait_closed "$mark" XCredits
e2e_stage main-menu-after-credits

# Waits for the main menu after the mark (a new one is built on each return)
# and sets menu to the mark before it.
menu=$again
main_menu_after() {
  e2e_wait_line "$1" "button-rect mm_exit " "the main menu again"
  menu=$1
}

# The load dialog over an empty "savegame": its list empty, OK loads nothing
# and the main menu comes back.
saves=$e2e_work/resources/savegame
[ -z "$(ls -A "$saves" 2>/dev/null)" ] || e2e_fail "the demo's savegame folder is not empty"
mark=$(e2e_mark)
e2e_press_taken "$menu" mm_load "modal-opened XFileDialog "
e2e_wait_line "$mark" "button-rect mb_ok " "the load dialog"
e2e_stage load-dialog-empty
# Its frame is narrower than its box: the region ends at the buttons' right.
load_dialog_region() {
  local left top right bottom
  e2e_modal_rect "$1" XFileDialog
  read -r left top _ _ <<<"$e2e_rect"
  e2e_buttons_rect "$1" mb_ok mb_cancel
  read -r _ _ right bottom <<<"$e2e_rect"
  e2e_rect="$left $top $right $bottom"
}
load_dialog_region "$mark"
e2e_golden load-dialog-empty "$e2e_rect"
closed=$(e2e_mark)
e2e_press_taken "$mark" mb_ok "modal-closed XFileDialog\$"
main_menu_after "$closed"
e2e_stage main-menu-after-empty-load
if tail -n +"$((closed + 1))" "$e2e_log" | grep -Eq "Can't load|UnpackFromStream|OLD HISTORY"; then
  e2e_fail "OK on the empty list tried to load: $(tail -n +"$((closed + 1))" "$e2e_log" | grep -E "Can't load|UnpackFromStream")"
fi

# A damaged saved game: chosen at once (the only one), it fails to load; the
# message box says so and why, and its OK leads back to the main menu.
printf 'not a saved game' >"$saves/damaged.svg"
e2e_expected_faults="Can't load the game \".*damaged\.svg\": |UnpackFromStream: "
mark=$(e2e_mark)
e2e_press_taken "$menu" mm_load "modal-opened XFileDialog "
e2e_wait_line "$mark" "button-rect mb_ok " "the load dialog"
e2e_stage load-dialog-damaged
failed=$(e2e_mark)
e2e_press_taken "$mark" mb_ok "modal-closed XFileDialog\$"
e2e_wait_line "$failed" "modal-opened XStdDialog " "the message of the failed load"
e2e_wait_line "$failed" "button-rect mt_OK " "the message's button"
e2e_stage load-failed
e2e_modal_rect "$failed" XStdDialog
e2e_golden load-failed "$e2e_rect"
grep -q "Can't load the game \".*damaged.svg\": " "$e2e_log" || e2e_fail "the failed load was not logged"
closed=$(e2e_mark)
e2e_press_taken "$failed" mt_OK "modal-closed XStdDialog\$"
main_menu_after "$closed"
e2e_stage main-menu-after-failed-load
rm -f "$saves/damaged.svg"

# Online play's two forms in the bottom-right corner of the window (800 x
# 600): filled as a player would, compared with their golden pictures with
# the focus moved on from the last input (no caret), and cancelled.
corner() { e2e_rect="$((800 - $1)) $((600 - $2)) 800 600"; }
e2e_press_taken "$menu" mm_multi "button-rect igm_createprof "
e2e_stage player-selection
e2e_fill_account_form alice Alice-pw7 "Alice Archer" alice@example.org
e2e_focus_down
corner 445 375
e2e_golden account-form "$e2e_rect"
mark=$(e2e_mark)
e2e_press_taken "$e2e_form_mark" mb_cancel "button-rect igm_restoreprof "
e2e_press_taken "$mark" igm_restoreprof "button-rect mb_restore "
e2e_type alice
e2e_focus_down
e2e_type Alice-pw7
e2e_focus_down
e2e_stage restore-form
corner 360 210
e2e_golden restore-form "$e2e_rect"
back=$(e2e_mark)
e2e_press_taken "$mark" mb_cancel "button-rect igm_restoreprof "
closed=$(e2e_mark)
e2e_press_taken "$back" mm_back "button-rect mm_exit "
main_menu_after "$closed"
e2e_stage main-menu-after-online
[ ! -e "$e2e_work/resources/save/alice" ] || e2e_fail "a cancelled form made a profile"

# A training started, its replay saved from the in-game menu under a typed
# file name: the names dialog asks for the player's name beside the
# computer's, fixed. Start with the name empty keeps it open, the focus in
# that field; with a name typed, it writes the replay.
e2e_single_mark=$(e2e_mark)
e2e_press_taken "$menu" mm_single
e2e_wait_line "$e2e_single_mark" "button-rect mb_start " "the single-player menu"
e2e_start_training training-started
mark=$(e2e_mark)
e2e_open_with_keys igm_creatreplay "the in-game menu" Escape
# Its entries, the pointer off them (on the battle at the left), alike.
xdotool mousemove --window "$e2e_window" 100 300 || e2e_fail "the pointer could not be moved"
e2e_buttons_rect "$mark" igm_gameobj igm_return
e2e_golden in-game-menu-entries "$e2e_rect"
e2e_press_taken "$mark" igm_creatreplay "modal-opened XFileDialog "
# (The file dialog is not shot: it fills the centre with the slate of the
# game's panel at the border.)
e2e_name_replay "$mark" e2e-replay
names=$e2e_names_mark
e2e_wait_line "$names" "button-rect mb_start " "the names dialog's buttons"
e2e_stage replay-names
e2e_modal_rect "$names" XHotSeatNameInput
e2e_golden replay-names "$e2e_rect"
e2e_press_taken "$names" mb_start
e2e_type Tester
e2e_stage replay-names-typed
if tail -n +"$((names + 1))" "$e2e_log" | grep -q "modal-closed XHotSeatNameInput"; then
  e2e_fail "Start with an empty name closed the names dialog"
fi
e2e_press_taken "$names" mb_start "modal-closed XHotSeatNameInput\$"
replay=$e2e_work/resources/replays/e2e-replay.rep
e2e_wait_replay "$replay"
grep -aq Tester "$replay" || e2e_fail "the replay lacks the player's name"
e2e_stage replay-saved

# Back to the menus and to the main menu.
e2e_leave_game
closed=$(e2e_mark)
e2e_press_taken "$e2e_after_game_mark" mb_back
main_menu_after "$closed"
e2e_stage main-menu-after-game

e2e_press_taken "$menu" mm_exit
e2e_expect_exit
echo "end-to-end: passed"
