#!/usr/bin/env bash
# A 10-game series of the first computer player against itself: the resident
# memory after game 10 must stay within 10 % of that after game 2.
# Usage: scripts/aiseries-memory.sh TESSARCH_TOOL RESOURCES_DIR [SCENARIO]
set -euo pipefail
tool=$(realpath "$1")
resources=$(realpath "$2")
scenario=${3:-scenarios/twinisles.scn}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$resources"/. "$work"/
mkdir -p "$work/replays" "$work/savegame"
cd "$work"
out=$(HOME="$work" "$tool" aiseries --games 10 --max-turns 10 --rss "$scenario")
echo "$out"
# Games are numbered from 0: the second and the tenth line played.
second=$(awk '$1 == "aigame-rss" {if (++n == 2) print $3}' <<<"$out")
tenth=$(awk '$1 == "aigame-rss" {if (++n == 10) print $3}' <<<"$out")
if [[ -z "$second" || -z "$tenth" ]]; then
  echo "aiseries-memory: no resident memory for games 2 and 10" >&2
  exit 1
fi
if ((tenth * 100 > second * 110)); then
  echo "aiseries-memory: ${tenth} kB after game 10, more than 10 % above ${second} kB after game 2" >&2
  exit 1
fi
echo "aiseries-memory: ${second} kB after game 2, ${tenth} kB after game 10"
