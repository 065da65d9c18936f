// The vegetation and river editor: the catalogue, placing and moving, rivers
// from bank markers, random forests and the vegetation file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "map_fixture.h"
#include "onepatch_fake.h"
#include "rules/game/gamedata.h"
#include "rules/scratch_dir.h"
#include "scene/camera/camera.h"
#include "scene/vegetation/forest.h"
#include "scene/vegetation/vegetationfile.h"
#include "scene/view/editor.h"
#include "scene/view/x3dviewport.h"
#include "scene/world/world.h"
#include "scene_fakes.h"
#include "shapes_fake.h"
#include "viewgamescreen_fake.h"

using namespace Windows;
using scenetest::FakeFactory;
using scenetest::RecordingShapes;
using scenetest::ScriptedRandom;

namespace {

// A 40 x 40 logic map of one terrain and a flat 3D map of 400 x 400 units.
struct ForestLand {
  // The 1600 entries below are the 40 x 40 hexes. The grid spacing comes from the extent: the
  // default 400 gives 10 units per cell, and 100 gives 2.5, which shrinks the 3D map while the
  // logic map keeps its size.
  explicit ForestLand(uint32_t terrain, float extent = 400.0f) {
    Tools::MapDesc d;
    d.width = d.height = 40;
    d.terrain.assign(1600, terrain);
    d.country.assign(1600, 0);
    maptest::loadLogic(d, logic, countries);
    map.mGridWidth = map.mGridHeight = 40;
    map.mColumnSpacing = map.mRowSpacing = extent / 40.0f;
  }
  XLogicMap logic;
  XCountryList countries;
  enMap map;
};

// Two trees are compared by squared distance against the sum of their squared radii. At dx 46 the
// distance is 2116, below 2196, so the second tree is refused; at dx 47 it is 2209 and the tree
// stays. The tree at (50, -50) is far from both and is planted in either case.
TEST(EditorForest, TreesKeepTheirSquaredDistance) {
  struct Case {
    int dx;
    size_t trees;
  };
  // Set C: 304 of radius 36 and 305 of radius 30; 36^2 + 30^2 = 2196.
  for (const Case c : {Case{.dx = 46, .trees = 2}, Case{.dx = 47, .trees = 3}}) {
    ForestLand land(8);
    // One group, its kind; a tree at (150, -150) of entry 0; a second one dx
    // further along x of entry 1; then every draw is 0: (50, -50), entry 0.
    ScriptedRandom draws({0, 100, 100, 0, 100 + c.dx, 100, 1});
    const std::vector<LOGIC_FOREST_REC> plan = planRandomForest(4, land.logic, land.map);
    ASSERT_EQ(plan.size(), c.trees) << c.dx;
    EXPECT_EQ(plan[0].x, 150);
    EXPECT_EQ(plan[0].z, -150);
    EXPECT_EQ(plan[0].type, 304);
    EXPECT_EQ(plan[0].radius, 36);
    if (c.trees == 3) {
      EXPECT_EQ(plan[1].type, 305);
    }
    // Once the script runs out, each further attempt lands on this same spot at distance 0 and is
    // refused, so this tree is the last one in both cases.
    EXPECT_EQ(plan.back().x, 50);
    // One draw for the group's kind, then three for each attempt: x, z and entry. The entry is
    // drawn for refused trees too, so the total does not depend on how many were planted.
    EXPECT_EQ(draws.draws, 1 + 2 * size_t(kForestAttempts) + kForestAttempts);
  }
}

TEST(EditorForest, NoForestHexesOrNoRoomPlantsNothing) {
  {
    ForestLand land(2);  // plain land only
    ScriptedRandom draws;
    EXPECT_TRUE(planRandomForest(2, land.logic, land.map).empty());
  }
  {
    ForestLand land(6, 100.0f);  // forest, but (int)(100 - 100) is 0
    ScriptedRandom draws;
    EXPECT_TRUE(planRandomForest(2, land.logic, land.map).empty());
    // The kind is drawn before the room is measured, and with no room no attempt draws a position.
    EXPECT_EQ(draws.draws, 1u);  // only the group's kind
  }
}

// Grouping passes from hex to hex: (2,2) and (8,8) are 6 apart, yet (5,5) links them into one
// group. Only (30,30) stands alone, which makes two groups.
TEST(EditorForest, HexesWithinThreeFormOneGroupEachDrawingAKind) {
  Tools::MapDesc d;
  d.width = d.height = 40;
  d.terrain.assign(1600, 2);
  d.country.assign(1600, 0);
  // A chain of forest hexes 3 apart, and a lone one far away.
  for (XPOS p : {XPOS(2, 2), XPOS(5, 5), XPOS(8, 8), XPOS(30, 30)}) d.Terrain(p.x, p.y) = 8;
  ForestLand land(2);
  // Loading again replaces the uniform terrain that the constructor put in, while the 3D map keeps
  // its 400-unit size.
  maptest::loadLogic(d, land.logic, land.countries);
  ScriptedRandom draws;
  planRandomForest(2, land.logic, land.map);
  // Two groups: two kind draws before the 99,999 attempts.
  EXPECT_GE(draws.draws, 2u + 2u * kForestAttempts);
  EXPECT_EQ(forestSet(3).kinds[0].entries[2].type, 326);
  EXPECT_EQ(forestSet(2).count, 3);
  // A set number as high as 99 still yields a set that can be read.
  EXPECT_EQ(forestSet(99).kinds[2].count, 4);
}

TEST(EditorVegetationFile, RecordsAreLittleEndianAndWhole) {
  enVegetationRecord r;
  r.type = 316;
  r.position = D3DXVECTOR3(1.5f, -2.0f, 300.25f);
  r.direction = D3DXVECTOR3(0, 0, 1);
  // The buffer is left uninitialised on purpose of the check below: the zero padding has to be
  // written by the encoder itself.
  uint8_t bytes[kVegetationRecordSize];
  encodeVegetationRecord(r, bytes);
  // 316 is 0x013C, so the low byte 0x3C comes first and 0x01 second. The type takes four bytes,
  // and position.x follows at offset 4.
  EXPECT_EQ(bytes[0], 316 & 0xFF);
  EXPECT_EQ(bytes[1], 316 >> 8);
  EXPECT_EQ(bytes[4 + 3], 0x3F);  // 1.5f = 0x3FC00000
  for (size_t k = kVegetationPaddingOffset; k < kVegetationRecordSize; ++k) ASSERT_EQ(bytes[k], 0);
  const enVegetationRecord back = decodeVegetationRecord(bytes);
  EXPECT_EQ(back.type, 316);
  EXPECT_EQ(back.position.z, 300.25f);
  EXPECT_EQ(back.direction.z, 1.0f);
}

class EditorTest : public ::testing::Test {
 protected:
  EditorTest() { engine.mInput = new enInput; }
  // The bank lists live outside the fixture and hold a reference to each marker, so markers left
  // by one test would otherwise leak into the next.
  ~EditorTest() override {
    for (std::list<enTransform*>* bank : {&leftBank, &rightBank}) {
      for (enTransform* m : *bank) m->Release();
      bank->clear();
    }
  }
  // Gives the editor a key that is down now and was up in the previous frame. Both key tables are
  // cleared afterwards, so the same key counts as newly pressed on the next call.
  void press(int key) {
    enKeyboard& k = engine.mInput->mKeyboard;
    std::copy(std::begin(k.mKeys), std::end(k.mKeys), std::begin(k.mPrevKeys));
    std::fill(std::begin(k.mKeys), std::end(k.mKeys), 0);
    k.mKeys[key] = 0x80;
    editor.ProcessInput();
    std::fill(std::begin(k.mKeys), std::end(k.mKeys), 0);
    std::fill(std::begin(k.mPrevKeys), std::end(k.mPrevKeys), 0);
  }
  // The caller owns the one reference from new; pushing the marker into a bank hands that
  // reference to the list.
  enEffect* marker(float x, float z) {
    auto* m = new enDummyEffect;
    m->setLocalPosition(x, 0, z);
    return m;
  }

  // Declaration order matters: the hooks take the factory's address, and the editor comes last so
  // that it is destroyed before the things it works with.
  enEngine engine;
  FakeFactory factory;
  ScopedSceneHooks installedScene{{.effectsFactory = Quarn::hookTo<enEffectsFactory>(&factory)}};
  RecordingShapes shapes;
  enEditor editor;
};

// Each registration goes to the front and becomes current, so 304, 305, 306 are stored as 306,
// 305, 304. That is why stepping back from 306 wraps to 304.
TEST_F(EditorTest, CatalogueRunsInReverseAndWrapsBothWays) {
  EXPECT_EQ(editor.currentType(), 0);
  editor.setNextEffect();  // nothing to move over
  for (int t : {304, 305, 306}) editor.registerEffect(EN_EFFECT_TYPE{t}, EN_EFFECT_TYPE{t});
  EXPECT_EQ(editor.currentType(), 306);
  editor.setPrevEffect();
  EXPECT_EQ(editor.currentType(), 304);  // before the first: the last
  editor.setNextEffect();
  EXPECT_EQ(editor.currentType(), 306);  // past the last: the first
  EXPECT_EQ(editor.isEffectRegistered(EN_EFFECT_TYPE{305}), 1);
  EXPECT_EQ(editor.isEffectRegistered(EN_EFFECT_TYPE{320}), 0);
  // Each preview sits in camera space in front of the camera.
  const enEditorEffect& front = editor.catalogue().front();
  ASSERT_NE(front.preview, nullptr);
  EXPECT_EQ(front.preview->CameraSpaceFlag, 1);
  EXPECT_FLOAT_EQ(front.preview->LocalMatrix._43, 50.0f);
  EXPECT_FLOAT_EQ(front.preview->ShadingGroup.scale[0], 0.1f);
}

TEST_F(EditorTest, FullCatalogueHoldsVegetationAndUnitModels) {
  editor.specialInitialize();
  // 26 plants, 12 + 12 models and 156, 157.
  EXPECT_EQ(editor.catalogue().size(), 26u + 12u + 12u + 2u);
  // The type registered last is the current one, here 157.
  EXPECT_EQ(editor.currentType(), 157);
  EXPECT_EQ(editor.isEffectRegistered(EN_EFFECT_TYPE{89}), 0);
  EXPECT_EQ(editor.isEffectRegistered(EN_EFFECT_TYPE{143}), 0);
  editor.Cleanup();
  EXPECT_TRUE(editor.catalogue().empty());
}

// The two banks must also have equal counts: 3 and 2 markers give no river. With n markers on each
// bank a line gets 4 * (n - 1) + 1 points, so 2 give 5 and 4 give 13.
TEST_F(EditorTest, RiversNeedTwoOrMoreMarkersOnEachBank) {
  editor.registerEffect(EN_EFFECT_TYPE{kEditorLeftBank}, EN_EFFECT_TYPE{kEditorLeftBank});
  struct Case {
    int left, right;
    size_t points;  // per bank; 0: no river
  };
  for (const Case c : {Case{3, 2, 0}, Case{1, 1, 0}, Case{2, 2, 5}, Case{4, 4, 13}}) {
    shapes.builds.clear();
    for (int i = 0; i < c.left; ++i) leftBank.push_back(marker(10.0f * i, 0));
    for (int i = 0; i < c.right; ++i) rightBank.push_back(marker(10.0f * i, -20));
    press(DIK_R);
    const auto rivers = shapes.of("river");
    if (c.points == 0) {
      EXPECT_TRUE(rivers.empty()) << c.left << " " << c.right;
      // A refused river leaves the markers in place, so the user can go on adding to the banks.
      EXPECT_EQ(leftBank.size(), size_t(c.left));
    } else {
      ASSERT_EQ(rivers.size(), 1u);
      EXPECT_EQ(rivers[0].lineSizes, (std::vector<size_t>{c.points, c.points}));
      EXPECT_EQ(rivers[0].skin, kEditorRiverTexture);
      // The last point lies on the last marker.
      EXPECT_FLOAT_EQ(shapes.riverLeft.back().x, 10.0f * (c.left - 1));
      EXPECT_TRUE(leftBank.empty());
      EXPECT_TRUE(rightBank.empty());
    }
    // The refused cases still hold their markers here; without this they would be counted in the
    // next case.
    for (std::list<enTransform*>* bank : {&leftBank, &rightBank}) {
      for (enTransform* m : *bank) m->Release();
      bank->clear();
    }
  }
}

TEST_F(EditorTest, VegetationFilePlacesOneObjectPerWholeRecord) {
  ScratchDir dir;
  const std::string path = dir.path() + "/plants.veg";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  for (int k = 0; k < 3; ++k) {
    enVegetationRecord r;
    r.type = 304 + k;
    r.position = D3DXVECTOR3(10.0f * k, 0, -5);
    ASSERT_TRUE(writeVegetationRecord(f, r));
  }
  // These seven bytes are shorter than a record, so loading has to stop after the third object
  // instead of placing one from a partial read.
  std::fputs("partial", f);  // not a whole record
  std::fclose(f);
  editor.loadVegetation(path.c_str());
  EXPECT_EQ(factory.types(), (std::vector<int>{304, 305, 306}));
  factory.calls.clear();
  // A file that cannot be opened, for reading or for writing, must place nothing and must not
  // bring the editor down.
  editor.loadVegetation((dir.path() + "/missing").c_str());
  editor.saveVegetation((dir.path() + "/no/such/folder").c_str());
  EXPECT_TRUE(factory.calls.empty());
}

}  // namespace

namespace {

// Placed objects are pickable models (class 2) with a box; every box met
// is a mesh hit.
class Plant : public enDummyEffect {
 public:
  // The box is 10 x 20 x 10 units and stands on the object's origin, so a ray from above through
  // the placed point meets it.
  explicit Plant(EN_EFFECT_TYPE type) {
    setClassID(ENCLASS_MESHINSTANCE);
    setType(type);
    BoundingBox->setCorners(D3DXVECTOR3(-5, 0, -5), D3DXVECTOR3(5, 20, 5));
  }
};
class PlantFactory : public FakeFactory {
 public:
  // Every request is recorded, even those refused. Only effects without an owner become plants;
  // attached ones and type 9999 return null.
  enEffect* apiAddEffect(EN_EFFECT_TYPE type, enTransform* owner, enEffectParameters* p) override {
    calls.push_back({static_cast<int>(type), owner, p != nullptr});
    if (owner || type == 9999) return nullptr;
    return new Plant(type);
  }
};
class EditorInWorld : public ::testing::Test {
 protected:
  // The hooks, input and cameras are installed before the viewport and its world are built, and
  // the destructor takes them down again.
  EditorInWorld() {
    setSceneHooks(&hooks);
    engine.mInput = new enInput;
    setEngineCameras(camera.get(), nullptr);
    view = new X3DViewport;
    X3DViewport::World = view;
    view->mWorld = new enWorld;
    view->mWorld->initializeTree(&patch);
    view->mMap = new enMap;
    view->mMap->mGridWidth = view->mMap->mGridHeight = 40;
    view->mMap->mColumnSpacing = view->mMap->mRowSpacing = 10.0f;
  }
  // The editor lets go of its objects while the world still exists. The global pointers are
  // cleared here in the body, before the members they refer to are destroyed.
  ~EditorInWorld() override {
    editor.Cleanup();
    X3DViewport::World = nullptr;
    view->Release();
    setEngineCameras(nullptr, nullptr);
    setSceneHooks(nullptr);
  }
  // One frame with a mouse button going down, the mouse over a land point
  // seen from straight above.
  void click(int button, const D3DXVECTOR3& at) {
    D3DXMATRIX pose;
    D3DXMatrixIdentity(&pose);
    // The camera hangs 300 units above the clicked point, so the pick ray and the land point agree
    // on the same place.
    pose._41 = at.x, pose._42 = 300, pose._43 = at.z;
    camera->pureSetLocalTransform(&pose);
    camera->flagLocalTransformDirty();
    view->mMouseLandPoint = at;
    enMouse& m = engine.mInput->mMouse;
    // Up before and down now makes this a fresh press; the button is let go after the update so
    // that the next click is one too.
    m.mPrevButtons[button] = 0;
    m.mButtons[button] = 0x80;
    editor.ProcessInput();
    m.mButtons[button] = 0;
  }
  std::vector<enTransform*> objects(int type) {
    std::list<enTransform*> found;
    view->mWorld->root()->findEffects(&found, EN_EFFECT_TYPE{type});
    return std::vector<enTransform*>(found.begin(), found.end());
  }

  enEngine engine;
  PlantFactory factory;
  ScopedSceneHooks installedScene{{.effectsFactory = Quarn::hookTo<enEffectsFactory>(&factory)}};
  scenetest::MeshHitHooks hooks;
  RecordingShapes shapes;
  // The false adopts the reference that new already gave; adding another would keep the camera
  // alive for good.
  boost::intrusive_ptr<enCamera> camera{new enCamera, false};
  scenetest::OnePatch patch;
  X3DViewport* view = nullptr;
  enEditor editor;
};

// The second click finds the existing object of this type and moves it, so one object remains, at
// the second point.
TEST_F(EditorInWorld, TheSingleObjectIsPlacedOnceThenMoved) {
  editor.registerEffect(EN_EFFECT_TYPE{kEditorSingleType}, EN_EFFECT_TYPE{kEditorSingleType});
  click(0, D3DXVECTOR3(100, 1, -100));
  click(0, D3DXVECTOR3(200, 1, -250));
  const std::vector<enTransform*> found = objects(kEditorSingleType);
  ASSERT_EQ(found.size(), 1u);
  D3DXVECTOR3 at;
  found[0]->getLocalPosition(&at);
  EXPECT_FLOAT_EQ(at.x, 200.0f);
  EXPECT_FLOAT_EQ(at.z, -250.0f);
}

TEST_F(EditorInWorld, RightClickDeletesACataloguedObjectAndItsBankPlace) {
  editor.registerEffect(EN_EFFECT_TYPE{kEditorLeftBank}, EN_EFFECT_TYPE{kEditorLeftBank});
  click(0, D3DXVECTOR3(100, 1, -100));
  click(0, D3DXVECTOR3(300, 1, -300));
  ASSERT_EQ(leftBank.size(), 2u);
  ASSERT_EQ(objects(kEditorLeftBank).size(), 2u);
  // Button 1 is the right one. The marker under the mouse must leave both the world and its bank,
  // while the one at (300, -300) keeps its place in each.
  click(1, D3DXVECTOR3(100, 1, -100));
  EXPECT_EQ(objects(kEditorLeftBank).size(), 1u);
  ASSERT_EQ(leftBank.size(), 1u);
  D3DXVECTOR3 kept;
  leftBank.front()->getLocalPosition(&kept);
  EXPECT_FLOAT_EQ(kept.x, 300.0f);
  // This fixture's destructor does not touch the banks, so the reference held by the remaining
  // marker's entry is dropped here.
  for (enTransform* m : leftBank) m->Release();
  leftBank.clear();
}

TEST_F(EditorInWorld, VegetationRoundTripsThroughItsFile) {
  ScratchDir dir;
  InFolder in(dir.path());
  for (int t : {304, 316}) editor.registerEffect(EN_EFFECT_TYPE{t}, EN_EFFECT_TYPE{t});
  click(0, D3DXVECTOR3(120, 1, -80));  // 316, the current entry
  editor.setNextEffect();
  click(0, D3DXVECTOR3(60, 1, -200));  // 304
  editor.saveVegetation("plants.veg");
  // The size is exactly two records, so the file has no header or trailer.
  EXPECT_EQ(std::filesystem::file_size("plants.veg"), 2 * kVegetationRecordSize);

  // With the world emptied first, whatever is found after loading can only have come from the
  // file.
  editor.clearForest();
  EXPECT_TRUE(objects(304).empty());
  EXPECT_TRUE(objects(316).empty());
  editor.loadVegetation("plants.veg");
  const std::vector<enTransform*> a = objects(316), b = objects(304);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  D3DXVECTOR3 at;
  a[0]->getLocalPosition(&at);
  EXPECT_FLOAT_EQ(at.x, 120.0f);
  EXPECT_FLOAT_EQ(at.z, -80.0f);
}

TEST_F(EditorInWorld, ShiftTwoOnLandWithoutForestClearsAndPlantsNothing) {
  scenetest::RecordingViewScreen game;
  XGameData data{0, "no-such-script", GT_NONE, 0, PT_HUMAN, nullptr, false, false};
  ForestLand land(2);
  // The local land is destroyed before the game data, so the data's own map is kept aside and put
  // back before the scope ends.
  XLogicMap* own = data.logic_map;
  data.logic_map = &land.logic;
  game.game = &data;
  editor.registerEffect(EN_EFFECT_TYPE{304}, EN_EFFECT_TYPE{304});
  click(0, D3DXVECTOR3(120, 1, -80));
  ASSERT_EQ(objects(304).size(), 1u);
  enKeyboard& k = engine.mInput->mKeyboard;
  // Shift and 2 are set directly because both have to be down in the same frame.
  k.mKeys[DIK_LSHIFT] = 0x80;
  k.mKeys[DIK_2] = 0x80;
  // Forgets the tree placed by the click, so an empty list at the end means that nothing was
  // planted.
  factory.calls.clear();
  editor.ProcessInput();
  data.logic_map = own;  // the land's map is not the game state's to free
  EXPECT_TRUE(objects(304).empty());
  EXPECT_TRUE(factory.calls.empty());
}

}  // namespace
