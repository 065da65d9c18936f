#!/usr/bin/env bash
# Builds the game and starts it on the demo data in build/release/resources/.
# Shares build/release with scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "scripts/run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset); the game needs one to open its window." >&2
  exit 1
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DTESSARCH_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target tessarch
exec build/release/app/tessarch "$@"
