#!/usr/bin/env bash
# Two real games against the loopback lobby, each on an X display of its
# own with its own resources, settings, save folder and log: alice and bob
# restore their seeded accounts from the main menu; bob accepts alice's
# seeded challenge, which the server turns into a game that reaches bob's
# store at the same refresh; alice refreshes, opens the game, ends her first
# turn and sends it from the lobby; bob refreshes, finds her turn just in and
# opens the game. Each stage is shot; both stores on disk and the server's
# request log are checked; no password shows in any log.
# Usage: run_e2e_lobby_challenge.sh TESSARCH XPROBE TOOL WORKDIR
set -uo pipefail
source "$(dirname "$0")/e2e.sh"
game=$1 probe=$2 tool=$(realpath "$3") work=$4
display_b=0
rm -rf "$work"
mkdir -p "$work"

stop_all() {
  local pid
  for pid in ${e2e_client_a_e2e_pid:-0} ${e2e_client_b_e2e_pid:-0} "$e2e_pid" "$display_b"; do
    [ "$pid" -ne 0 ] && kill "$pid" 2>/dev/null
  done
  e2e_lobby_stop
  wait 2>/dev/null
}

# The game's scenario: the demo's archipelago with its first disclosure
# free, so that a first turn ends without clicking allies on the map; it and
# its map (an online game's map is named after its scenario) are added to
# the server's resources (a new game's countries come from the map) and to
# each game's.
built=$(cd "$(dirname "$game")/../resources" && pwd) || e2e_fail "no built resources"
scenario=isles_free
"$tool" mkscript -d "$built/scenarios/net/archipelago.scn" "$work/archipelago.txt" >/dev/null &&
  sed -e 's/^DISCLOSURE, FIRST, 2, OBLIGATORY$/DISCLOSURE, FIRST, 2, FREE/' \
    -e "s/^MAP, \"archipelago.map\"\$/MAP, \"$scenario.map\"/" "$work/archipelago.txt" >"$work/$scenario.txt" &&
  [ "$(diff "$work/archipelago.txt" "$work/$scenario.txt" | grep -c '^>')" -eq 2 ] &&
  "$tool" mkscript "$work/$scenario.txt" "$work/$scenario.scn" >/dev/null ||
  e2e_fail "the scenario $scenario could not be written"
add_scenario() {
  cp "$work/$scenario.scn" "$1/scenarios/net/" &&
    cp "$built/maps/archipelago.map" "$1/maps/$scenario.map" || e2e_fail "no scenario in $1"
}
cp -r "$built" "$work/server" || e2e_fail "the server's resources could not be copied"
add_scenario "$work/server"

cat >"$work/seed" <<SEED
account alice alice-pw1 score=1200 country=Norway
account bob bob-pw2 score=900
challenge 100 player1=alice player2=bob scenario=$scenario flags=2
SEED
e2e_lobby_start "$tool" "$work/seed" "$work/server.log" "$work/server"
trap stop_all EXIT

# bob's game on a second X server of its own.
Xvfb -displayfd 4 -screen 0 1024x768x24 -noreset 4>"$work/display" >/dev/null 2>&1 &
display_b=$!

# Fails when the refresh after the mark did not go through.
refreshed() {
  tail -n +"$(($1 + 1))" "$e2e_log" | grep -q "lobby: refresh done" ||
    e2e_fail "the lobby's refresh failed"
}

# Refreshes the lobby (its button, or the box that asks to connect now) and
# waits for the list it fills.
refresh_by() {
  local key=$1 stage=$2 mark
  mark=$(e2e_mark)
  e2e_press 0 "$key"
  e2e_wait_closing_dialogs "$mark" "lobby: refresh (done|failed)" "the refresh of the lobby"
  refreshed "$mark"
  e2e_stage "$stage"
}

# The main menu, the player selection, the restoration form filled in, and
# the lobby after its first refresh.
restore() {
  local alias=$1 password=$2 mark
  e2e_wait_line 0 "button-rect mm_multi " "the main menu's buttons"
  e2e_stage "$alias-main-menu"
  mark=$(e2e_mark)
  e2e_press 0 mm_multi
  e2e_wait_line "$mark" "button-rect igm_restoreprof " "the player selection"
  e2e_stage "$alias-player-selection"
  mark=$(e2e_mark)
  e2e_press 0 igm_restoreprof
  e2e_wait_line "$mark" "button-rect mb_restore " "the restoration form"
  e2e_type "$alias"
  e2e_focus_down
  e2e_type "$password"
  e2e_stage "$alias-restore-form"
  mark=$(e2e_mark)
  e2e_press 0 mb_restore
  e2e_wait_closing_dialogs "$mark" "lobby: refresh (done|failed)" "the lobby's first refresh"
  refreshed "$mark"
  e2e_wait_line "$mark" "button-rect lan_send " "the lobby"
  e2e_stage "$alias-lobby"
}

# Selects the only entry of the lobby's list (cursor down wraps to it) and
# presses the button of the key that its selection shows.
press_on_entry() {
  local key=$1 mark
  mark=$(e2e_mark)
  e2e_keys Down
  e2e_wait_line "$mark" "button-rect $key " "the button \"$key\" of the entry"
  e2e_press "$mark" "$key"
}

store_a=$work/a/resources/save/alice
store_b=$work/b/resources/save/bob
game_a=$store_a/net/000005000
game_b=$store_b/net/000005000

# Both games start side by side.
e2e_launch "$game" "$probe" "$work/a"
e2e_client_keep a
until [ -s "$work/display" ]; do
  kill -0 "$display_b" 2>/dev/null || e2e_fail "the second X server did not start"
  sleep 0.1
done
export DISPLAY=:$(cat "$work/display")
e2e_launch "$game" "$probe" "$work/b"
e2e_client_keep b
for client in a b; do
  e2e_client_use "$client"
  add_scenario "$e2e_work/resources"
  e2e_attach
  e2e_client_keep "$client"
done

e2e_client_use a
restore alice alice-pw1
[ -s "$store_a/profile.bin" ] || e2e_fail "alice's profile was not written"
e2e_client_keep a

e2e_client_use b
restore bob bob-pw2
[ -s "$store_b/profile.bin" ] || e2e_fail "bob's profile was not written"
# bob accepts: the server makes the game at the refresh that sends the
# accepted challenge, and bob's store holds it at once.
mark=$(e2e_mark)
press_on_entry lan_accept
e2e_wait_line "$mark" "button-rect mt_connectnow " "the question to connect now"
e2e_stage bob-accept-asked
refresh_by mt_connectnow bob-accepted
grep -q "lobby: challenge 100 becomes game 5000" "$work/server.log" ||
  e2e_fail "the server made no game of the challenge"
[ -s "$game_b/cl.bin" ] && [ -s "$game_b/info.bin" ] || e2e_fail "bob's store lacks the new game"
e2e_client_keep b

# alice refreshes and opens the new game on her first turn.
e2e_client_use a
refresh_by lan_send alice-game-in
[ -s "$game_a/info.bin" ] || e2e_fail "alice's store lacks the new game"
game_mark=$(e2e_mark)
e2e_game_mark=$game_mark
e2e_dialogs_from "$game_mark"
press_on_entry lan_play
since_open() { tail -n +"$((game_mark + 1))" "$e2e_log"; }
# A dialog came after the screen's last phase line and every one drawn
# since was closed (a button's rectangle is logged when it is first drawn).
phase_dialog_closed() {
  since_open | awk -v keys="button-(rect|pressed) ($e2e_dialog_keys)( |\$)" '
    /the screen is in phase [0-9]+$/ { last = "" }
    $0 ~ keys { last = $0 }
    END { exit !(last ~ /button-pressed/) }'
}
# Her turn opens in the disclosure phase, asking whether to show her secret
# allies: skipped.
disclosure_shown() { since_open | grep -q "the screen is in phase 4\$" && phase_dialog_closed; }
e2e_play_until disclosure_shown "alice's game screen in the disclosure phase"
[ ! -e "$game_a/just.in" ] || e2e_fail "alice's game is still marked just in once opened"
e2e_stage alice-game-opened

# She ends every phase of her turn; the game goes back to the lobby, which
# asks to connect now, her turn waiting in the store.
connect_asked() { since_open | grep -q "button-rect mt_connectnow "; }
e2e_play_until connect_asked "the lobby after alice's turn" end
[ -s "$game_a/packet.out" ] || e2e_fail "alice's turn is not waiting in her store"
e2e_stage alice-turn-ended
e2e_connect_now 42 alice-turn-sent
e2e_wait_line "$game_mark" "lobby: refresh (done|failed)" "the refresh that sends alice's turn"
refreshed "$game_mark"
[ ! -e "$game_a/packet.out" ] || e2e_fail "alice's turn stayed in her store after the refresh"
e2e_client_keep a

# bob refreshes: alice's turn is just in; he opens the game on it.
e2e_client_use b
refresh_by lan_send bob-turn-in
[ -e "$game_b/just.in" ] || e2e_fail "bob's game is not marked just in"
[ -s "$game_b/packet.in" ] || e2e_fail "alice's turn did not reach bob's store"
game_mark=$(e2e_mark)
e2e_game_mark=$game_mark
e2e_dialogs_from "$game_mark"
press_on_entry lan_play
# alice's turn is shown (phase 7), then bob's own phase comes with its
# notice, closed.
own_turn() {
  phase_dialog_closed && since_open | awk '/the screen is in phase 7$/ { shown = 1 }
    shown && /the screen is in phase [0-9]+$/ { phase = $NF }
    END { exit !(shown && phase < 6) }'
}
e2e_play_until own_turn "bob's own turn after alice's"
[ ! -e "$game_b/just.in" ] || e2e_fail "bob's game is still marked just in once opened"
e2e_stage bob-game-opened
e2e_client_keep b

# The server's request log: both restored (56); bob's challenge exchange
# (45) made the game, alice sent her turn (42) after it, and bob's last
# fetch (43) came after that.
requests() { grep -Eo "lobby: (request [0-9]+ from [a-z]+|challenge [0-9]+ becomes game [0-9]+)" "$work/server.log"; }
for line in "request 56 from alice" "request 56 from bob" "request 45 from bob" \
  "challenge 100 becomes game 5000" "request 42 from alice"; do
  requests | grep -q "$line" || e2e_fail "the server's log lacks \"$line\""
done
made_at=$(requests | grep -n "challenge 100 becomes game 5000" | head -n 1 | cut -d: -f1)
sent_at=$(requests | grep -n "request 42 from alice" | head -n 1 | cut -d: -f1)
fetch_at=$(requests | grep -n "request 43 from bob" | tail -n 1 | cut -d: -f1)
[ "$sent_at" -gt "$made_at" ] || e2e_fail "alice sent a turn before the game was made"
[ "$fetch_at" -gt "$sent_at" ] || e2e_fail "bob fetched nothing after alice's turn was sent"
for secret in alice-pw1 bob-pw2 "$e2e_lobby_service_password"; do
  if grep -l -- "$secret" "$work/a/game.log" "$work/b/game.log" "$work/server.log"; then
    e2e_fail "a password shows in a log"
  fi
done
if log_faults "$work/a/game.log" "$work/b/game.log"; then
  e2e_fail "a game's log holds error lines"
fi
echo "end-to-end: passed"
