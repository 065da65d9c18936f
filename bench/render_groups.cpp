// Frames of 500 and 5,000 shading groups spread over the ten render lists:
// queued, sorted and drawn by the renderer onto the recording device. Prints
//   ratio-render-groups R
// where R is the time per group at 5,000 divided by that at 500.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench_util.h"
#include "engine/base/hooks.h"
#include "engine/device/buffers.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/render/renderer.h"
#include "testsupport/enginedevice.h"
#include "testsupport/recordingdevice.h"

namespace {

using namespace Windows;

// One preset of each list.
constexpr EN_MATERIAL_TYPE kPresetOfList[10] = {25, 9, 1, 10, 29, 23, 17, 7, 3, 28};
constexpr int kTextures = 20;

using testsupport::PlainTexture;

// The 3D view has a map, so the water lists draw too.
struct MapHooks : enRendererHooks {
  bool hasMap() override { return true; }
};

// The device, renderer, textures and buffers that both sizes share. Groups point into it without
// owning anything, so it must outlive them.
struct Scene {
  Scene() {
    testsupport::startEngineDevice(device, &d3d);
    renderer.setDevice(&device);
    for (int i = 0; i < kTextures; ++i) {
      textures.push_back(std::make_unique<PlainTexture>());
      // Made-up, distinct, non-null addresses from 0x100 to 0x1400, so textures can be told apart
      // without a real one behind them. The destructor sets them back to null before the wrappers
      // go.
      textures.back()->mTexture =
          reinterpret_cast<IDirect3DBaseTexture8*>(intptr_t{0x100} * (i + 1));
    }
    for (int i = 0; i < 50; ++i) buffers.emplace_back(CreateResourceVB(4, 64));
  }
  ~Scene() {
    for (auto& t : textures) t->mTexture = nullptr;
    for (auto* b : buffers) b->Release();
    setEngineDevice(nullptr);
  }

  // The seed is fixed and each group draws five numbers, so the first 500 of 5,000 groups equal
  // the set of 500. Taking i % 10 gives each list exactly a tenth: 50 or 500 groups.
  std::vector<enShadingGroup> makeGroups(int count) {
    std::mt19937 random(11);
    std::vector<enShadingGroup> groups(count);
    for (int i = 0; i < count; ++i) {
      enShadingGroup& g = groups[i];
      g.materialType = kPresetOfList[i % 10];
      g.textures[0] = textures[random() % kTextures].get();
      g.vertexShaderType = random() % 2 ? 4 : 6;
      g.vertexBuffer = buffers[random() % buffers.size()];
      g.primitiveCount = 12;
      g.worldMatrix._41 = static_cast<float>(random() % 1000);
      g.worldMatrix._43 = static_cast<float>(random() % 1000);
    }
    return groups;
  }

  void frame(std::vector<enShadingGroup>& groups) {
    for (enShadingGroup& g : groups) renderer.apiAddShadingGroup(&g, 1, 0);
    renderer.apiDrawScene(0);
    // Dropped after each frame, or the record of device calls would grow with the number of
    // frames.
    recorder.clearCalls();
  }

  testsupport::RecordingDevice recorder;
  testsupport::RecordingDirect3D d3d{&recorder};
  enDevice device;
  MapHooks hooks;
  // Declared after hooks, whose address it takes, and before the renderer, so it is in place when
  // the renderer is constructed and goes after it.
  ScopedEngineHooks engineHooks{{.renderer = Quarn::hookTo<enRendererHooks>(&hooks)}};
  enRenderer renderer;
  std::vector<std::unique_ptr<PlainTexture>> textures;
  std::vector<enVertexBuffer*> buffers;
};

Scene& GetScene() {
  static Scene s;
  return s;
}

void BM_RenderGroups(benchmark::State& state) {
  Scene& s = GetScene();
  std::vector<enShadingGroup> groups = s.makeGroups(static_cast<int>(state.range(0)));
  s.frame(groups);  // the lists reach their size
  for (auto _ : state) s.frame(groups);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RenderGroups)->Arg(500)->Arg(5000);

// The first frame is not timed, so growth of the lists stays out of the figure. count may be at
// most 50,000, as frames would otherwise be 0.
double SecondsPerGroup(int count, int runs) {
  Scene& s = GetScene();
  std::vector<enShadingGroup> groups = s.makeGroups(count);
  s.frame(groups);
  // Both sizes draw 50,000 groups in a run: 100 frames of 500 or 10 of 5,000.
  const int frames = 50000 / count;
  return benchutil::BestSeconds(runs,
                                [&] {
                                  for (int i = 0; i < frames; ++i) s.frame(groups);
                                }) /
         (static_cast<double>(frames) * count);
}

int PrintRatio(bool quick) {
  const int runs = quick ? 3 : 9;
  const double small = SecondsPerGroup(500, runs);
  const double large = SecondsPerGroup(5000, runs);
  // A ratio of 1 means the time grows in step with the number of groups; above 1, each group costs
  // more in the larger frame.
  std::printf("ratio-render-groups %.3f\n", large / small);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}
