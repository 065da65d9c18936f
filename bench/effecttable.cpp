// Filling the effect description table, as the factory does once at engine
// start. Reports the table's size in bytes (records plus their heap
// storage); it must stay small beside the game's 256 MB.
#include <benchmark/benchmark.h>

#include <memory>

#include "effects/table/effecttable.h"

namespace {

void BM_FillEffectTable(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    auto table = std::make_unique<Windows::enEffectDescriptionTable>();
    table->InitializeEffectsDescriptions();
    bytes = table->memorySize();
    benchmark::DoNotOptimize(table.get());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["record_bytes"] = sizeof(Windows::enEffectsCreationParameters);
}

BENCHMARK(BM_FillEffectTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
