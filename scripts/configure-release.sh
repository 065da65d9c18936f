#!/usr/bin/env bash
# Configures build/release, the g++ Release build that scripts/run.sh and the
# test command share: the game, tessarch-tool and the benchmarks, compiled one
# file at a time as a plain cmake build compiles them (no unity batches, no
# precompiled headers), so that a file that compiles only beside others fails
# here, and (on demand) the test executables, in unity batches with
# precompiled headers (the test command parses their files one by one). One
# configuration, so that either command reuses what the other built, and the
# test command builds exactly what run.sh builds.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DTESSARCH_TESTS=ON -DTESSARCH_TESTS_ON_DEMAND=ON \
  -DTESSARCH_BENCH=ON -DTESSARCH_UNITY=OFF -DTESSARCH_UNITY_TESTS=ON -DTESSARCH_PCH=ON
