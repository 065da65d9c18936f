// The hit a unit's fire shows is the hit the rules give: every unit type of
// the rules table, over the demo model its type names, fires each of its
// fire orders at a tank, and the tank's life drops by the order's value once
// the scene is idle, however the scripts split it over the shots and
// however many fire spots the model carries; a city's and a carrier's
// bombing likewise, through the plane parked at the strip it names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/table/effecttable.h"
#include "engine/mesh/mesh.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/resourcemanager.h"
#include "lib/effectassets.h"
#include "logcapture.h"
#include "rules/board/unittype.h"
#include "settings_env.h"
#include "soak_scene.h"

namespace {

using namespace Windows;
using namespace soak;

constexpr int kTank = 84;
constexpr int kSetUp = 11;
constexpr int kBuyPlane = 372;
constexpr int kHitPoints = 5;
constexpr float kHit = 0.2f;  // one of five hit points
constexpr float kStep = 1.0f / 30;
constexpr float kLongestFire = 60;

class ShownHits : public SoakTest {
 protected:
  void SetUp() override {
    SoakTest::SetUp();
    // One mesh per description file, under every file name it stands for;
    // the files are written too, for the models the scripts make by name
    // (a base's planes).
    mData = std::filesystem::temp_directory_path() /
            ("tessarch_shownhits_" + std::to_string(::getpid()));
    std::filesystem::create_directories(mData);
    std::string error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TESSARCH_DEMO_DIR) / "models")) {
      if (entry.path().extension() != ".txt") continue;
      Tools::MeshDescription d;
      ASSERT_TRUE(Tools::ReadMeshDescription(entry.path().string(), &d, &error)) << error;
      if (d.kind != Tools::MeshKind::kSkinned) continue;
      enRigidSkinnedMesh* m = scenetest::makeMesh(d);
      meshes.push_back(m);
      std::string chunk;
      ASSERT_TRUE(Tools::MeshChunk(d, &chunk, &error)) << error;
      for (const std::string& name : d.names) {
        byName[name] = m;
        testenv::writeFile(mData / name, chunk);
        testenv::writeFile(mData / (name + ".ini"),
                           Tools::MeshDescriptor(d, Tools::IsAlienMeshName(name)));
      }
    }
    // The effects' own meshes (a plane's bombs) as the demo build writes them.
    enEffectDescriptionTable table;
    table.InitializeEffectsDescriptions();
    std::vector<std::string> written, needs;
    for (const std::string& name : Tools::EffectDescriptionResources(table)) {
      const std::string ext = name.substr(name.find_last_of('.') + 1);
      if ((ext != "smd" && ext != "fmd") || std::filesystem::exists(mData / name)) continue;
      ASSERT_TRUE(Tools::WriteEffectPlaceholder(mData.string(), name, &written, &needs, &error))
          << error;
    }
    mFiles = std::make_unique<enFileSystemManager>((mData.string() + "\\*.dat").c_str());
    mCache = std::make_unique<enResourceManager>(mFiles.get());
    registerMeshLoaders();
    setEngineResources(mCache.get());
    world.camera = camera.get();
    camera->setLocalPosition(60, 200, -300);
  }
  void TearDown() override {
    world.clear();
    world.camera = nullptr;
    camera.reset();
    for (enRigidSkinnedMesh* m : meshes) m->Release();
    setEngineResources(nullptr);
    for (int kind : {EN_FILE_STATICMESH, EN_FILE_FRAMEMESH, EN_FILE_RIGIDMESH})
      setResourceKindLoader(kind, nullptr);
    mCache.reset();
    mFiles.reset();
    std::filesystem::remove_all(mData);
    SoakTest::TearDown();
  }

  enRigidSkinnedMesh* demoMesh(int type) {
    const auto it = byName.find(description(type).resourceName);
    return it == byName.end() ? nullptr : it->second;
  }

  // Frames until nothing runs; false (with a failure naming the busy node)
  // when the scene is still busy after the longest fire.
  bool settle() {
    float t = 0;
    do {
      world.frame(kStep);
      t += kStep;
    } while (!world.idle() && t < kLongestFire);
    if (world.idle()) return true;
    ADD_FAILURE() << "still busy: " << world.busy();
    return false;
  }

  static void order(enTransform* node, int command, enTransform* target, float value,
                    int number = 0, int strip = 0) {
    enCommandData c;
    c.Type = EN_COMMAND_TYPE{command};
    c.Target = target;
    c.Value = value;
    c.Number = number;
    c.HexX = strip;
    if (target) target->getWorldPosition(&c.Destination);
    node->apiExecuteCommand(&c, 0);
  }

  // The target's life lost to one fire order of the type; both models set up
  // unhurt first, as the view sets up every unit. With a plane, a base's
  // bombing: the plane is parked at the strip first and the fire order names
  // the strip, as the view passes a bombing on. -1 when the scene stays busy.
  float lifeLost(int type, int command, int plane = 0, int strip = 0) {
    world.clear();
    world.feedTree(camera.get());
    enMeshInstance* shooter = model(type, 60, -60, demoMesh(type));
    enMeshInstance* target = model(kTank, 100, -90, demoMesh(kTank));
    order(shooter, kSetUp, nullptr, 1, kHitPoints);
    order(target, kSetUp, nullptr, 1, kHitPoints);
    if (!settle()) return -1;
    if (plane != 0) {
      shooter->CurrentCommand.HexX = strip;
      enEffectParameters parked{};
      parked.spotEffectType = plane;
      shooter->apiAddEffect(EN_EFFECT_TYPE{kBuyPlane}, &parked);
      if (!settle()) return -1;
    }
    const float before = target->LifeAmount;
    order(shooter, command, target, kHit, 0, strip);
    if (!settle()) return -1;
    return before - target->LifeAmount;
  }

  boost::intrusive_ptr<enCamera> camera{new enCamera, false};
  std::vector<enRigidSkinnedMesh*> meshes;
  std::map<std::string, enRigidSkinnedMesh*> byName;
  std::filesystem::path mData;
  std::unique_ptr<enFileSystemManager> mFiles;
  std::unique_ptr<enResourceManager> mCache;
};

// The orders the rules send a unit that deals damage: the close fire at a
// neighbour (a destroyer's at any range on land), the ranged fire past it.
TEST_F(ShownHits, EveryUnitFireShowsTheHitOfItsOrder) {
  LogCapture log;
  ASSERT_NE(demoMesh(kTank), nullptr);
  int fired = 0;
  for (const UNIT& unit : _units_data) {
    const int type = static_cast<int>(unit.model_id);
    if (type == 0 || unit.wd <= 0) continue;
    ASSERT_NE(demoMesh(type), nullptr) << unit.name << ": no demo model";
    const bool destroyer = unit.type == U_DESTROYER || unit.type == U_DESTROYER_A;
    const int set = static_cast<int>(description(type).scriptSet);
    for (const int command : {2, 3}) {
      if (command == 2 && unit.wr_min > 1 && !destroyer) continue;
      if (command == 3 && unit.wr <= 1) continue;
      SCOPED_TRACE(unit.name + " (type " + std::to_string(type) + ", set " + std::to_string(set) +
                   ", command " + std::to_string(command) + ", " + description(type).resourceName +
                   ")");
      ASSERT_NE(enTransform::ScriptSets[set].Scripts[command], nullptr);
      // Each shot's hit carries a ten-thousandth more, so that a last hit
      // rounding down still kills: eight shots stay within the tolerance.
      EXPECT_NEAR(lifeLost(type, command), kHit, 1e-3);
      ++fired;
    }
  }
  EXPECT_GT(fired, 0);
}

// A city's or a carrier's bombing: its fire order goes to the base's model,
// whose plane at the named strip flies the attack.
TEST_F(ShownHits, EveryBaseBombingShowsTheHitOfItsOrder) {
  struct Case {
    int base;
    int plane;
    int strips;
  };
  const Case cases[] = {
      {.base = 148, .plane = 158, .strips = 3},  // a small human city
      {.base = 417, .plane = 159, .strips = 3},  // a medium alien city
      {.base = 418, .plane = 158, .strips = 3},  // a large city
      {.base = 156, .plane = 158, .strips = 4},  // the human carrier
      {.base = 157, .plane = 159, .strips = 4},  // the alien carrier
  };
  LogCapture log;
  for (const Case& c : cases) {
    ASSERT_NE(demoMesh(c.base), nullptr) << c.base;
    for (int strip = 0; strip < c.strips; ++strip) {
      SCOPED_TRACE("base " + std::to_string(c.base) + " (" + description(c.base).resourceName +
                   "), plane " + std::to_string(c.plane) + ", strip " + std::to_string(strip));
      EXPECT_NEAR(lifeLost(c.base, 2, c.plane, strip), kHit, 1e-3);
    }
  }
}

}  // namespace
