#!/usr/bin/env bash
# Two people at one machine, as they would start from the main menu of the
# real game: "mm_hotseat" opens the hot-seat menu, "mb_start" the names
# dialog. The humans move first: their player's name goes into the field
# captioned with their side; Start with the aliens' name empty keeps the
# dialog open with that field focused, and with both names (the dialog
# compared with its golden picture) the deathmatch map starts. The game
# screen, its panel placed, greets the humans' player by the name typed in
# their field (the greeting compared with its golden picture); the
# disclosure question that follows is passed over, and the in-game menu
# leads back to the hot-seat menu, whose "mb_back" brings the main menu with
# its hot-seat entry; its exit ends the game with exit 0 and a log without
# faults. Each stage is shot, checked and compared with the one before; the
# stages' times are printed.
# Usage: run_e2e_hotseat.sh TESSARCH XPROBE WORKDIR
set -uo pipefail
source "$(dirname "$0")/e2e.sh"
e2e_start "$1" "$2" "$3"

grep -q "XGame: main menu over the menu demo battle" "$e2e_log" ||
  e2e_fail "the root window did not open the main menu"
e2e_wait_line 0 "button-rect mm_hotseat " "the main menu's hot-seat entry"
e2e_stage main-menu

menu=$(e2e_mark)
e2e_press_taken 0 mm_hotseat
e2e_wait_line "$menu" "button-rect mb_start " "the hot-seat menu"
e2e_stage hotseat-menu

# The humans' field is the second, reached by Tab from the first; Start
# with the aliens' field empty moves the focus there.
names=$(e2e_mark)
e2e_press_taken "$menu" mb_start "modal-opened XHotSeatNameInput "
e2e_wait_line "$names" "button-rect mb_start " "the names dialog's buttons"
e2e_modal_rect "$names" XHotSeatNameInput
read -r dialog_left dialog_top _ <<<"$e2e_rect"
tabbed=$(e2e_mark)
e2e_keys Tab
e2e_wait_line "$tabbed" "focus-moved XTextInputCtrl $((dialog_left + 255)) $((dialog_top + 153)) " \
  "the humans' field focused by Tab"
e2e_type Bob
e2e_press_taken "$names" mb_start
e2e_type Alice
e2e_stage hotseat-names
if tail -n +"$((names + 1))" "$e2e_log" | grep -q "modal-closed XHotSeatNameInput"; then
  e2e_fail "Start with the aliens' name empty closed the names dialog"
fi
e2e_modal_rect "$names" XHotSeatNameInput
e2e_golden hotseat-names "$e2e_rect"
start=$(e2e_mark)
e2e_press_taken "$names" mb_start "modal-closed XHotSeatNameInput\$"

# The greeting over the game screen: "Bob, your turn.", the name typed in
# the humans' field.
e2e_wait_line "$start" "button-rect end_phase_button " "the game screen's panel"
e2e_wait_line "$start" "modal-opened XStdDialog " "the hot-seat greeting"
e2e_wait_line "$start" "button-rect mt_OK " "the greeting's button"
e2e_modal_rect "$start" XStdDialog
e2e_golden hotseat-greeting "$e2e_rect"
e2e_stage hotseat-greeting
greeted=$(e2e_mark)
e2e_press_taken "$start" mt_OK "modal-closed XStdDialog\$"

# The disclosure phase begins with its question, passed over; the game
# screen stands behind it.
e2e_wait_line "$greeted" "button-rect mt_skip " "the disclosure question"
e2e_stage hotseat-game
e2e_press_taken "$greeted" mt_skip "modal-closed XStdDialog\$"
e2e_stage disclosure-passed

e2e_leave_game
closed=$(e2e_mark)
e2e_press_taken "$e2e_after_game_mark" mb_back
e2e_wait_line "$closed" "button-rect mm_hotseat " "the main menu again"
e2e_stage main-menu-again
e2e_press_taken "$closed" mm_exit
e2e_expect_exit
echo "end-to-end: passed"
