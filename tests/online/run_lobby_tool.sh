#!/usr/bin/env bash
# tessarch-tool lobby and lobby-call: the server names its port at once, a
# login with request 55 prints "login ok" and "players N", a refused login
# prints the server's text, and no password is ever printed.
# usage: run_lobby_tool.sh TOOL
set -u
tool=$1
dir=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

printf 'account alice secret1\naccount bob secret2\naccount carol secret3\n' >"$dir/seed"
mkfifo "$dir/out"
"$tool" lobby --seed "$dir/seed" >"$dir/out" 2>"$dir/server.err" &
server=$!
exec 3<"$dir/out"
IFS= read -r -t 60 first <&3 || fail "the server named no port"
[[ $first =~ ^listening\ 127\.0\.0\.1:([0-9]+)$ ]] || fail "first line: '$first'"
port=${BASH_REMATCH[1]}

"$tool" lobby-call --port "$port" --alias alice --password secret1 55 >"$dir/good" 2>&1 ||
  fail "lobby-call 55: $(cat "$dir/good")"
grep -qx "login ok" "$dir/good" || fail "no 'login ok'"
grep -qx "players 3" "$dir/good" || fail "no 'players 3'"

# The password from a file or from standard input, never on the command line.
printf 'secret2\n' >"$dir/pw"
"$tool" lobby-call --port "$port" --alias bob --password-file "$dir/pw" 63 >>"$dir/good" 2>&1 ||
  fail "lobby-call --password-file: $(cat "$dir/good")"
printf 'secret3\n' | "$tool" lobby-call --port "$port" --alias carol --password-stdin 55 \
  >>"$dir/good" 2>&1 || fail "lobby-call --password-stdin: $(cat "$dir/good")"
[ "$(grep -cx "login ok" "$dir/good")" = 3 ] || fail "a password from a file or stdin failed"
"$tool" lobby-call --port "$port" --alias bob --password-file "$dir/none" 63 >"$dir/bad" 2>&1 &&
  fail "a missing password file logged in"
grep -q "$dir/none" "$dir/bad" || fail "the missing password file is not named"

if "$tool" lobby-call --port "$port" --alias alice --password hunter7 63 >>"$dir/bad" 2>&1; then
  fail "a wrong password logged in"
fi
grep -q "Invalid password\." "$dir/bad" || fail "the refusal's text is missing: $(cat "$dir/bad")"
"$tool" lobby-call --port "$port" --alias nobody --password hunter8 63 >>"$dir/bad" 2>&1 &&
  fail "an unknown user logged in"
grep -q "User not found\." "$dir/bad" || fail "no 'User not found.'"

for secret in secret1 secret2 secret3 hunter7 hunter8; do
  if grep -q "$secret" "$dir/good" "$dir/bad" "$dir/server.err"; then
    fail "a password was printed"
  fi
done
grep -q "request 55" "$dir/server.err" || fail "the server logged no request code"
echo "lobby tool ok"
