// XMemoryStream writes and reads of a few MB in small pieces. The cost per
// byte must stay flat as the stream grows (the bank of a position is found
// directly, not by walking the bank list).
#include <benchmark/benchmark.h>

#include <vector>

#include "rules/data/stream.h"

namespace {

constexpr int kPiece = 64;

void BM_MemoryStreamWrite(benchmark::State& state) {
  const int total = static_cast<int>(state.range(0));
  std::vector<unsigned char> piece(kPiece, 0x5A);
  Windows::XMemoryStream s;
  for (auto _ : state) {
    s.Clear();
    for (int done = 0; done < total; done += kPiece) s.Write(piece.data(), kPiece);
    benchmark::DoNotOptimize(s.Size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * total);
  state.SetComplexityN(state.range(0));
}

void BM_MemoryStreamRead(benchmark::State& state) {
  const int total = static_cast<int>(state.range(0));
  std::vector<unsigned char> piece(kPiece, 0x5A);
  Windows::XMemoryStream s;
  for (int done = 0; done < total; done += kPiece) s.Write(piece.data(), kPiece);
  for (auto _ : state) {
    s.Seek(0, Windows::XSEEK_BEGIN);
    for (int done = 0; done < total; done += kPiece) s.Read(piece.data(), kPiece);
    benchmark::DoNotOptimize(piece.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * total);
  state.SetComplexityN(state.range(0));
}

// Fresh streams: includes allocating every bank.
void BM_MemoryStreamGrow(benchmark::State& state) {
  const int total = static_cast<int>(state.range(0));
  std::vector<unsigned char> piece(kPiece, 0x5A);
  for (auto _ : state) {
    Windows::XMemoryStream s;
    for (int done = 0; done < total; done += kPiece) s.Write(piece.data(), kPiece);
    benchmark::DoNotOptimize(s.Size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * total);
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_MemoryStreamWrite)
    ->RangeMultiplier(2)
    ->Range(1 << 20, 16 << 20)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_MemoryStreamRead)
    ->RangeMultiplier(2)
    ->Range(1 << 20, 16 << 20)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_MemoryStreamGrow)
    ->RangeMultiplier(2)
    ->Range(1 << 20, 16 << 20)
    ->Complexity(benchmark::oN);
BENCHMARK_MAIN();
