#!/usr/bin/env bash
# A training game played from the main menu of the real game: the
# single-player menu, "First Steps" started, phases ended until the computer
# has answered twice and the autosave was written again, the game saved under
# a typed name, left for the menus, loaded again through the main menu's file
# dialog at the phase it was saved in, and the game quit through the in-game
# menu with exit 0. Each stage is shot, checked and compared with the one
# before; the main menu's buttons, the save dialog and the quit question are
# compared with the golden pictures in golden/. The stages' times are printed.
# Usage: run_e2e_training.sh TESSARCH XPROBE WORKDIR
set -uo pipefail
source "$(dirname "$0")/e2e.sh"
e2e_start "$1" "$2" "$3"
saves=$e2e_work/resources/savegame

e2e_open_single_player_menu
e2e_start_training training-started
game_mark=$e2e_game_mark
since_start() { tail -n +"$((game_mark + 1))" "$e2e_log"; }

# Ends phases until the computer has answered twice, the end of the next
# turn wrote the autosave again, and the player's own phase is back.
answered_twice() {
  [ "$(since_start | grep -c "Turn received")" -ge 2 ] &&
    [ "$(since_start | grep -Ec 'game saved at phase [0-9]+ to ".*autosave.svg"')" -ge 2 ]
}
own_phase_again() {
  answered_twice && since_start | awk '/Turn received/ { answers++ }
    answers >= 2 && /the screen is in phase [0-9]+$/ { phase = $NF }
    END { exit !(phase != "" && phase < 7) }'
}
e2e_play_until own_phase_again "two answers of the computer and two autosaves" end
[ -s "$saves/autosave.svg" ] || e2e_fail "no autosave.svg on disk"
e2e_stage turns-played

# F2: the save dialog (compared with its golden picture: the game's only
# save so far is the autosave); the name chosen is replaced by a typed one.
mark=$(e2e_mark)
e2e_open_with_keys mb_ok "the save dialog" F2
e2e_stage save-dialog
# Its frame is narrower than the window: the region ends at the buttons'
# right edge, so the game beside it stays out.
e2e_modal_rect "$mark" XFileDialog
read -r left top _ _ <<<"$e2e_rect"
e2e_buttons_rect "$mark" mb_ok mb_cancel
read -r _ _ right bottom <<<"$e2e_rect"
e2e_golden save-dialog "$left $top $right $bottom"
mark=$(e2e_mark)
e2e_keys $(printf 'Delete %.0s' $(seq 1 24))
e2e_type "e2e-save"
e2e_keys Return
e2e_wait_line "$mark" 'game saved at phase [0-9]+ to ".*e2e-save.svg"' "the save"
saved_phase=$(tail -n +"$((mark + 1))" "$e2e_log" | grep -Eo 'game saved at phase [0-9]+ to ".*e2e-save.svg"' |
  tail -n 1 | grep -Eo 'phase [0-9]+')
[ -s "$saves/e2e-save.svg" ] || e2e_fail "no e2e-save.svg on disk"
echo "saved at $saved_phase"
e2e_stage game-saved

# The in-game menu, back to the menus, and back to the main menu.
e2e_leave_game
back=$(e2e_mark)
e2e_press_taken "$e2e_after_game_mark" mb_back
e2e_wait_line "$back" "button-rect mm_load " "the main menu again"
e2e_stage main-menu-again

# The main menu's load: the newest save is chosen in the file dialog.
mark=$(e2e_mark)
e2e_press_taken "$back" mm_load
e2e_wait_line "$mark" "button-rect mb_ok " "the load dialog"
e2e_stage load-dialog
mark=$(e2e_mark)
e2e_keys Return
e2e_wait_line "$mark" "OLD HISTORY LOADED!" "the loaded game"
e2e_wait_line "$mark" "game loaded at $saved_phase\$" "the saved phase"
e2e_stage game-loaded

# Quit through the in-game menu.
mark=$(e2e_mark)
e2e_dialogs_from "$mark"
e2e_open_with_keys igm_exitwindows "the in-game menu" Escape
asked=$(e2e_mark)
e2e_press_taken "$mark" igm_exitwindows
e2e_stage quit-asked
# The question's golden picture: from the top of its box down to its buttons,
# between them (its frame is smaller than the box: the game shows beside it).
e2e_modal_rect "$asked" XMessageBox
read -r _ top _ _ <<<"$e2e_rect"
e2e_buttons_rect "$asked" mt_OK mt_cancel
read -r left _ right bottom <<<"$e2e_rect"
e2e_golden quit-question "$left $top $right $bottom"
e2e_keys Return
e2e_expect_exit
echo "end-to-end: passed"
