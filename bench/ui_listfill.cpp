// Filling the toolkit's scrolling list: one list of 2000 items against twenty
// lists of 100 (the same number of items). main ends with
//   ratio-list-fill R
// the long list's time over the short lists' (target 2.0 at most: an item
// added must cost the same however many the list holds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <vector>

#include "bench_util.h"
#include "testsupport/uitoolkit.h"
#include "ui/controls/listctrl.h"
#include "ui/core/xwin.h"

namespace {

using Toolkit = testsupport::FixedToolkit;

Toolkit& Shared() {
  static Toolkit t;
  return t;
}

// Seconds spent adding n items to each of lists fresh lists; building and
// ending the lists is not counted.
double Fill(int lists, int n) {
  Shared();
  std::vector<Windows::XSimpleListCtrl*> made;
  std::vector<std::vector<Windows::XCtrlItem*>> items(static_cast<size_t>(lists));
  for (int l = 0; l < lists; ++l) {
    made.push_back(new Windows::XSimpleListCtrl(200, 300, true));
    for (int i = 0; i < n; ++i) {
      auto* item = new Windows::XSimpleTextCtrlItem;
      item->mBottom = 20;
      items[static_cast<size_t>(l)].push_back(item);
    }
  }
  const auto t0 = std::chrono::steady_clock::now();
  for (int l = 0; l < lists; ++l)
    for (auto* item : items[static_cast<size_t>(l)]) made[static_cast<size_t>(l)]->AddItem(item);
  const auto t1 = std::chrono::steady_clock::now();
  for (auto* list : made) list->Invalidate();
  return std::chrono::duration<double>(t1 - t0).count();
}

double Best(int runs, int lists, int n) {
  double best = std::numeric_limits<double>::max();
  for (int r = 0; r < runs; ++r) best = std::min(best, Fill(lists, n));
  return best;
}

void BM_FillLong(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Fill(1, 2000));
}
BENCHMARK(BM_FillLong)->Unit(benchmark::kMillisecond);

void BM_FillShort(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Fill(20, 100));
}
BENCHMARK(BM_FillShort)->Unit(benchmark::kMillisecond);

int PrintRatio(bool quick) {
  const int runs = quick ? 3 : 11;
  const double longList = Best(runs, 1, 2000);
  const double shortLists = Best(runs, 20, 100);
  std::printf("ratio-list-fill %.3f\n", longList / shortLists);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}
