// Picking in the 3D view: 300 demo unit models on a generated 64 x 64 map; a
// click finds the nearest model its ray meets through the world tree, against
// the same click tested on every model's triangles without the tree. Also the
// border lines of 254 countries on a 128 x 128 map, smoothed through the
// shared offset cache. Prints
//   pick-agreement and pick-hits (clicks on which both agree, and that hit)
//   pick-tree <microseconds per click>
//   pick-brute <microseconds per click>
//   ratio-pick X          (tree / brute force)
//   border-smoothing-254 <milliseconds for all borders>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "engine/base/timer.h"
#include "engine/device/texture.h"
#include "engine/mesh/mesh.h"
#include "lib/mapgen.h"
#include "lib/mapscenewriter.h"
#include "lib/mapwriter.h"
#include "lib/meshwriter.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/data/stream.h"
#include "scene/camera/camera.h"
#include "scene/map/map.h"
#include "scene/node/boundingbox.h"
#include "scene/units/meshinstance.h"
#include "scene/world/mapscene.h"
#include "scene/world/world.h"
#include "testsupport/enginedevice.h"
#include "testsupport/imagereader.h"
#include "testsupport/recordingdevice.h"

namespace {

using namespace Windows;

constexpr int kModels = 300;
constexpr int kClicks = 200;
constexpr int kModelType = 81;
const char* const kDemoModels[] = {"tank.txt", "boat.txt", "aircraft.txt"};

// Exits with status 1 and never returns, so the code after each check can count on the check
// having passed.
[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "pick: %s\n", why.c_str());
  std::exit(1);
}

// Turns a text model description into a binary chunk and loads the mesh from that memory. The
// caller owns the reference that new made and must give it up with Release, as ~Battlefield does.
enRigidSkinnedMesh* demoMesh(const char* file) {
  std::ifstream in(std::string(TESSARCH_DEMO_DIR) + "/models/" + file);
  std::stringstream text;
  text << in.rdbuf();
  Tools::MeshDescription d;
  std::string error, chunk;
  if (!Tools::ParseMeshDescription(text.str(), &d, &error) || !Tools::MeshChunk(d, &chunk, &error))
    fail(std::string(file) + ": " + error);
  auto* mesh = new enRigidSkinnedMesh;
  unsigned char* cursor = reinterpret_cast<unsigned char*>(chunk.data());
  if (mesh->CreateFromMemory(&cursor, chunk.size()) != S_OK)
    fail(std::string(file) + " does not load");
  return mesh;
}

// A click as a segment in world space: from is the eye and to lies a little past the target.
// treePick takes the difference of the two as its direction, while brutePick hands over both ends.
struct Click {
  D3DXVECTOR3 from, to;
};

struct Battlefield {
  Battlefield() {
    testsupport::startEngineDevice(device, &d3d);
    // Static because the engine is given only its address, which must stay valid until the
    // destructor sets the reader back to null.
    static const enTextureReader kRecording{testsupport::readImage, testsupport::readCubeImage};
    setTextureReader(&kRecording);
    enTexture::setTextureOptions(32, 1);
    enTexture::InitializeUsageSpecifiers();

    Tools::MapGenParams params;
    params.width = params.height = 64;
    params.seed = 11;
    Tools::MapDesc desc;
    std::string error;
    Tools::Bytes section;
    if (!Tools::GenerateMap(params, &desc, &error) ||
        !Tools::BuildPhysicPart(desc, &section, &error))
      fail(error);
    XMemoryStream s;
    s.Write(section.data(), static_cast<int>(section.size()));
    // The write moved the stream's position, so it is rewound for the load to start at the
    // section's first byte.
    s.Seek(0, XSEEK_BEGIN);
    if (!map.LoadFrom(&s, s.Size())) fail("the map does not load");
    scene = std::make_unique<enMapScene>(&map, camera.get(), &world);
    setSceneHooks(scene.get());
    world.initializeTree(scene.get());

    for (const char* file : kDemoModels) meshes.push_back(demoMesh(file));
    // A fixed seed and a small linear congruential generator give the same models and clicks on
    // every run. The low 8 bits of the state are dropped and the next 16 kept, so next() /
    // 65536.0f lies from 0 up to but not including 1.
    uint32_t state = 12345;
    auto next = [&state] {
      state = state * 1103515245u + 12345u;
      return (state >> 8) & 0xFFFF;
    };
    for (int i = 0; i < kModels; ++i) {
      // Keeps models off the map's edges, between 5 and 95 percent of each extent: next() = 32768
      // gives 0.05 + 0.45 = 0.5, the middle. The map runs towards negative z, hence the minus sign
      // below.
      const float x = map.extentX() * (0.05f + 0.9f * next() / 65536.0f);
      const float z = -map.extentZ() * (0.05f + 0.9f * next() / 65536.0f);
      D3DXVECTOR3 at(x, map.getLandLevel(x, z), z);
      auto* model =
          new enMeshInstance(meshes[i % meshes.size()], &at, 1000 + i, EN_EFFECT_TYPE{kModelType});
      model->apiUpdate(0.0001f);
      // The model is updated and its merged box computed before it is fed to the tree, so that the
      // tree does not sort it in by a box from before it was placed.
      model->recalculateMergedBBox();
      if (!world.feedTree(model)) fail("a model is outside the tree");
      models.push_back(model);
    }
    // Clicks from a camera over the map: half aimed at models, half at land.
    for (int i = 0; i < kClicks; ++i) {
      D3DXVECTOR3 target;
      if (i % 2 == 0) {
        // 7 shares no factor with 300, so the 100 even values of i pick 100 different models: i =
        // 2 takes model 14, i = 44 takes 308 % 300 = 8.
        models[(i * 7) % kModels]->getWorldPosition(&target);
        target.y += 3.0f;
      } else {
        target.x = map.extentX() * next() / 65536.0f;
        target.z = -map.extentZ() * next() / 65536.0f;
        target.y = map.getLandLevel(target.x, target.z);
      }
      const D3DXVECTOR3 eye(target.x - 150.0f, target.y + 450.0f, target.z + 300.0f);
      // The segment runs a fifth of its length past the target. The eye stands off by (-150, 450,
      // 300), so the end lies at (30, -90, -60) from the target, and a model or land at the target
      // is crossed rather than just touched.
      const D3DXVECTOR3 beyond = target + (target - eye) * 0.2f;
      clicks.push_back({eye, beyond});
    }
  }
  // The world lets go of its tree first, while the models fed to it still exist; then the models
  // go, and after them the meshes they were made from. The scene hooks are reset before the scene
  // member itself is destroyed.
  ~Battlefield() {
    world.CleanUp();
    for (enMeshInstance* m : models) m->Release();
    for (enRigidSkinnedMesh* m : meshes) m->Release();
    setSceneHooks(nullptr);
    setTextureReader(nullptr);
    setEngineDevice(nullptr);
  }

  // The direction keeps the full length of the click and is not normalised. hit starts as null,
  // which is what a miss returns.
  enTransform* treePick(const Click& c) {
    enTransform* hit = nullptr;
    const D3DXVECTOR3 direction = c.to - c.from;
    world.findNearestIntersectedTransform(&hit, &c.from, &direction, ENCLASS_MESHINSTANCE);
    return hit;
  }
  // Tests every model's triangles and, among those hit, keeps the one whose world position is
  // nearest to the eye; the hit point itself does not count. Squared distances give the same order
  // without a root, and on a tie the earlier model stays.
  enTransform* brutePick(const Click& c) {
    enTransform* best = nullptr;
    float bestDistance = 1.0e30f;
    for (enMeshInstance* m : models) {
      D3DXVECTOR3 hit;
      if (!m->BoundingBox->getPolygonIntersectionPointWorld(&hit, &c.from, &c.to)) continue;
      D3DXVECTOR3 p;
      m->getWorldPosition(&p);
      const D3DXVECTOR3 d = p - c.from;
      const float distance = D3DXVec3LengthSq(&d);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = m;
      }
    }
    return best;
  }

  testsupport::RecordingDevice recorder;
  testsupport::RecordingDirect3D d3d{&recorder};
  enDevice device;
  enMap map;
  // The false makes the pointer take over the new camera's reference without adding another. The
  // scene is declared after the map, camera and world it is built on, so it is destroyed before
  // them.
  boost::intrusive_ptr<enCamera> camera{new enCamera, false};
  enWorld world;
  std::unique_ptr<enMapScene> scene;
  std::vector<enRigidSkinnedMesh*> meshes;
  std::vector<enMeshInstance*> models;
  std::vector<Click> clicks;
};

// Built on the first call and shared by both benchmarks and the printed figures. It is never
// deleted, so no teardown runs at exit.
Battlefield& field() {
  static Battlefield* f = new Battlefield;
  return *f;
}

void BM_TreePick(benchmark::State& state) {
  Battlefield& f = field();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f.treePick(f.clicks[i++ % f.clicks.size()]));
}
BENCHMARK(BM_TreePick)->Unit(benchmark::kMicrosecond);

void BM_BrutePick(benchmark::State& state) {
  Battlefield& f = field();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f.brutePick(f.clicks[i++ % f.clicks.size()]));
}
BENCHMARK(BM_BrutePick)->Unit(benchmark::kMicrosecond);

// 128 x 128 hexes of land cut into 254 countries of 8 x 8 cells (the last
// two blocks joined), flat land; every border built after a fresh load.
double BorderSmoothingMillis(int runs) {
  Tools::MapDesc d;
  d.width = d.height = 128;
  d.terrain.assign(128 * 128, 2);
  d.country.assign(128 * 128, 0);
  // Hex (20, 9) gets 1 + 2 + 16 = 19. The formula reaches 256 in the last corner, and min holds it
  // at 254.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) d.Country(x, y) = std::min(254, 1 + x / 8 + 16 * (y / 8));
  for (uint32_t id = 1; id <= 254; ++id) {
    // The way back from a country to its block: id 19 gives bx = 16, by = 8, so its capital (18,
    // 10) lies inside its own land.
    const int bx = static_cast<int>((id - 1) % 16) * 8, by = static_cast<int>((id - 1) / 16) * 8;
    std::string name = "C";
    name += std::to_string(id);
    d.countries.push_back({id, name, 0, {XPOS(bx + 2, by + 2)}, 0});
  }
  Tools::Bytes bytes;
  std::string error;
  if (!Tools::BuildLogicPart(d, &bytes, &error)) fail(error);
  XMemoryStream s;
  s.Write(bytes.data(), static_cast<int>(bytes.size()));
  s.Seek(0, XSEEK_BEGIN);
  XLogicMap logic;
  XCountryList countries;
  // Both read from the same stream, the countries from where the map's load stopped, so the order
  // of the two calls matters.
  if (!logic.Load(&s) || countries.Restore(&s) != 1) fail("the country map does not load");
  countries.Init(logic, [&logic](int x, int y) { return logic.GetCountry(x, y); });
  enMap land;
  land.mColumnSpacing = 24.0f;
  land.mRowSpacing = 14.0f;
  size_t points = 0;
  const double seconds = benchutil::BestSeconds(runs, [&] {
    // Emptied in every run, or later runs would find the offsets of the first and the best time
    // would leave out making them. Within a run the countries still share them.
    clearBorderOffsets();
    points = 0;
    for (unsigned id = 1; id <= 254; ++id) {
      std::list<enMapLine> lines;
      land.GetCountriesBorderPoints(lines, countries.Get(id), &logic);
      for (const enMapLine& l : lines) points += l.size();
    }
  });
  std::printf("border-points-254 %zu\n", points);
  clearBorderOffsets();
  return seconds * 1e3;
}

// Compares the two ways in an untimed pass, then times each over the whole set of clicks. It
// returns 0 whatever the figures, so a disagreement shows only in the printed count.
int PrintFigures(bool quick) {
  const int runs = quick ? 1 : 5;
  Battlefield& f = field();
  size_t agree = 0, hits = 0;
  for (const Click& c : f.clicks) {
    enTransform* picked = f.treePick(c);
    // Two misses are both null and count as agreement, which is why the hits are counted apart.
    agree += picked == f.brutePick(c);
    hits += picked != nullptr;
  }
  const double tree = benchutil::BestSeconds(runs, [&] {
    for (const Click& c : f.clicks) benchmark::DoNotOptimize(f.treePick(c));
  });
  const double brute = benchutil::BestSeconds(runs, [&] {
    for (const Click& c : f.clicks) benchmark::DoNotOptimize(f.brutePick(c));
  });
  std::printf("pick-agreement %zu/%zu\n", agree, f.clicks.size());
  std::printf("pick-hits %zu\n", hits);
  std::printf("pick-tree %.2f\n", tree * 1e6 / f.clicks.size());
  std::printf("pick-brute %.2f\n", brute * 1e6 / f.clicks.size());
  std::printf("ratio-pick %.3f\n", tree / brute);
  std::printf("border-smoothing-254 %.1f\n", BorderSmoothingMillis(runs));
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintFigures);
}
