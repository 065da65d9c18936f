#!/usr/bin/env bash
# Starts the game without its data (no resources folder, a file in its place,
# a folder without "data") and expects a non-zero exit and one line that names
# what is missing, before any window opens.
# Usage: run_without_resources.sh TESSARCH WORKDIR
set -uo pipefail
game=$1 work=$2
rm -rf "$work"
mkdir -p "$work/empty" "$work/config"
touch "$work/file"
export XDG_CONFIG_HOME=$work/config ALSOFT_DRIVERS=null
failed=0
for case in "$work/none:$work/none" "$work/file:$work/file" "$work/empty:$work/empty/data"; do
  resources=${case%%:*} named=${case#*:}
  out=$(TESSARCH_RESOURCES=$resources timeout 60 "$game" 2>&1)
  status=$?
  lines=$(printf '%s\n' "$out" | wc -l)
  if [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || [ "$lines" -ne 1 ] ||
     [[ $out != "tessarch: no game data: $named: "* ]]; then
    echo "FAIL with TESSARCH_RESOURCES=$resources: exit $status, said:"
    printf '%s\n' "$out"
    failed=1
  fi
done
exit $failed
