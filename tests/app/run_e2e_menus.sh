#!/usr/bin/env bash
# The main menu of the real game driven as a player would: the single-player
# menu opened and left again; the settings with their graphics (left by
# "mb_back"), audio (left by "mb_ok") and gameplay (left by "mt_cancel")
# dialogs, then "mm_back"; the credits, left by Escape; the game quit through
# the main menu's exit with exit 0 and a log without faults. Each stage is
# shot, checked and compared with the one before; the parts that stand still
# (the main menu's buttons, the settings' dialogs) are compared with the
# golden pictures in golden/. The stages' times are printed.
# Usage: run_e2e_menus.sh TESSARCH XPROBE WORKDIR
set -uo pipefail
source "$(dirname "$0")/e2e.sh"
e2e_start "$1" "$2" "$3"

e2e_open_single_player_menu
single=$e2e_single_mark

again=$(e2e_mark)
e2e_press "$single" mb_back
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
visit "$settings" mm_audio XAudioSettingsDialog mb_ok audio-settings mb_ok
visit "$settings" mm_gameplay XPreferencesDialog mt_cancel gameplay-settings mt_cancel \
  down-to mt_OK mt_cancel
e2e_press_taken "$settings" mm_back "modal-closed XSettingsDialog\$"
e2e_stage main-menu-after-settings

# The credits scroll over a background of their own chosen at random: shot,
# not compared. Any key leaves them.
mark=$(e2e_mark)
e2e_press_taken "$again" mm_credits "modal-opened XCredits "
e2e_stage credits
e2e_keys Escape
e2e_wait_closed "$mark" XCredits
e2e_stage main-menu-after-credits

e2e_press "$again" mm_exit
e2e_expect_exit
echo "end-to-end: passed"
