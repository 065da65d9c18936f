// Particle systems of types 127 and 232 (alternating, "PSCap" 1): 600 frames
// of 1/60 s, each updating every system and writing its quads into the
// vertex buffer's memory copy (no device). Prints per N = 50, 200, 500
//   ratio-particles <N> <x>   time per frame / time of writing the same
//                             number of layout-7 vertices from a prepared
//                             array (the memory floor), target x <= 12
//   particles-ns-per-live <N> <ns per live particle per frame>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_util.h"
#include "effects/particles/particlesystem.h"
#include "effects/table/effecttable.h"
#include "scene/base/random.h"

namespace {

using namespace Windows;
using PS = enSimpleParticleSystemEffect;

constexpr int kFrames = 600;
constexpr float kFrame = 1.0f / 60;

struct Systems {
  explicit Systems(int n) {
    PS::setIntensityCap(1.0f);
    seedSceneRand(5);
    enEffectDescriptionTable table;
    table.InitializeEffectsDescriptions();
    for (int i = 0; i < n; ++i) {
      const EN_EFFECT_TYPE type{i % 2 ? 232 : 127};
      auto* ps = new PS;
      ps->setLocalPosition(static_cast<float>(i % 25) * 40, 0, static_cast<float>(i / 25) * 40);
      ps->Initialize(&table.GetEffectDescription(type)->particleEmitter);
      all.push_back(ps);
    }
  }
  ~Systems() {
    for (PS* ps : all) ps->Release();
  }
  // One frame; the vertices written and the particles alive.
  void frame(uint64_t* vertices, uint64_t* live) {
    for (PS* ps : all) {
      ps->apiUpdate(kFrame);
      ps->apiRenderEffect();
      for (uint32_t i = 0; i < ps->subEmitterCount(); ++i)
        *vertices += ps->state().subEmitterStates[i].shadingGroup.vertexCount;
    }
    *live += *vertices / 4;
  }
  std::vector<PS*> all;
};

void BM_ParticleFrames(benchmark::State& state) {
  Systems s(static_cast<int>(state.range(0)));
  uint64_t vertices = 0, live = 0;
  for (auto _ : state) s.frame(&vertices, &live);
  state.counters["vertices_per_frame"] =
      benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ParticleFrames)->Arg(200)->Unit(benchmark::kMillisecond);

int PrintRatios(bool quick) {
  const int runs = quick || benchutil::SmokeRun() ? 1 : 3;
  const int frames = benchutil::SmokeRun() ? 10 : kFrames;
  for (int n : {50, 200, 500}) {
    std::vector<uint64_t> perFrame;
    uint64_t live = 0;
    double seconds = 1e30;
    for (int r = 0; r < runs; ++r) {
      Systems s(n);
      perFrame.assign(frames, 0);
      live = 0;
      seconds = std::min(seconds, benchutil::BestSeconds(1, [&] {
                           for (int f = 0; f < frames; ++f) s.frame(&perFrame[f], &live);
                         }));
    }
    // The floor: the same vertex counts copied from a prepared array.
    uint64_t most = 1;
    for (uint64_t v : perFrame) most = std::max(most, v);
    std::vector<enParticleVertex> from(most), to(most);
    for (size_t i = 0; i < from.size(); ++i) from[i].position[0] = static_cast<float>(i);
    const double floor = benchutil::BestSeconds(runs * 3, [&] {
      for (int f = 0; f < frames; ++f) {
        std::memcpy(to.data(), from.data(), perFrame[f] * sizeof(enParticleVertex));
        benchmark::ClobberMemory();
      }
    });
    std::printf("ratio-particles %d %.2f\n", n, floor > 0 ? seconds / floor : 0.0);
    std::printf("particles-ns-per-live %d %.1f\n", n,
                live ? seconds * 1e9 / static_cast<double>(live) : 0.0);
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintRatios);
}
