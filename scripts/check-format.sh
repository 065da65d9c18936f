#!/usr/bin/env bash
# Fails when a C++ file of the project differs from .clang-format: runs
# `clang-format --dry-run -Werror` over every .cpp and .h file of src/, app/,
# tests/, tools/, bench/, fuzz/ and testsupport/ and names each file that
# differs. Hand-aligned tables stay between "// clang-format off" and
# "// clang-format on" (tools/fence-tables.py fences them).
# Usage: check-format.sh [PROJECT_DIR]. CLANG_FORMAT names another binary.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
  echo "check-format: $clang_format not found (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
cd "$root"
folders=()
for d in src app tests tools bench fuzz testsupport; do
  [ -d "$d" ] && folders+=("$d")
done
mapfile -d '' files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
status=0
report=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 100 "$clang_format" --dry-run -Werror 2>&1 >/dev/null) || status=$?
mapfile -t bad < <(grep -oE '^[^: ]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u)
if [ "${#bad[@]}" -gt 0 ]; then
  printf 'check-format: not formatted: %s\n' "${bad[@]}"
  echo "check-format: ${#bad[@]} of ${#files[@]} files differ from .clang-format" \
    "(python3 tools/fence-tables.py, then clang-format -i on them)"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "$report" >&2
  echo "check-format: $clang_format failed" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
