// A frame of 5,000 shading groups over 6 material presets and 20 textures,
// drawn through the device wrapper's state mirror onto the recording device,
// against a pass-through that sends every call a group needs. Prints
//   ratio-mirror-calls R
// where R is the device calls with the mirror divided by those without.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench_util.h"
#include "engine/device/buffers.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/device/vertexshader.h"
#include "testsupport/enginedevice.h"
#include "testsupport/recordingdevice.h"

namespace {

using namespace Windows;

constexpr int kGroups = 5000;
constexpr EN_MATERIAL_TYPE kPresets[6] = {2, 7, 11, 17, 20, 31};
constexpr int kTextures = 20;

using testsupport::PlainTexture;

struct World {
  World() {
    testsupport::startEngineDevice(device, &d3d);
    for (int i = 0; i < kTextures; ++i) {
      textures.push_back(std::make_unique<PlainTexture>());
      textures.back()->mTexture =
          reinterpret_cast<IDirect3DBaseTexture8*>(intptr_t{0x100} * (i + 1));
    }
    for (int i = 0; i < 50; ++i) buffers.emplace_back(CreateResourceVB(4, 64));
    std::mt19937 random(7);
    groups.resize(kGroups);
    for (enShadingGroup& g : groups) {
      g.materialType = kPresets[random() % 6];
      g.textures[0] = textures[random() % kTextures].get();
      g.vertexShaderType = random() % 2 ? 4 : 6;
      g.vertexBuffer = buffers[random() % buffers.size()];
      g.primitiveCount = 12;
    }
    // The renderer draws opaque groups sorted by texture.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.textures[0] < b.textures[0]; });
  }
  ~World() {
    for (auto& t : textures) t->mTexture = nullptr;
    for (auto* b : buffers) b->Release();
    setEngineDevice(nullptr);
  }

  void drawMirrored() {
    for (enShadingGroup& g : groups) {
      device.apiSetShader(&g);
      device.apiDrawShadingGroup(&g);
    }
  }

  // Every call a group needs, sent without looking at what is in force.
  void drawPassThrough() {
    for (enShadingGroup& g : groups) {
      passThrough.SetTexture(0, g.textures[0]->apiGetTexture());
      enVertexShader* vs = device.vertexShader(g.vertexShaderType);
      passThrough.SetVertexShader(vs->mHandle);
      for (const auto& c : vs->mConstants)
        if (c.reg >= 0) passThrough.SetVertexShaderConstant(c.reg, c.value, 1);
      passThrough.SetPixelShader(0);
      const enMaterialPreset& p = device.preset(g.materialType);
      for (DWORD s : enDevice::ValidRenderStates) passThrough.SetRenderState(s, p.renderStates[s]);
      for (DWORD stage = 0; stage < p.stages; ++stage)
        for (DWORD s : enDevice::ValidTextureStageStates)
          passThrough.SetTextureStageState(stage, s, p.stageStates[stage][s]);
      passThrough.SetTextureStageState(p.stages, 1, D3DTOP_DISABLE);
      // The group's own constants: the same calls the mirror path makes.
      const int before = recorder.count("SetVertexShaderConstant");
      vs->apiSetVertexShaderVariables(&g);
      for (int i = recorder.count("SetVertexShaderConstant") - before; i > 0; --i)
        passThrough.SetVertexShaderConstant(0, vs->mConstants[0].value, 1);
      passThrough.SetStreamSource(0, g.vertexBuffer->mBuffer, g.vertexBuffer->stride());
      passThrough.DrawPrimitive(D3DPT_TRIANGLELIST, 0, g.primitiveCount);
    }
  }

  testsupport::RecordingDevice recorder;
  testsupport::RecordingDirect3D d3d{&recorder};
  testsupport::RecordingDevice passThrough;
  enDevice device;
  std::vector<std::unique_ptr<PlainTexture>> textures;
  std::vector<enVertexBuffer*> buffers;
  std::vector<enShadingGroup> groups;
};

World& GetWorld() {
  static World w;
  return w;
}

void BM_MirroredFrame(benchmark::State& state) {
  World& w = GetWorld();
  for (auto _ : state) {
    w.drawMirrored();
    w.recorder.clearCalls();
  }
  state.SetItemsProcessed(state.iterations() * kGroups);
}
BENCHMARK(BM_MirroredFrame);

int PrintRatio(bool) {
  World& w = GetWorld();
  w.drawMirrored();  // the first frame after start-up settles the mirror
  w.recorder.clearCalls();
  w.drawMirrored();
  const int mirrored = w.recorder.stateAndDrawCalls();
  w.recorder.clearCalls();
  w.passThrough.clearCalls();
  w.drawPassThrough();
  const int passed = w.passThrough.stateAndDrawCalls();
  std::printf("ratio-mirror-calls %.3f\n", static_cast<double>(mirrored) / passed);
  std::printf("mirror-calls %d of %d\n", mirrored, passed);
  std::fflush(stdout);
  return passed > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}
