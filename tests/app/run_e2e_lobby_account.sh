#!/usr/bin/env bash
# Online play from the main menu of the real game against the loopback lobby
# server: a new account made through the player selection's form and the
# password confirmation, the lobby entered with it, and the seeded player
# bob challenged from the challenge dialog. Checked: the requests the server
# received and in which order, the new profile and credential file on disk,
# the challenge stored waiting to be sent and then as the server returned it,
# and the challenge as bob receives it. Each stage is shot, checked and
# compared with the one before; the stages' times are printed.
# Usage: run_e2e_lobby_account.sh TESSARCH XPROBE TOOL WORKDIR
set -uo pipefail
source "$(dirname "$0")/e2e.sh"
tool=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
cat >"$work/seed.txt" <<'SEED'
account bob bob-secret country=Germany wins=4 email=bob@example.org
SEED
e2e_lobby_start "$tool" "$work/seed.txt" "$work/lobby.log"
e2e_start "$1" "$2" "$work/game"

alias=alice password=Alice-pw7
e2e_open_player_selection
e2e_create_account "$alias" "$password" "Alice Archer" "alice@example.org"

# The account was made over the service login, then the lobby logged in
# with the new account's password from the credential store.
requests=$(e2e_lobby_requests)
[[ $requests == "login:admin 12 login:$alias "* ]] ||
  e2e_fail "the account's requests: $requests"
grep -q "request 12 from admin" "$e2e_lobby_log" || e2e_fail "no account request over the service login"
profile=$e2e_work/resources/save/$alias/profile.bin
[ -s "$profile" ] || e2e_fail "no profile $profile"
for field in "$alias" "Alice Archer" "alice@example.org"; do
  grep -aq -- "$field" "$profile" || e2e_fail "the profile lacks \"$field\""
done
credentials=$XDG_CONFIG_HOME/tessarch/credentials.bin
[ -s "$credentials" ] || e2e_fail "no credential file"

# The challenge list of the store: a 4-byte header naming the record's size,
# then the records; a field's text or number by its offset in a record.
challenges=$e2e_work/resources/save/$alias/net/chl2.bin
record_text() { dd if="$challenges" bs=1 skip=$((4 + $1)) count="$2" 2>/dev/null | tr -d '\0'; }
record_int() { od -An -t d4 -j $((4 + $1)) -N 4 "$challenges" | tr -d ' '; }
record_check() {
  local what=$1 expected=$2 got=$3
  [ "$got" = "$expected" ] || e2e_fail "$what of the stored challenge: \"$got\", not \"$expected\""
}

# Before the lobby connects (its question is open), the challenge waits in
# the store: number 0, pending 2, the player's seat 2 for the first race
# (flags 4), the demo's one map, the note and the 14 days chosen at start.
note="A friendly game"
e2e_challenge_before_connect() {
  [ "$(stat -c %s "$challenges")" -eq $((4 + 440)) ] || e2e_fail "the challenge list does not hold one record"
  record_check number 0 "$(record_int 0)"
  record_check player1 bob "$(record_text 4 32)"
  record_check player2 "$alias" "$(record_text 40 32)"
  record_check scenario archipelago "$(record_text 92 32)"
  record_check flags 4 "$(record_int 128)"
  record_check "turn limit's days" 14 "$(record_int 140)"
  record_check pending 2 "$(record_int 180)"
  record_check note "$note" "$(record_text 184 256)"
}
e2e_challenge bob "$note"
e2e_challenge_before_connect
e2e_connect_now 45 lobby-after-challenge

# The refresh sent it (45) and stored the server's copy: numbered, no longer
# pending.
requests=$(e2e_lobby_requests)
[[ $requests =~ login:$alias\ 55\ .*login:$alias\ 45 ]] ||
  e2e_fail "the challenge's requests: $requests"
echo "requests: $requests"
number=$(record_int 0)
[ "$number" -gt 0 ] || e2e_fail "the stored challenge has no server number"
record_check pending 0 "$(record_int 180)"

# bob receives it.
"$tool" lobby-call --port "$e2e_lobby_port" --alias bob --password bob-secret 45 0 \
  >"$work/bob.txt" 2>&1 || e2e_fail "bob's challenges: $(cat "$work/bob.txt")"
grep -qx "challenge $number bob $alias archipelago flags 4 note $note" "$work/bob.txt" ||
  e2e_fail "bob's challenges: $(cat "$work/bob.txt")"

# No password in the clear on disk or in the logs.
for file in "$profile" "$credentials" "$e2e_log" "$e2e_lobby_log" "$challenges"; do
  if grep -aq -- "$password" "$file" || grep -aq -- "$e2e_lobby_service_password" "$file"; then
    e2e_fail "a password in the clear in $file"
  fi
done

# Back to the main menu and out.
mark=$(e2e_mark)
e2e_press_taken 0 lan_back
e2e_wait_line "$mark" "button-rect mm_back " "the player selection again"
e2e_press_taken "$mark" mm_back "button-rect mm_exit "
e2e_press 0 mm_exit
e2e_expect_exit
echo "end-to-end: passed"
