#!/usr/bin/env bash
# Records or checks the second-generation opponent's self-play results: a
# few games (transports on) whose command output and saved blocks must stay
# byte-identical across a change that only makes the opponent faster.
#   scripts/ai2-identity.sh record TOOL DIR   # TOOL: the tessarch-tool binary
#   scripts/ai2-identity.sh check  TOOL DIR   # compares against DIR, exit 1 on a difference
# Timings (ms, max-ms) and the memory figure (rss-kb) are left out of the comparison.
set -euo pipefail
mode=${1:?record|check}
tool=${2:?tessarch-tool binary}
ref=${3:?folder of the reference}

games=(
  "s5-64 --seed 5 --size 64x64 --countries 12 --units 30 --turns 8 --transports 1"
  "s9-64 --seed 9 --size 64x64 --countries 12 --units 30 --turns 8 --transports 1"
  "s5-64-reload --seed 5 --size 64x64 --countries 12 --units 30 --turns 8 --transports 1 --reload-every 3"
  "s3-96 --seed 3 --size 96x96 --countries 16 --units 60 --turns 4 --transports 1"
  "s7-128 --seed 7 --size 128x128 --countries 24 --units 100 --turns 3 --transports 1"
)

out=$ref
[ "$mode" = check ] && out=$(mktemp -d)
# A copy of the binary, so that a rebuild during the run changes nothing.
bin=$(mktemp)
cp "$tool" "$bin"
chmod +x "$bin"
tool=$bin
mkdir -p "$out"
status=0
pids=()
for g in "${games[@]}"; do
  name=${g%% *}
  args=${g#* }
  rm -rf "$out/$name.blocks"
  mkdir -p "$out/$name.blocks"
  (
    # shellcheck disable=SC2086
    "$tool" selfplay $args --save-blocks "$out/$name.blocks" >"$out/$name.raw" 2>&1 || echo "exit $?" >>"$out/$name.raw"
    sed -E 's/ ms [0-9]+ / ms - /; s/max-ms [0-9]+/max-ms -/; s/rss-kb [0-9]+/rss-kb -/' \
      "$out/$name.raw" >"$out/$name.out"
  ) &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done

if [ "$mode" = check ]; then
  for g in "${games[@]}"; do
    name=${g%% *}
    if ! diff -q "$ref/$name.out" "$out/$name.out" >/dev/null; then
      echo "DIFFERS: $name output"; diff "$ref/$name.out" "$out/$name.out" | head -5; status=1
    fi
    if ! diff -rq "$ref/$name.blocks" "$out/$name.blocks" >/dev/null; then
      echo "DIFFERS: $name blocks"; diff -rq "$ref/$name.blocks" "$out/$name.blocks" | head -5; status=1
    fi
  done
  [ $status -eq 0 ] && echo "identical: ${#games[@]} games (output and blocks)"
  rm -rf "$out"
else
  echo "recorded ${#games[@]} games in $ref"
fi
rm -f "$bin"
exit $status
