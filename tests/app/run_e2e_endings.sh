#!/usr/bin/env bash
# The ends of games played from the main menu of the real game, on training
# scenarios of the test's own (tests/app/endings/) beside "First Steps":
# "Lost at Once" shows the defeat dialog (compared with its golden picture),
# "Play again" loses it again and "Exit" leads back to the menu; "Won at
# Once" shows the victory dialog (golden), saves its replay and goes on with
# "Play next" to "Next Game", whose battlefield is drawn as the first game's
# was at the same moment, also after "Restart" from its in-game menu; that
# game is left for the menus and the game quit with exit 0 and a log without
# error lines. Each stage is shot, checked and compared with the one before.
# Usage: run_e2e_endings.sh TESSARCH XPROBE TOOL WORKDIR
set -uo pipefail
source "$(dirname "$0")/e2e.sh"
tool=$3
endings=$(cd "$(dirname "$0")/endings" && pwd)

e2e_launch "$1" "$2" "$4"
train=$e2e_work/resources/scenarios/train
for src in "$endings"/*.txt; do
  name=$(basename "$src" .txt)
  writer=mkscript
  [[ $name == *.msc ]] && writer=mkmob
  "$tool" "$writer" "$src" "$train/$name" >/dev/null || e2e_fail "$name could not be written"
done
e2e_attach

e2e_open_single_player_menu

# The battlefield left of the centred victory dialog and of the first
# phase's message, below the game's title: the sea and the map's edge. Shot
# as NAME.battlefield.png of the work folder, it must show more than a flat
# colour and, given a second name, match that one's within the tolerance.
# (The first game of a run starts with the camera a frame's scroll away:
# the view scrolls once before any input has asked it to, as far as that
# first frame is long, so its strip may be nearly all sea.)
battlefield() {
  local name=$1 like=${2:-} shot=$e2e_work/$1.battlefield-shot.png out=$e2e_work/$1.battlefield.png
  "$e2e_probe" shot "$shot" >/dev/null || e2e_fail "the battlefield of $name could not be shot"
  "$e2e_probe" region "$shot" 0 150 100 560 "$out" >/dev/null ||
    e2e_fail "the battlefield of $name could not be cut"
  "$e2e_probe" varied "$out" >/dev/null 2>&1 || e2e_fail "the battlefield of $name is a flat colour: $out"
  [ -n "$like" ] || return 0
  "$e2e_probe" same "$e2e_work/$like.battlefield.png" "$out" "$e2e_work/$name.battlefield-diff.png" \
    >/dev/null || e2e_fail "the battlefield of $name differs from that of $like" \
    "(differences in $e2e_work/$name.battlefield-diff.png)"
}

# Starts the training scenario of the file NAME from the single-player menu
# (its entry pressed, then "mb_start", each until the game took it: a lost
# press of the entry would start the scenario selected before);
# e2e_game_mark is the mark before.
start_scenario() {
  local file=$1 mark
  mark=$(e2e_mark)
  e2e_press_taken "$e2e_single_mark" "mb_std_item:$file"
  e2e_press_taken "$e2e_single_mark" mb_start
  e2e_wait_line "$mark" "Computer opponent: " "the start of $file"
  e2e_game_mark=$mark
}

# Waits for the victory dialog after the mark and its button KEY, skipping
# the objectives meanwhile; sets e2e_rect to the dialog's rectangle.
victory_dialog() {
  local e2e_dialog_keys=mb_mob_skip
  e2e_wait_closing_dialogs "$1" "modal-opened XVictoryDialog " "the victory dialog"
  e2e_modal_rect "$1" XVictoryDialog
  e2e_wait_line "$1" "button-rect $2 " "the victory dialog's buttons"
}

# Waits for the message of the combat phase's beginning after the mark,
# skipping the objectives meanwhile.
combat_message() {
  local e2e_dialog_keys=mb_mob_skip
  e2e_wait_closing_dialogs "$1" "the screen is in phase 2\$" "the combat phase"
  e2e_wait_line "$1" "modal-opened XStdDialog " "the combat phase's message"
  e2e_wait_line "$1" "button-rect mt_OK " "the combat phase's message's button"
}

# Lost at once: the defeat dialog; "Play again" loses again, "Exit" leaves.
start_scenario e2e_lost.scn
lost=$e2e_game_mark
victory_dialog "$lost" vs_play_again
e2e_stage defeat
e2e_golden defeat-dialog "$e2e_rect"
battlefield lost
again=$(e2e_mark)
e2e_press_taken "$lost" vs_play_again "modal-closed XVictoryDialog\$"
victory_dialog "$again" vs_exit
e2e_stage defeat-again
battlefield again
out=$(e2e_mark)
e2e_press_taken "$again" vs_exit "modal-closed XVictoryDialog\$"
e2e_wait_line "$out" "button-rect mb_start " "the menu after the defeat"
e2e_single_mark=$out
e2e_stage menu-after-defeat

# Won at once: the victory dialog with its frame, picture and buttons.
start_scenario e2e_won.scn
won=$e2e_game_mark
victory_dialog "$won" vs_playnext
e2e_stage victory
e2e_golden victory-dialog "$e2e_rect"
battlefield won again

# "Save replay" keeps the dialog open: the replay's file dialog and the
# names dialog (the player's name beside the computer's) write it.
mark=$(e2e_mark)
e2e_press_taken "$won" vs_save_replay "modal-opened XFileDialog "
e2e_name_replay "$mark" e2e-won
names=$e2e_names_mark
e2e_press_taken "$names" mb_start
e2e_type Tester
e2e_press_taken "$names" mb_start "modal-closed XHotSeatNameInput\$"
replay=$e2e_work/resources/replays/e2e-won.rep
e2e_wait_replay "$replay"
e2e_stage replay-saved

# "Play next": the next training not completed, "Next Game", drawn as the
# first game was when its first phase began; its objectives are closed.
next=$(e2e_mark)
e2e_press_taken "$won" vs_playnext "modal-closed XVictoryDialog\$"
e2e_wait_line "$next" "SCRIPT: Parsing script ./scenarios/train/e2e_next.scn" "the next game"
combat_message "$next"
e2e_stage next-game
battlefield next won

# Restarted from its in-game menu, it is drawn again.
mark=$(e2e_mark)
e2e_press_taken "$next" mt_OK "modal-closed XStdDialog\$"
e2e_dialogs_from "$mark"
e2e_open_with_keys igm_restartscen "the in-game menu" Escape
asked=$(e2e_mark)
e2e_press_taken "$mark" igm_restartscen "modal-opened XMessageBox "
e2e_wait_line "$asked" "button-rect mt_OK " "the restart question"
restarted=$(e2e_mark)
e2e_press_taken "$asked" mt_OK "modal-closed XMessageBox\$"
combat_message "$restarted"
e2e_stage next-game-restarted
battlefield restarted won

# Left for the menus, the game quit from the main menu.
mark=$(e2e_mark)
e2e_press_taken "$restarted" mt_OK "modal-closed XStdDialog\$"
e2e_dialogs_from "$mark"
e2e_leave_game
back=$(e2e_mark)
e2e_press_taken "$e2e_after_game_mark" mb_back
e2e_wait_line "$back" "button-rect mm_exit " "the main menu again"
e2e_press_taken "$back" mm_exit
e2e_expect_exit
echo "end-to-end: passed"
