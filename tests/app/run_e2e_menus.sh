#!/usr/bin/env bash
# The main menu of the real game driven as a player would: the single-player
# menu opened and left again, the settings' menu, graphics and audio dialogs,
# the credits, then the game quit through the main menu's exit
# with exit 0. Each stage is shot, checked and compared with the one before;
# the stages' times are printed.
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

# The settings: their menu, the graphics and the audio dialogs, each left
# by its own button.
mark=$(e2e_mark)
e2e_press_taken "$again" mm_options "button-rect mm_graphix "
e2e_stage settings
settings=$(e2e_mark)
e2e_press_taken "$mark" mm_graphix "button-rect mb_apply "
e2e_stage graphics-settings
e2e_press_taken "$settings" mb_back "button-rect mm_audio "
audio=$(e2e_mark)
e2e_press_taken "$mark" mm_audio "button-rect au_test "
e2e_stage audio-settings
e2e_press_taken "$audio" mb_ok "button-rect mm_back "
back=$(e2e_mark)
e2e_press_taken "$mark" mm_back "button-rect mm_credits "

# The credits, left by a key.
credits=$(e2e_mark)
e2e_press_taken "$back" mm_credits "credits shown"
e2e_stage credits
e2e_keys space
e2e_wait_line "$credits" "button-rect mm_exit " "the main menu after the credits"

e2e_press "$credits" mm_exit
e2e_expect_exit
echo "end-to-end: passed"
