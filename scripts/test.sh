#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test, plus short runs of the benchmarks, the fuzz targets and the
# ThreadSanitizer build of the threading tests. Needs scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
export ALSOFT_DRIVERS=null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

step() { printf '\n== %s\n' "$*"; }

step "configure and build (ASan+UBSan)"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARCH_SANITIZE=ON
cmake --build build/asan -j "$jobs"

step "benchmarks (one short run each)"
for b in build/asan/bench/*; do
  if [ -f "$b" ] && [ -x "$b" ]; then
    "$b" --benchmark_min_time=0.01 > "build/asan/$(basename "$b").out"
    echo "$(basename "$b"): ok"
  fi
done

step "fuzz targets (short bounded runs)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARCH_FUZZ=ON -DTESSARCH_TESTS=OFF -DTESSARCH_BENCH=OFF -DTESSARCH_APP=OFF
cmake --build build/fuzz -j "$jobs"
fuzz_seconds=${TESSARCH_FUZZ_SECONDS:-15}
for f in build/fuzz/fuzz/*; do
  if [ -f "$f" ] && [ -x "$f" ]; then
    name=$(basename "$f")
    corpus="$root/fuzz/corpus/$name"
    work="build/fuzz/work/$name"
    mkdir -p "$work"
    args=("$work")
    [ -d "$corpus" ] && args+=("$corpus")
    "$f" -seed=1 -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 "${args[@]}" \
      > "build/fuzz/$name.log" 2>&1 || { tail -n 40 "build/fuzz/$name.log"; exit 1; }
    echo "$name: ok"
  fi
done

if [ -d tests/platform ] && grep -q threads tests/platform/CMakeLists.txt; then
  step "ThreadSanitizer build of the threading tests"
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARCH_TSAN=ON \
    -DTESSARCH_BENCH=OFF -DTESSARCH_APP=OFF
  tsan_targets=(tessarch_platform_shell_tests tessarch_platform_media_tests tessarch_platform_net_tests)
  [ -d tests/dx8 ] && tsan_targets+=(tessarch_dx8_tests)
  cmake --build build/tsan -j "$jobs" --target "${tsan_targets[@]}"
  (cd build/tsan && xvfb-run -a -s "-screen 0 1024x768x24" \
    ctest -L threads --output-on-failure -j 1 --timeout 300)
fi

step "tests"
cd build/asan
xvfb-run -a -s "-screen 0 1024x768x24" ctest --output-on-failure -j "$jobs" --timeout 600
