#!/usr/bin/env bash
# The main menu of the real game driven as a player would: the single-player
# menu opened and left again, then the game quit through the main menu's exit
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

e2e_press "$again" mm_exit
e2e_expect_exit
echo "end-to-end: passed"
