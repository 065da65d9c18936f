#!/usr/bin/env bash
# Builds and tests everything: first the format check, then one clang build
# with AddressSanitizer and UndefinedBehaviorSanitizer for the tests and the
# fuzz targets, a g++ Release build of the game, the tool and the benchmarks
# (their timed short runs), and a ThreadSanitizer build of the tests labelled
# "threads". The long soak tests (label "soak") run in the Release build, not
# under the sanitizers. Ends with the wall time of each step.
# Needs scripts/install-deps.sh. TESSARCH_FUZZ_SECONDS_TOTAL (default 240) is
# the fuzzing time of all targets together.
# The sanitizer builds are the fast form: unity batches and precompiled test
# headers; the clang build also treats warnings as errors. The Release build
# compiles the game, the tool and the benchmarks one file at a time, as a
# plain cmake build does, so a file that compiles only beside the others of
# its batch fails there; the tests and the fuzz targets are parsed one by one
# (scripts/check-standalone.sh). The Release build's configuration
# (scripts/configure-release.sh) is also scripts/run.sh's: the game that
# run.sh builds is the one built here. The ASan+UBSan build runs each test
# executable whole, in one process (TESSARCH_WHOLE_RUNS): every test still
# runs, no test may lean on another's leftovers, and the sanitizers' process
# start is paid once per executable, not per test. The table at the end also
# counts the files each build compiles, the input of the cold-cache estimate
# (CONTRIBUTING.md: budget).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export ALSOFT_DRIVERS=null
# intercept_tls_get_addr=0: the sanitizer runtime of clang 14 takes some
# dynamic TLS blocks (the GL driver's) for an old glibc layout and reads
# before them; the leak check's thread tracer then dies at exit now and then
# ("Tracer caught signal 11"). Dynamic TLS is still scanned as heap.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The compiler cache stays in the user's cache folder; CMake makes it hash
# paths below the checkout relative to it, so every clone shares it.
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}
# The server never resets: a reset when the last client leaves drops a client
# that is connecting at that moment, and SDL then falls back silently to
# another video driver.
xvfb=(xvfb-run -a -s "-screen 0 1024x768x24 -noreset")
# The sanitizer builds keep only the line tables: enough for the reports'
# stack traces, and a third cheaper to compile than full debug info. They
# optimise at -O1, as the sanitizers advise: a sixth cheaper to compile than
# -O2, and the tests run hardly slower. The test executables' own sources
# (checks and set-up) are not optimised: three times cheaper to compile.
lines_only="-O1 -DNDEBUG -gline-tables-only"
lines_only_gcc="-O1 -DNDEBUG -g1"
fast=(-DTESSARCH_UNITY=ON -DTESSARCH_PCH=ON -DTESSARCH_TEST_OPT=-O0)

# Step times: `step` ends the running step and starts the next; the table is
# printed on exit, also when a step fails.
step_names=()
step_secs=()
compiled=()
current=""
started=0
if [ -n "${TESSARCH_INSTALL_SECONDS:-}" ]; then
  step_names+=("install")
  step_secs+=("$TESSARCH_INSTALL_SECONDS")
fi
finish() {
  if [ -n "$current" ]; then
    step_names+=("$current")
    step_secs+=($((SECONDS - started)))
    current=""
  fi
}
step() {
  finish
  current=$1
  started=$SECONDS
  printf '\n== %s\n' "$1"
}
report() {
  local rc=$? total=0 i
  [ "$rc" -ne 0 ] && [ -n "$current" ] && current="$current (FAILED)"
  finish
  printf '\n== step times (wall)\n'
  for i in "${!step_names[@]}"; do
    printf '%-50s %4d:%02d\n' "${step_names[$i]}" $((step_secs[i] / 60)) $((step_secs[i] % 60))
    total=$((total + step_secs[i]))
  done
  printf '%-50s %4d:%02d\n' "total" $((total / 60)) $((total % 60))
  if [ "${#compiled[@]}" -gt 0 ]; then
    printf '\n== compiled files per build\n'
    printf '%s\n' "${compiled[@]}"
  fi
  exit "$rc"
}
trap report EXIT

# Builds the given targets of a build folder and notes how many files they
# compile (all of them, cached or not) and the slowest compiles of this run.
build() {
  local dir=$1 files
  shift
  files=$(ninja -C "$dir" -t commands "$@" | grep -c -- ' -c ' || true)
  compiled+=("$(printf '%-50s %6d' "$dir" "$files")")
  local log_start=0
  [ -f "$dir/.ninja_log" ] && log_start=$(wc -l < "$dir/.ninja_log")
  cmake --build "$dir" -j "$jobs" --target "$@"
  echo "slowest compiles of this build (s):"
  tail -n +"$((log_start + 1))" "$dir/.ninja_log" | grep -v '^#' |
    awk -F'\t' '$4 ~ /\.o$/ {printf "%6.1f %s\n", ($2 - $1) / 1000, $4}' | sort -rn | head -n 5 || true
}

# Runs one fuzz target on its seed corpus for the given seconds. Paths are
# absolute: a target may change its working folder.
fuzz_one() {
  local f=$1 seconds=$2 name corpus work
  name=$(basename "$f")
  corpus="$PWD/fuzz/corpus/$name"
  work="$PWD/build/asan/fuzz-work/$name"
  mkdir -p "$work"
  local args=("$work")
  [ -d "$corpus" ] && args+=("$corpus")
  if "$f" -seed=1 -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "${args[@]}" \
    > "build/asan/$name.fuzz.log" 2>&1; then
    echo "$name: ok (${seconds}s)"
  else
    tail -n 40 "build/asan/$name.fuzz.log"
    echo "$name: FAILED"
    return 1
  fi
}
export -f fuzz_one

# Runs every benchmark of a build folder once, briefly.
run_benchmarks() {
  local b
  for b in "$1"/bench/*; do
    if [ -f "$b" ] && [ -x "$b" ]; then
      "$b" --benchmark_min_time=0.01 > "$1/$(basename "$b").out"
      echo "$(basename "$b"): ok"
    fi
  done
}

step "format check"
bash scripts/check-format.sh

# The benchmarks build and run in the Release build only: under the
# sanitizers their figures mean nothing, and they were a fifth of this build.
step "build clang ASan+UBSan (tests, fuzz)"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$lines_only" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$lines_only" \
  -DTESSARCH_SANITIZE=ON -DTESSARCH_FUZZ=ON -DTESSARCH_BENCH=OFF "${fast[@]}" -DTESSARCH_WERROR=ON \
  -DTESSARCH_WHOLE_RUNS=ON
build build/asan all

step "tests (ASan+UBSan)"
(cd build/asan && "${xvfb[@]}" ctest -LE soak --output-on-failure -j "$jobs" --timeout 600)

step "fuzz (ASan+UBSan)"
fuzzers=()
for f in build/asan/fuzz/*; do
  if [ -f "$f" ] && [ -x "$f" ]; then fuzzers+=("$f"); fi
done
if [ "${#fuzzers[@]}" -gt 0 ]; then
  # One budget for all targets, shared equally, at least 3 s each; the
  # targets run side by side, one per core.
  fuzz_total=${TESSARCH_FUZZ_SECONDS_TOTAL:-240}
  fuzz_each=$((fuzz_total / ${#fuzzers[@]}))
  [ "$fuzz_each" -lt 3 ] && fuzz_each=3
  printf '%s\n' "${fuzzers[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1" "$2"' _ {} "$fuzz_each"
fi

# The sources the Release build does not compile one at a time, each parsed
# on its own: the tests and fuzz targets (GoogleTest and GoogleMock
# precompiled where a file reads them first). Configured only, with clang and
# no launcher.
step "parse alone (tests, fuzz)"
standalone_files='^(tests|fuzz)/'
cmake -S . -B build/standalone -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTESSARCH_CCACHE=OFF -DTESSARCH_FUZZ=ON -DTESSARCH_BENCH=OFF > /dev/null
bash scripts/check-standalone.sh --sources build/standalone "$jobs" "$standalone_files"
parsed=$(ninja -C build/standalone -t commands | grep -oE ' -c [^ ]+\.(cpp|cc|cxx)$' |
  sed "s# -c $PWD/##" | sort -u | grep -cE "$standalone_files" || true)
compiled+=("$(printf '%-50s %6d' "build/standalone (parsed alone)" "$parsed")")

step "build g++ Release (game, tool, benchmarks one file at a time; soak tests)"
bash scripts/configure-release.sh
build build/release all tessarch_soak_tests

step "tests labelled soak (Release)"
(cd build/release && "${xvfb[@]}" ctest -L soak --output-on-failure -j "$jobs" --timeout 1200)

step "benchmarks (Release, one short run each)"
run_benchmarks build/release

step "build g++ TSan (tests labelled threads)"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$lines_only_gcc" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$lines_only_gcc" \
  -DTESSARCH_TSAN=ON -DTESSARCH_BENCH=OFF "${fast[@]}"
build build/tsan tessarch_threads_tests

step "tests labelled threads (TSan)"
(cd build/tsan && "${xvfb[@]}" ctest -L threads --output-on-failure -j "$jobs" --timeout 300)

finish
