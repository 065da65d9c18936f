// A frame of the planet's scene on the recording device: a generated map of
// 32, 64, 128 and 256 hexes a side with its land patches, water surfaces and
// forest in the world tree, 200 moving nodes running commands, and the first
// camera over the centre; the world updated and drawn, the lists rendered.
// Prints
//   scene-frame <size> <microseconds per frame>
//   ratio-scene-scale X   (frame at 128 / frame at 32)
//   ratio-scene-cull X    (frame at 128 / the same with culling and the
//                          update cadence switched off)
//   scene-allocations <size> <allocations per steady frame>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bench_util.h"
#include "engine/base/hooks.h"
#include "engine/base/timer.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/render/renderer.h"
#include "lib/mapgen.h"
#include "lib/mapscenewriter.h"
#include "rules/data/stream.h"
#include "scene/camera/camera.h"
#include "scene/map/hmap.h"
#include "scene/map/map.h"
#include "scene/node/boundingbox.h"
#include "scene/water/water.h"
#include "scene/world/mapscene.h"
#include "scene/world/world.h"
#include "testsupport/enginedevice.h"
#include "testsupport/imagereader.h"
#include "testsupport/recordingdevice.h"

namespace {

// Builds a generated planet for a given map size and measures steady frames of it. A Planet's
// constructor sets up device, renderer, map, scene, world tree and camera; frame() then steps the
// clock, updates the camera, draws the world, renders the lists and drops the recorded calls.
// FrameTime warms up a fresh Planet, counts allocations over one batch of frames and times further
// batches, and PrintFigures turns the results into ratios. The replaced operator new feeds this
// one counter, so the difference of two readings is the number of allocations between them, from
// whatever thread.
std::atomic<long> gAllocations{0};

}  // namespace

// Every allocation is counted; g++ takes the malloc/free pairing of a
// replaced operator new for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++gAllocations;
  // malloc(0) may return null, which would pass for a failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the operator new above must go back through free. Frees are not counted: the figure
// is allocations made, not memory held.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace Windows;

constexpr int kMovers = 200;
constexpr float kFrameStep = 1.0f / 30.0f;
// The camera: the game's default height and a steep look over the centre.
constexpr float kCameraHeight = 450.0f;
// In radians, about 55 degrees; a positive pitch turns the view downwards.
constexpr float kCameraPitch = 0.96f;

// A node running a command: circles about its start, staying in the world.
class Mover : public enDummyEffect {
 public:
  // place() recalculates the merged box, so the corners must be set before it.
  Mover(float x, float z, float phase) : mX(x), mZ(z), mPhase(phase) {
    BoundingBox->setCorners(D3DXVECTOR3(-8, 0, -8), D3DXVECTOR3(8, 16, 8));
    ActivityType = 1;
    ActiveCommandsCount = 1;
    place();
  }
  // The phase grows by dt radians, so a step of 1/30 s moves the node about 1.3 units along its
  // circle of radius 40. The tree is asked to relocate it only after the new position and box are
  // set.
  uint32_t apiUpdate(float dt) override {
    mPhase += dt;
    place();
    relocateInWorldTreeIfNeeded();
    return 0;
  }

 private:
  void place() {
    // Computed from the fixed centre and not from the last position, so rounding errors don't pile
    // up over many frames.
    setLocalPosition(mX + 40.0f * std::cos(mPhase), 5.0f, mZ + 40.0f * std::sin(mPhase));
    recalculateMergedBBox();
  }
  float mX, mZ, mPhase;
};

struct Planet {
  explicit Planet(int size) {
    testsupport::startEngineDevice(device, &d3d);
    // Static because only its address is handed over: it has to outlive the constructor.
    static const enTextureReader kRecording{testsupport::readImage, testsupport::readCubeImage};
    setTextureReader(&kRecording);
    enTexture::setTextureOptions(32, 1);
    enTexture::InitializeUsageSpecifiers();
    renderer.setDevice(&device);
    setEngineRenderer(&renderer);

    Tools::MapGenParams params;
    params.width = params.height = size;
    // A fixed seed gives the same map in every run, so figures can be compared.
    params.seed = 7;
    Tools::MapDesc desc;
    std::string error;
    Tools::Bytes section;
    if (!Tools::GenerateMap(params, &desc, &error) ||
        !Tools::BuildPhysicPart(desc, &section, &error)) {
      std::fprintf(stderr, "map %d: %s\n", size, error.c_str());
      std::exit(1);
    }
    XMemoryStream s;
    s.Write(section.data(), static_cast<int>(section.size()));
    // Back to the start, or the load would begin behind the bytes just written.
    s.Seek(0, XSEEK_BEGIN);
    if (!map.LoadFrom(&s, s.Size())) {
      std::fprintf(stderr, "map %d does not load\n", size);
      std::exit(1);
    }
    scene = std::make_unique<enMapScene>(&map, camera.get(), &world);
    setSceneHooks(scene.get());
    // The hooks need the scene, which exists only now; the optional lets them be installed late
    // and stay until the Planet goes.
    engineHooks.emplace(EngineHooks{
        .renderer = Quarn::hookTo<enRendererHooks>(&hooks),
        .landLighting = Quarn::hookTo<enLandLightingSource>(scene.get()),
        .segmentTriangleTest = intersect_RayTriangle,
    });
    world.initializeTree(scene.get());

    D3DXMATRIX pose;
    D3DXMatrixRotationYawPitchRoll(&pose, 0, kCameraPitch, 0);
    // The translation sits in the fourth row. The map runs from 0 to extentX in x but from 0 down
    // to -extentZ in z, hence the negative half.
    pose._41 = map.extentX() * 0.5f;
    pose._42 = kCameraHeight;
    pose._43 = -map.extentZ() * 0.5f;
    camera->setLocalTransform(&pose);

    float pw = 0, pd = 0;
    scene->landPatchSize(&pw, &pd);
    for (int y = 0; y < map.patchRows(); ++y)
      for (int x = 0; x < map.patchColumns(); ++x) {
        auto* w = new enWaterSurface(&map);
        w->Initialize(map.mSeaLevel, pw, pd, x, y, map.mWaterTexture);
        world.feedWater(w);
        // Gives up the creator's reference; from here on the surface lives by the world's.
        w->Release();
      }
    for (const enEffectPersistentInstance& tree : map.mVegetation) {
      auto* plant = new enDummyEffect;
      plant->setType(EN_EFFECT_TYPE{static_cast<int32_t>(tree.type)});
      plant->BoundingBox->setCorners(D3DXVECTOR3(-6, 0, -6), D3DXVECTOR3(6, 24, 6));
      plant->setLocalPosition(&tree.position);
      plant->recalculateMergedBBox();
      // A plant that the tree refuses goes to the outer objects, so it still belongs to the world.
      if (!world.feedTree(plant)) world.addOuterObject(plant);
      plant->Release();
    }
    for (int i = 0; i < kMovers; ++i) {
      // 37 and 61 share no factor with 100, so the first 100 movers get different centres; mover 3
      // has 0.11 and 0.83. From 100 on the centres repeat and only the phase differs. The scaling
      // below keeps centres at least 5% of the extent away from each edge.
      const float fx = static_cast<float>((i * 37) % 100) / 100.0f;
      const float fz = static_cast<float>((i * 61) % 100) / 100.0f;
      auto* m = new Mover(map.extentX() * (0.05f + 0.9f * fx), -map.extentZ() * (0.05f + 0.9f * fz),
                          static_cast<float>(i));
      world.feedTree(m);
      m->Release();
    }
    // The timer is static, so each Planet resets it; otherwise it would go on from the clock of
    // the one before.
    enTimer::m_lastFrameTime = 1.0f;
    enTimer::m_lastFrameDelta = kFrameStep;
    enTimer::TimeScale = 1.0f;
  }
  ~Planet() {
    // Runs before any member is destroyed, so the world is emptied while device, renderer and
    // hooks are still in place. The global pointers are cleared afterwards because they point into
    // this object.
    world.CleanUp();
    setSceneHooks(nullptr);
    setEngineRenderer(nullptr);
    setTextureReader(nullptr);
    setEngineDevice(nullptr);
  }

  // One frame; the clock steps by clockStep (0.1 s runs every timed pass).
  void frame(float clockStep) {
    enTimer::m_lastFrameTime += clockStep;
    camera->apiUpdate(kFrameStep);
    world.Draw(1);
    renderer.apiDrawScene(0);
    // Kept calls would pile up from frame to frame and distort both time and allocations.
    recorder.clearCalls();
  }

  struct Hooks : enRendererHooks {
    bool hasMap() override { return true; }
  };
  // Members are destroyed in reverse order, so the scene goes before the map, camera and world it
  // was given pointers to, and the recorder goes last.
  testsupport::RecordingDevice recorder;
  testsupport::RecordingDirect3D d3d{&recorder};
  enDevice device;
  Hooks hooks;
  std::optional<ScopedEngineHooks> engineHooks;
  enRenderer renderer;
  enMap map;
  // false takes over the reference the new camera starts with instead of adding a second one.
  boost::intrusive_ptr<enCamera> camera{new enCamera, false};
  enWorld world;
  std::unique_ptr<enMapScene> scene;
};

void BM_SceneFrame(benchmark::State& state) {
  Planet p(static_cast<int>(state.range(0)));
  // Untimed frames first, so that first-use work stays out of the figure.
  for (int i = 0; i < 10; ++i) p.frame(kFrameStep);
  for (auto _ : state) p.frame(kFrameStep);
}
BENCHMARK(BM_SceneFrame)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

struct Timing {
  double micros = 0;
  double allocations = 0;
};

Timing FrameTime(int size, int runs, bool everything) {
  // One Planet at a time: the constructor sets global pointers that a second one would overwrite.
  Planet p(size);
  p.scene->mCulling = !everything;
  const float clock = everything ? 0.1f : kFrameStep;
  for (int i = 0; i < 30; ++i) p.frame(clock);
  const int frames = 30;
  Timing t;
  // Counted in a batch of its own, so whatever the timing helper allocates is left out.
  const long before = gAllocations.load();
  for (int i = 0; i < frames; ++i) p.frame(clock);
  t.allocations = static_cast<double>(gAllocations.load() - before) / frames;
  // Best batch in seconds, turned into microseconds per frame: a batch of 0.003 s over 30 frames
  // gives 100.
  t.micros = benchutil::BestSeconds(runs,
                                    [&] {
                                      for (int i = 0; i < frames; ++i) p.frame(clock);
                                    }) *
             1e6 / frames;
  return t;
}

int PrintFigures(bool quick) {
  const int runs = quick ? 1 : 5;
  double at32 = 0, at128 = 0;
  for (int size : {32, 64, 128, 256}) {
    // A quick run leaves out only 256; 32 and 128 are still measured, as both ratios need them.
    if (quick && size == 256) continue;
    const Timing t = FrameTime(size, runs, false);
    std::printf("scene-frame %d %.1f\n", size, t.micros);
    std::printf("scene-allocations %d %.1f\n", size, t.allocations);
    if (size == 32) at32 = t.micros;
    if (size == 128) at128 = t.micros;
  }
  const Timing all = FrameTime(128, runs, true);
  std::printf("scene-frame-everything 128 %.1f\n", all.micros);
  // From 32 to 128 the hexes grow 16-fold, so a ratio far below 16 means that the frame's cost
  // does not follow the map's area.
  std::printf("ratio-scene-scale %.3f\n", at128 / at32);
  std::printf("ratio-scene-cull %.3f\n", at128 / all.micros);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintFigures);
}
