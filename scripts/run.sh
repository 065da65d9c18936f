#!/usr/bin/env bash
# Builds the game and starts it on the demo data in build/resources/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARCH_BENCH=OFF -DTESSARCH_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target tessarch
exec build/release/app/tessarch "$@"
