#!/usr/bin/env bash
# Fails when a C++ file compiles only beside others: every source the build
# folder's ninja files compile, and every header of the project, is parsed on
# its own (clang++ -fsyntax-only, no unity batch). A header whose own source
# includes it first is checked with that source. A source whose first line of
# code includes GoogleTest or GoogleMock gets that header precompiled (once
# per set of flags): it would read it first anyway, so the check stays exact
# and parses the largest header once. No other header is precompiled.
# The build folder must be configured without unity batches and precompiled
# headers, with clang and without a compiler launcher, for instance
#   cmake -S . -B build/standalone -G Ninja -DCMAKE_C_COMPILER=clang \
#     -DCMAKE_CXX_COMPILER=clang++ -DTESSARCH_CCACHE=OFF -DTESSARCH_FUZZ=ON
# (configured only: nothing is built). The test command runs it with
# --sources, which leaves the headers to the sources that include them.
# FILES (an extended regular expression) checks only the sources and headers
# whose paths below the project folder match it ("^tests/").
# Usage: check-standalone.sh [--sources] BUILD_DIR [JOBS [FILES]]
set -euo pipefail
sources_only=0
if [ "${1:-}" = "--sources" ]; then
  sources_only=1
  shift
fi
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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs_file=$work/jobs
pch_file=$work/pch
: > "$jobs_file"
: > "$pch_file"

# The flags of one source per folder, for the headers of that folder (or of
# the nearest folder above it with a source).
declare -A folder_flags
declare -A checked_first
declare -A pch_made
sources=0
for line in "${commands[@]}"; do
  src=${line%%$'\t'*}
  cmd=${line#*$'\t'}
  flags=${cmd% -fsyntax-only *}
  dir=$(dirname "$src")
  [ -n "${folder_flags[$dir]:-}" ] || folder_flags[$dir]=$flags
  first=$(grep -m 1 -E '^#' "$src" || true)
  own=$(sed -nE 's/^#include "([^"]+)".*/\1/p' <<< "$first")
  [ -n "$own" ] && [ "$(basename "$own")" = "$(basename "${src%.*}").h" ] &&
    checked_first[$dir/$(basename "$own")]=1
  [[ ${src#"$root"/} =~ $only ]] || continue
  sources=$((sources + 1))
  library=$(sed -nE 's/^#include <(gtest\/gtest|gmock\/gmock)\.h>.*/\1/p' <<< "$first")
  if [ -z "$library" ]; then
    printf '%s\0' "$cmd" >> "$jobs_file"
    continue
  fi
  # One precompiled header per library and set of flags (the folders a file
  # includes from do not change what the library's header means).
  key=$(sed -E 's/ -(I|isystem ?)[^ ]+//g' <<< "$flags" | md5sum | cut -c1-16)-${library%%/*}
  if [ -z "${pch_made[$key]:-}" ]; then
    pch_made[$key]=1
    printf '#include <%s.h>\n' "$library" > "$work/$key.h"
    printf '%s -Xclang -fno-pch-timestamp -x c++-header %q -o %q\0' "$flags" "$work/$key.h" \
      "$work/$key.pch" >> "$pch_file"
  fi
  printf '%s -include-pch %q -fsyntax-only %q\0' "$flags" "$work/$key.pch" "$src" >> "$jobs_file"
done

headers=0
if [ "$sources_only" -eq 0 ]; then
  while IFS= read -r -d '' header; do
    header=$root/$header
    [ -n "${checked_first[$header]:-}" ] && continue
    [[ ${header#"$root"/} =~ $only ]] || continue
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
fi

echo "check-standalone: $sources sources and $headers headers, $jobs at a time"
status=0
(cd "$build" && xargs -0 -n 1 -P "$jobs" sh -c 'eval "$1"' sh < "$pch_file" &&
  xargs -0 -n 1 -P "$jobs" sh -c 'eval "$1"' sh < "$jobs_file") || status=$?
if [ "$status" -ne 0 ]; then
  echo "check-standalone: a file above does not compile on its own (include what it uses)"
  exit 1
fi
echo "check-standalone: ok"
