#!/usr/bin/env bash
# Runs a command on an X server of its own. Xvfb picks a free display number
# itself (-displayfd) and says which, so tests started side by side never
# take the same number (xvfb-run -a looks for a free one, then starts the
# server: two starting at once can pick the same). The server never resets.
# Usage: own_display.sh COMMAND [ARGS...]
set -uo pipefail
number=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$number" 2>/dev/null &
server=$!
stop() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -f "$number"
}
trap stop EXIT
# The server writes the number once it accepts connections.
for _ in $(seq 1 300); do
  grep -q '^[0-9][0-9]*$' "$number" && break
  kill -0 "$server" 2>/dev/null || { echo "own_display: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
grep -q '^[0-9][0-9]*$' "$number" || { echo "own_display: no display from Xvfb in 30 s" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$number")
"$@"
