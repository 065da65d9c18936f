#!/usr/bin/env bash
# Fails when a C++ file compiles only beside others: every source the build
# folder's ninja files compile, and every header of the project, is parsed on
# its own (clang++ -fsyntax-only, no unity batch, no precompiled header). A
# header whose own source includes it first is checked with that source.
# The build folder must be configured without unity batches and precompiled
# headers, with clang and without a compiler launcher, for instance
#   cmake -S . -B build/standalone -G Ninja -DCMAKE_C_COMPILER=clang \
#     -DCMAKE_CXX_COMPILER=clang++ -DTESSARCH_CCACHE=OFF -DTESSARCH_FUZZ=ON
# (configured only: nothing is built).
# A full pass parses about a thousand files: on two cores it takes far longer
# than the test command can spare, so the test command leaves it to whoever
# changes includes. FILES (an extended regular expression) checks only the
# sources and headers whose paths match it.
# Usage: check-standalone.sh BUILD_DIR [JOBS [FILES]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
only=${3:-.}
cd "$root"

# Each compile command, made syntax-only: "<source>\t<command>".
mapfile -t commands < <(ninja -C "$build" -t commands |
  grep -E ' -c [^ ]+\.(cpp|cc|cxx)$' |
  sed -E 's/ -M[DT]( [^ -][^ ]*)?//g; s/ -MF [^ ]+//; s/ -o [^ ]+//; s/ -c ([^ ]+)$/ -fsyntax-only \1/' |
  awk '{src = $NF; if (!(src in seen)) {seen[src] = 1; print src "\t" $0}}')
if [ "${#commands[@]}" -eq 0 ]; then
  echo "check-standalone: no compile commands in $build" >&2
  exit 2
fi

# The flags of one source per folder, for the headers of that folder (or of
# the nearest folder above it with a source).
declare -A folder_flags
declare -A checked_first
for line in "${commands[@]}"; do
  src=${line%%$'\t'*}
  cmd=${line#*$'\t'}
  dir=$(dirname "$src")
  [ -n "${folder_flags[$dir]:-}" ] || folder_flags[$dir]=${cmd% -fsyntax-only *}
  first=$(grep -m 1 -E '^#include ' "$src" | sed -nE 's/^#include "([^"]+)".*/\1/p' || true)
  [ -n "$first" ] && [ "$(basename "$first")" = "$(basename "${src%.*}").h" ] &&
    checked_first[$dir/$(basename "$first")]=1
done

jobs_file=$(mktemp)
trap 'rm -f "$jobs_file"' EXIT
sources=0
for line in "${commands[@]}"; do
  [[ ${line%%$'\t'*} =~ $only ]] || continue
  printf '%s\0' "${line#*$'\t'}" >> "$jobs_file"
  sources=$((sources + 1))
done
headers=0
while IFS= read -r -d '' header; do
  header=$root/$header
  [ -n "${checked_first[$header]:-}" ] && continue
  [[ $header =~ $only ]] || continue
  dir=$(dirname "$header")
  while [ -z "${folder_flags[$dir]:-}" ] && [ "$dir" != "$root" ] && [ "$dir" != / ]; do
    dir=$(dirname "$dir")
  done
  flags=${folder_flags[$dir]:-}
  [ -n "$flags" ] || continue
  printf '%s -fsyntax-only -x c++ -include %q /dev/null\0' "$flags" "$header" >> "$jobs_file"
  headers=$((headers + 1))
done < <(git ls-files -z -- 'src/*.h' 'app/*.h' 'tests/*.h' 'tools/*.h' 'bench/*.h' 'fuzz/*.h' \
  'testsupport/*.h')

echo "check-standalone: $sources sources and $headers headers, $jobs at a time"
status=0
(cd "$build" && xargs -0 -n 1 -P "$jobs" sh -c 'eval "$1"' sh < "$jobs_file") || status=$?
if [ "$status" -ne 0 ]; then
  echo "check-standalone: a file above does not compile on its own (include what it uses)"
  exit 1
fi
echo "check-standalone: ok"
