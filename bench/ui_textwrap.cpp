// Word wrap of the toolkit's text block: one text of 8 KB in 380 pixels
// against twenty texts of 400 bytes (the same amount of text). main ends with
//   ratio-wrap R
// the long text's time over the short texts' (target 2.0 at most: the cost
// must grow with the text, not with its square). Each case runs in a
// process of its own, on a block of its own, keeping the memory it frees.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_util.h"
#include "testsupport/fixedgraphics.h"
#include "ui/controls/textctrl.h"
#include "ui/core/hooks.h"
#include "ui/core/xwin.h"

namespace {

constexpr int kWidth = 380;

std::string Text(size_t bytes) {
  const std::string words[] = {"the ",      "tanks ", "cross ", "a ",
                               "river[br]", "under ", "fire, ", "while\n"};
  std::string out;
  for (size_t i = 0; out.size() < bytes; ++i) out += words[(i * 7 + i / 3) % 8];
  out.resize(bytes);
  return out;
}

struct Toolkit {
  Toolkit() { Windows::XWin::Init(); }
  ~Toolkit() { Windows::XWin::Finit(); }
  testsupport::FixedGraphics graphics;
  Windows::ScopedUiHooks hooks{{.graphics = Quarn::hookTo<Windows::XUiGraphics>(&graphics)}};
};

Toolkit& Shared() {
  static Toolkit t;
  return t;
}

// Each case wraps into a block of its own, so it replaces only the lines its
// own last run left.
struct Block {
  Block()
      : block((Shared(), new Windows::XTextCtrlEx("", 0, kWidth, 600, Windows::XWin::font13, 0))) {}
  ~Block() { block->Invalidate(); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  Windows::XTextCtrlEx* block;
};

const std::string kLong = Text(8192);
const std::string kShort = Text(400);

void WrapLong(Block& b) {
  b.block->SetText(kLong.c_str(), 0, -1);
}
void WrapShort(Block& b) {
  for (int i = 0; i < 20; ++i) b.block->SetText(kShort.c_str(), 0, -1);
}

template <void (*Wrap)(Block&)>
void BM_Wrap(benchmark::State& state) {
  Block b;
  for (auto _ : state) Wrap(b);
}
BENCHMARK(BM_Wrap<WrapLong>)->Name("BM_WrapLong")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Wrap<WrapShort>)->Name("BM_WrapShort")->Unit(benchmark::kMicrosecond);

// The best of runs of the case on a block of its own, after one untimed run.
template <void (*Wrap)(Block&)>
double Best(int runs) {
  Block b;
  Wrap(b);
  return benchutil::BestSeconds(runs, [&] { Wrap(b); });
}

// Each case in a process of its own, started before the benchmarks: neither
// sees the heap or the text another left in the block.
double gLongText = -1, gShortTexts = -1;

int PrintRatio(bool) {
  if (gLongText <= 0 || gShortTexts <= 0) {
    std::fprintf(stderr, "ratio-wrap: a case failed\n");
    return 1;
  }
  std::printf("ratio-wrap %.3f\n", gLongText / gShortTexts);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchutil::KeepFreedMemory();
  const int runs = benchutil::QuickRun(argc, argv) ? 7 : 15;
  gLongText = benchutil::InFreshProcess([&] { return Best<WrapLong>(runs); });
  gShortTexts = benchutil::InFreshProcess([&] { return Best<WrapShort>(runs); });
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}
