// Helpers of the benchmark programs that compare our code with a reference.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

namespace benchutil {

// The shortest of runs timings of f, in seconds.
template <class F>
double BestSeconds(int runs, F&& f) {
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

// The shortest of runs timings of each of f and g, timed in turns so that
// both meet the same spells of a busy machine: {best of f, best of g}.
template <class F, class G>
std::pair<double, double> BestSecondsInTurns(int runs, F&& f, G&& g) {
  std::pair<double, double> best{std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::max()};
  for (int i = 0; i < runs; ++i) {
    best.first = std::min(best.first, BestSeconds(1, f));
    best.second = std::min(best.second, BestSeconds(1, g));
  }
  return best;
}

// f() (a number of seconds) worked out in a child process, so that it
// starts from the same state whatever ran before it in this one (the heap,
// the toolkit's lists); a negative number when the child failed.
template <class F>
double InFreshProcess(F&& f) {
  int out[2];
  if (pipe(out) != 0) return -1.0;
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    const double v = f();
    const bool written = write(out[1], &v, sizeof v) == static_cast<ssize_t>(sizeof v);
    _exit(written ? 0 : 1);
  }
  close(out[1]);
  double v = -1.0;
  if (child < 0 || read(out[0], &v, sizeof v) != static_cast<ssize_t>(sizeof v)) v = -1.0;
  close(out[0]);
  int status = 0;
  if (child > 0 &&
      (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0))
    v = -1.0;
  return v;
}

// Freed memory stays with the process (the heap's top is never trimmed), so
// a timed run reuses what the run before it freed instead of faulting fresh
// pages in: whether the C library gives memory back after a teardown
// depends on which blocks the teardown happened to leave at the top.
inline void KeepFreedMemory() {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// A minimum time below 0.1 s asks for a short run.
inline bool QuickRun(int argc, char** argv) {
  const std::string flag = "--benchmark_min_time=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.compare(0, flag.size(), flag) == 0) return std::atof(arg.c_str() + flag.size()) < 0.1;
  }
  return false;
}

// A new temporary folder becomes the working folder, with the sub-folders
// given; the program aborts when it cannot be made.
inline void EnterTempFolder(std::initializer_list<const char*> folders) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessarch-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  std::filesystem::current_path(pattern);
  for (const char* folder : folders) std::filesystem::create_directories(folder);
}

// TESSARCH_BENCH_SMOKE=1 (a check by hand, in a sanitizer build, that every
// benchmark runs) asks for the smallest problem sizes; its figures mean nothing.
inline bool SmokeRun() {
  const char* v = std::getenv("TESSARCH_BENCH_SMOKE");
  return v != nullptr && v[0] == '1';
}

// Runs the registered benchmarks, then compare(quick), whose result is the
// program's exit status.
inline int RunThenCompare(int argc, char** argv, int (*compare)(bool quick)) {
  const bool quick = QuickRun(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return compare(quick);
}

}  // namespace benchutil
