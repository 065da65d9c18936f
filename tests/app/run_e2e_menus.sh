#!/usr/bin/env bash
# The main menu of the real game driven as a player would: the single-player
# menu opened and left again, then the game quit through the main menu's exit
# with exit 0. Each stage is shot, checked and compared with the one before;
# the stages' times are printed.
# Usage: run_e2e_menus.sh TESSARCH XPROBE WORKDIR
set -uo pipefail
source "$(dirname "$0")/e2e.sh"
e2e_start "$1" "$2" "$3"

# The main menu over the demo battle, no stand-in.
grep -q "XGame: main menu over the menu demo battle" "$e2e_log" ||
  e2e_fail "the root window did not open the main menu"
e2e_wait_line 0 "button-rect mm_single " "the main menu's buttons"
e2e_stage main-menu

single=$(e2e_mark)
e2e_press 0 mm_single
e2e_wait_line "$single" "button-rect mb_start " "the single-player menu"
e2e_stage single-player-menu

again=$(e2e_mark)
e2e_press "$single" mb_back
e2e_wait_line "$again" "button-rect mm_exit " "the main menu again"
e2e_stage main-menu-again

e2e_press "$again" mm_exit
e2e_expect_exit
echo "end-to-end: passed"
