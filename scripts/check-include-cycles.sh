#!/usr/bin/env bash
# Fails when files of one library include each other in a circle, counting a
# header and its source as one file. Usage: check-include-cycles.sh [SRC_DIR]
# The includes listed in include-cycles-allowed.txt beside this script (loops
# that are known and still to be broken) are left out; any other loop fails.
set -euo pipefail
src=$(cd "${1:-$(dirname "$0")/../src}" && pwd)
allowed="$(dirname "$0")/include-cycles-allowed.txt"
known=$( [ -f "$allowed" ] && grep -v '^[[:space:]]*\(#\|$\)' "$allowed" || true)
status=0
for dir in "$src"/*/; do
  lib=$(basename "$dir")
  # One "from to" line per include of a file of the same library, extensions
  # dropped, so that a header and its source are one file.
  edges=$(cd "$src" && find "$lib" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
    { xargs -0 grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true; } |
    sed -n 's/^\([^:]*\)\.[a-z]*:[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)\.[a-z]*".*/\1 \2/p' |
    awk -v lib="$lib/" 'index($2, lib) == 1' |
    { if [ -n "$known" ]; then grep -vxF -e "$known" || true; else cat; fi; })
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
