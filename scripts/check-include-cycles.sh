#!/usr/bin/env bash
# Fails when files of one library include each other in a circle, counting a
# header and its source as one file. Usage: check-include-cycles.sh [SRC_DIR]
set -euo pipefail
src=$(cd "${1:-$(dirname "$0")/../src}" && pwd)
status=0
for dir in "$src"/*/; do
  lib=$(basename "$dir")
  # One "from to" line per include of a file of the same library.
  edges=$(cd "$src" && find "$lib" -type f \( -name '*.h' -o -name '*.cpp' \) | sort |
    while read -r file; do
      sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
        while read -r inc; do
          case $inc in "$lib"/*) echo "${file%.*} ${inc%.*}" ;; esac
        done
    done)
  if ! loops=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null); then
    echo "include cycle in src/$lib:"
    # tsort names each loop it breaks, one file a line; one loop a line here.
    printf '%s\n' "$loops" | awk '
      /input contains a loop/ { if (loop != "") print "  " loop; loop = ""; next }
      { sub(/^tsort: /, ""); loop = loop == "" ? $0 : loop " -> " $0 }
      END { if (loop != "") print "  " loop }'
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "no include cycles"
exit "$status"
