#!/usr/bin/env bash
# Builds the game and starts it on the demo data in build/release/resources/.
# Shares build/release, and its configuration, with scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "scripts/run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset); the game needs one to open its window." >&2
  exit 1
fi
bash scripts/configure-release.sh
cmake --build build/release -j "$(nproc)" --target tessarch
exec build/release/app/tessarch "$@"
