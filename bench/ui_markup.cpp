// Laying out help chapters: one chapter of 2000 words against twenty of 100
// (the same number of words). main ends with
//   ratio-markup R
// the long chapter's time over the short ones' (target 2.0 at most: a word
// must cost the same however long its chapter is). Each case runs in a
// process of its own that keeps the memory its runs free, so every timed
// run after the first lays out into memory already touched, whatever the
// teardown before it left.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "testsupport/uitoolkit.h"
#include "ui/controls/helpctrl.h"
#include "ui/core/xwin.h"

namespace {

using Toolkit = testsupport::FixedToolkit;

Toolkit& Shared() {
  static Toolkit t;
  return t;
}

std::string Chapter(int words) {
  const char* pool[] = {"tanks ", "cross ", "the ", "[color 0xA00000]river[/color] ",
                        "under ", "fire, ", "[br]"};
  std::string text = "[chapter Rules]";
  for (int i = 0; i < words; ++i) text += pool[(i * 5 + i / 3) % 7];
  return text + "[/chapter]";
}

// Seconds laying out each of n chapters of `words` words into its own
// control; making and ending the controls is not counted.
double LayOut(int n, int words) {
  Shared();
  Windows::XTextProc proc(Chapter(words).c_str(), Windows::TEXT_PROC_TEXT);
  std::vector<Windows::XMultiLineCtrl*> ctrls;
  for (int i = 0; i < n; ++i) ctrls.push_back(new Windows::XMultiLineCtrl(380, 300));
  const auto t0 = std::chrono::steady_clock::now();
  for (auto* c : ctrls) {
    proc.ParseData("Rules", c);
    c->UpdateMLView();
  }
  const auto t1 = std::chrono::steady_clock::now();
  for (auto* c : ctrls) c->Invalidate();
  return std::chrono::duration<double>(t1 - t0).count();
}

// The best of runs, after one untimed run that touches the memory and
// brings the toolkit up.
double Best(int runs, int n, int words) {
  LayOut(n, words);
  double best = std::numeric_limits<double>::max();
  for (int r = 0; r < runs; ++r) best = std::min(best, LayOut(n, words));
  return best;
}

// The benchmarks time the layout only, as the ratio does.
void BM_LongChapter(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(LayOut(1, 2000));
}
BENCHMARK(BM_LongChapter)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ShortChapters(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(LayOut(20, 100));
}
BENCHMARK(BM_ShortChapters)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each case in a process of its own, started before the benchmarks: neither
// sees the heap or the windows another left.
double gLongChapter = -1, gShortChapters = -1;

int PrintRatio(bool) {
  if (gLongChapter <= 0 || gShortChapters <= 0) {
    std::fprintf(stderr, "ratio-markup: a case failed\n");
    return 1;
  }
  std::printf("ratio-markup %.3f\n", gLongChapter / gShortChapters);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchutil::KeepFreedMemory();
  const int runs = benchutil::QuickRun(argc, argv) ? 7 : 11;
  gLongChapter = benchutil::InFreshProcess([&] { return Best(runs, 1, 2000); });
  gShortChapters = benchutil::InFreshProcess([&] { return Best(runs, 20, 100); });
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}
