// The frame renderer on the recording device: list choice by preset, sort
// orders, the scene freeze, the reflection pass and the shadow detail.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/hooks.h"
#include "engine/device/texture.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine_settings_env.h"

namespace {

using Windows::enRenderer;
using Windows::enShadingGroup;
using Events = std::vector<std::string>;

// Counts itself in `live` (when given) until it is released.
struct FakeTexture : Windows::enTexture {
  // The counter is shared by pointer and must outlive the texture, whose destructor takes one off
  // again. The tests read it to see which targets are still held.
  explicit FakeTexture(unsigned side, int* live = nullptr) : side(side), live(live) {
    if (live) ++*live;
  }
  ~FakeTexture() override {
    if (live) --*live;
  }
  // These stand in for the device work and report success, as the fake owns nothing on the device.
  Windows::HRESULT CreateCopy(Windows::enResource**) override { return 0; }
  Windows::HRESULT grDestroyDeviceObjects(int) override { return 0; }
  Windows::HRESULT grCreateDeviceObjects(int) override { return 0; }
  Windows::HRESULT grReleaseDeviceObjects() override { return 0; }
  Windows::HRESULT grRestoreDeviceObjects() override { return 0; }
  unsigned side;
  int* live;
};

// One preset of each list.
constexpr Windows::EN_MATERIAL_TYPE kPresetOfList[10] = {25, 9, 1, 10, 29, 23, 17, 7, 3, 28};

// Writes the renderer's calls into one list of events, so that a test can compare their order as a
// whole. The public fields are the answers the hooks give, set by the test beforehand.
class RecordingRendererHooks : public Windows::enRendererHooks {
 public:
  bool gameScreen() override { return game; }
  bool hasMap() override { return map; }
  float waterLevel() override { return water; }
  void updateCamera() override { events.push_back("updateCamera"); }
  void renderWorld(int pass) override {
    events.push_back("renderWorld " + std::to_string(pass));
    // Runs after the event is recorded and lets a test queue groups at the point where the world
    // would do so.
    if (onRenderWorld) onRenderWorld(pass);
  }
  void setViewport(const Windows::D3DVIEWPORT8&, float fov, float n, float f) override {
    events.push_back("viewport");
    // The field of view is pi / 3, or 60 degrees, in radians.
    EXPECT_FLOAT_EQ(fov, 1.0471976f);
    EXPECT_FLOAT_EQ(n, 9.9f);
    EXPECT_FLOAT_EQ(f, 10000.0f);
  }
  void viewMatrix(Windows::D3DXMATRIX* out) override { *out = view; }
  void setProjectionMatrix(const Windows::D3DXMATRIX&) override { events.push_back("projection"); }
  void setLocalTransform(const Windows::D3DXMATRIX&, bool pure) override {
    // The flag is what tells the two camera changes apart in the events.
    events.push_back(pure ? "mirror camera" : "restore camera");
  }
  Windows::enTexture* createRenderTarget(unsigned side) override {
    // A side listed in failSides fails while failures lasts, and each refusal uses one up. With
    // failures at 1 the first request fails and a later one for the same side succeeds.
    if (failSides.count(side) && failures > 0) {
      --failures;
      return nullptr;
    }
    return new FakeTexture(side, &live);
  }
  Windows::HRESULT renderEffect(Windows::enEffect* e) override {
    // Effects are small numbers cast to pointers: they name an effect in the events and must not
    // be dereferenced. Number 13 is the one that fails, with E_FAIL.
    events.push_back("effect " + std::to_string(reinterpret_cast<uintptr_t>(e)));
    return reinterpret_cast<uintptr_t>(e) == 13 ? static_cast<Windows::HRESULT>(0x80004005u) : 0;
  }

  bool game = false, map = false;
  float water = 0;
  // An identity view leaves a group's own position as its position before the camera, which keeps
  // the depths in the sort test easy to read.
  Windows::D3DXMATRIX view = identity();
  std::set<unsigned> failSides;
  int failures = 0;
  int live = 0;
  std::function<void(int)> onRenderWorld;
  Events events;

  static Windows::D3DXMATRIX identity() {
    Windows::D3DXMATRIX m;
    Windows::D3DXMatrixIdentity(&m);
    return m;
  }
};

// Windows are represented by the addresses of two ints, compared but not read as windows. Draws go
// into the renderer hooks' event list, so both kinds of call share one order.
class DrawingToolkit : public Windows::enToolkitHooks {
 public:
  Windows::XWin* mainWindow() override { return reinterpret_cast<Windows::XWin*>(&mainTag); }
  Windows::XWin* firstExclusive() override {
    return modal ? reinterpret_cast<Windows::XWin*>(&modalTag) : nullptr;
  }
  void draw(Windows::XWin* w) override {
    events->push_back(w == mainWindow() ? "draw main" : "draw modal");
    if (onDraw) onDraw();
  }
  int mainTag = 0, modalTag = 0;
  bool modal = false;
  Events* events = nullptr;
  std::function<void()> onDraw;
};

class RendererTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    startDevice();
    mRenderer.setDevice(&mDevice);
    // The toolkit writes through this pointer without a check, so it is set before the hooks are
    // installed.
    mToolkit.events = &mRendererHooks.events;
    changeHooks([&](Windows::EngineHooks& hooks) {
      hooks.toolkit = Quarn::hookTo<Windows::enToolkitHooks>(&mToolkit);
      hooks.renderer = Quarn::hookTo<Windows::enRendererHooks>(&mRendererHooks);
    });
    for (int i = 0; i < 10; ++i) mGroups[i] = group(i);
  }

  // Makes a group whose preset leads to the given list. It has two primitives because a group with
  // none is not queued; x goes into the translation, from which the sort depth is taken.
  enShadingGroup group(int list, float x = 0) {
    enShadingGroup g;
    g.materialType = kPresetOfList[list];
    g.primitiveCount = 2;
    g.worldMatrix._41 = x;
    return g;
  }
  // The lists hold pointers to the groups, not copies, so a queued group must stay in place until
  // the lists are flushed or drawn.
  void queueAll() {
    for (enShadingGroup& g : mGroups) mRenderer.apiAddShadingGroup(&g, 1, 0);
  }
  uint32_t total() const {
    uint32_t n = 0;
    for (int i = 0; i < 10; ++i) n += mRenderer.list(i).count;
    return n;
  }

  // The installed record's land-lighting source (null: none).
  void setLandLighting(Windows::enLandLightingSource* source) {
    changeHooks([&](Windows::EngineHooks& hooks) { hooks.landLighting = Quarn::hookTo(source); });
  }

  RecordingRendererHooks mRendererHooks;
  DrawingToolkit mToolkit;
  enRenderer mRenderer;
  enShadingGroup mGroups[10];
};

// Group i carries the i-th preset of the table, so each list must hold that one group: preset 25
// goes to list 0, preset 28 to list 9.
TEST_F(RendererTest, PresetChoosesTheList) {
  queueAll();
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(mRenderer.list(i).count, 1u) << i;
    EXPECT_EQ(mRenderer.list(i).groups[0], &mGroups[i]) << i;
  }
  mRenderer.flushScene();
  EXPECT_EQ(total(), 0u);
}

TEST_F(RendererTest, QueueAndEffectFlags) {
  enShadingGroup empty = group(2);
  empty.primitiveCount = 0;
  empty.effects = {reinterpret_cast<Windows::enEffect*>(11),
                   reinterpret_cast<Windows::enEffect*>(13),
                   reinterpret_cast<Windows::enEffect*>(12)};
  mRenderer.apiAddShadingGroup(&empty, 1, 1);  // never queued, effects still render
  EXPECT_EQ(total(), 0u);
  EXPECT_EQ(mRendererHooks.events,
            (Events{"effect 11", "effect 13", "effect 12"}));  // a failure goes on
  bool asserted = false;
  for (const std::string& l : testenv::takeLines())
    asserted |= l.find("Can't render effect!!!") != std::string::npos;
  EXPECT_TRUE(asserted);
  enShadingGroup g = group(2);
  g.effects = {reinterpret_cast<Windows::enEffect*>(11)};
  mRendererHooks.events.clear();
  // The last two arguments work apart: the first of them queues the group, the second renders its
  // effects.
  mRenderer.apiAddShadingGroup(&g, 0, 1);  // effects only
  EXPECT_EQ(total(), 0u);
  EXPECT_EQ(mRendererHooks.events, Events{"effect 11"});
  mRenderer.apiAddShadingGroup(&g, 1, 0);  // queued only
  EXPECT_EQ(total(), 1u);
  EXPECT_EQ(mRendererHooks.events.size(), 1u);
}

TEST_F(RendererTest, SortOrdersAndEqualKeys) {
  // Frozen lists keep their groups, so the sorted order can be read.
  FakeTexture a(1), b(1);
  // Both vectors get their full size before a group is queued; growing them later would leave the
  // lists with dangling pointers.
  std::vector<enShadingGroup> opaque(6, group(2)), far(4, group(7));
  // The textures alternate on entry, so unsorted groups would change texture at every step.
  for (size_t i = 0; i < opaque.size(); ++i) opaque[i].textures[0] = i % 2 ? &a : &b;
  const float xs[4] = {10, 40, 20, 40};
  for (int i = 0; i < 4; ++i) {
    far[i].worldMatrix._41 = xs[i];
    // The bias is added to the distance: 40 becomes 40.5.
    far[i].depthBias = 0.5f;
  }
  for (auto& g : opaque) mRenderer.apiAddShadingGroup(&g, 1, 0);
  for (auto& g : far) mRenderer.apiAddShadingGroup(&g, 1, 0);
  // Frozen after queueing, because a frozen scene would refuse these groups.
  mEngine.mFreezeScene = 1;
  mRenderer.apiDrawScene(0);
  const auto& l2 = mRenderer.list(2);
  ASSERT_EQ(l2.count, 6u);
  // Texture addresses must run from high to low. Which of the two textures lies higher is not
  // fixed, so neighbours are compared and no particular one is expected first.
  for (uint32_t i = 1; i < l2.count; ++i)  // the textures come in runs
    EXPECT_GE(reinterpret_cast<uintptr_t>(l2.groups[i - 1]->textures[0]),
              reinterpret_cast<uintptr_t>(l2.groups[i]->textures[0]));
  const auto& l7 = mRenderer.list(7);
  ASSERT_EQ(l7.count, 4u);
  EXPECT_FLOAT_EQ(l7.groups[0]->depth, 40.5f);  // deepest first
  EXPECT_FLOAT_EQ(l7.groups[1]->depth, 40.5f);
  EXPECT_FLOAT_EQ(l7.groups[2]->depth, 20.5f);
  EXPECT_FLOAT_EQ(l7.groups[3]->depth, 10.5f);
  // Equal keys compare equal, in both orders.
  enShadingGroup* p = &far[1];
  // These two share x = 40, and so the depth of 40.5 computed by the draw above. A comparison that
  // ordered them in both directions would contradict itself and could upset the sort.
  enShadingGroup* q = &far[3];
  EXPECT_EQ(enRenderer::compareZdepth(&p, &q), 0);
  EXPECT_EQ(enRenderer::compareZdepth(&q, &p), 0);
  EXPECT_EQ(enRenderer::compareTextures(&p, &q), 0);
  EXPECT_EQ(enRenderer::compareMaterials(&p, &q), 0);
  enShadingGroup* r = &far[0];
  // A negative result puts the first argument earlier, so 40.5 comes before 10.5.
  EXPECT_LT(enRenderer::compareZdepth(&p, &r), 0);
  EXPECT_GT(enRenderer::compareZdepth(&r, &p), 0);
}

TEST_F(RendererTest, FrozenSceneKeepsItsListsAndTakesOnlyList9) {
  queueAll();
  mEngine.mFreezeScene = 1;
  enShadingGroup late = group(2), overlay = group(9);
  // The late group is refused and list 2 stays at one; the overlay goes to list 9 beside the group
  // already there.
  mRenderer.apiAddShadingGroup(&late, 1, 0);
  mRenderer.apiAddShadingGroup(&overlay, 1, 0);
  EXPECT_EQ(mRenderer.list(2).count, 1u);
  EXPECT_EQ(mRenderer.list(9).count, 2u);
  mRenderer.apiDrawScene(0);
  // Drawn twice to show that lists 0 to 8 survive every frozen draw, while list 9 is emptied once
  // drawn and must be filled anew.
  mRenderer.apiDrawScene(0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(mRenderer.list(i).count, 1u) << i;
  EXPECT_EQ(mRenderer.list(9).count, 0u);
  // No window is drawn while frozen.
  mRenderer.renderFrame();
  for (const std::string& e : mRendererHooks.events) EXPECT_NE(e, "draw main");
  mEngine.mFreezeScene = 0;
  // The first draw after the freeze ends clears the lists that were kept.
  mRenderer.apiDrawScene(0);
  EXPECT_EQ(total(), 0u);
}

TEST_F(RendererTest, ReflectionPassOrder) {
  mEngine.mParams.WaterShading = 1;
  mEngine.mParams.SoftwareCursor = 1;
  // The test owns this object, and so deletes it and clears the pointer at its end.
  mEngine.mInput = new Windows::enInput;
  mRendererHooks.game = true;
  mRendererHooks.map = true;
  mRendererHooks.water = 5;
  // Land lighting is off, yet the call is still needed: it also makes the target for the
  // reflection.
  mRenderer.setShadowsLevel(0, 4);
  // The world is queued for the reflection pass; the windows queue their
  // groups for the main pass.
  mRendererHooks.onRenderWorld = [&](int) { queueAll(); };
  // A value the lists cannot give here, so the later check for 0 fails if the window is never
  // drawn.
  uint32_t afterReflection = 99;
  // Reads the lists at the moment the main window is drawn, after the reflection pass and before
  // new groups could arrive.
  mToolkit.onDraw = [&] { afterReflection = total(); };
  mRenderer.renderFrame();
  // The camera is mirrored before the world is queued and put back before the window is drawn. The
  // projection is set twice, once for the reflection and once for the main view.
  EXPECT_EQ(mRendererHooks.events,
            (Events{"viewport", "updateCamera", "mirror camera", "projection", "renderWorld 0",
                    "projection", "restore camera", "draw main"}));
  EXPECT_EQ(afterReflection, 0u);               // the main pass starts from empty lists
  EXPECT_EQ(mGroups[3].vertexShaderType, 14u);  // water drawn only with the clip shader
  EXPECT_EQ(mGroups[4].vertexShaderType, 0u);   // skipped
  EXPECT_EQ(mRecorder.vertexConstants[50], (std::array<float, 4>{}));  // no land drawn
  EXPECT_EQ(mRecorder.count("Present"), 1);
  delete mEngine.mInput;
  mEngine.mInput = nullptr;
}

TEST_F(RendererTest, NoReflectionWithoutTheSettingOrAMap) {
  mEngine.mParams.WaterShading = 0;
  mRendererHooks.map = true;
  mToolkit.modal = true;
  mRenderer.renderFrame();
  // The modal window comes after the main one and so lies on top of it.
  EXPECT_EQ(mRendererHooks.events, (Events{"viewport", "draw main", "draw modal"}));
}

// Level n has 10 - n textures, the i-th with side 1024 >> (n + i), but at least 64. Level 2 starts
// at 1024 >> 2 = 256 and goes on with 128 and six of 64.
TEST_F(RendererTest, ShadowLevelsGiveTextureSizes) {
  struct Case {
    unsigned long level;
    std::vector<unsigned> sides;
  };
  const Case cases[] = {
      {.level = 0, .sides = {1024, 512, 256, 128, 64, 64, 64, 64, 64, 64}},
      {.level = 1, .sides = {512, 256, 128, 64, 64, 64, 64, 64, 64}},
      {.level = 2, .sides = {256, 128, 64, 64, 64, 64, 64, 64}},
      {.level = 3, .sides = {128, 64, 64, 64, 64, 64, 64}},
      {.level = 4, .sides = {64, 64, 64, 64, 64, 64}},
  };
  for (const Case& c : cases) {
    // One renderer goes through the levels in turn, so each call has to let go of the textures of
    // the level before.
    mRenderer.setShadowsLevel(1, c.level);
    std::vector<unsigned> sides;
    for (int i = 0; i < mRenderer.landLightingCount(); ++i)
      sides.push_back(static_cast<FakeTexture*>(mRenderer.landLighting(i))->side);
    EXPECT_EQ(sides, c.sides) << c.level;
    // The reflection target keeps its side whatever the shadow level.
    EXPECT_EQ(static_cast<FakeTexture*>(mRenderer.reflectionTarget())->side, 512u);
  }
  mRenderer.setShadowsLevel(0, 2);
  EXPECT_EQ(mRenderer.landLightingCount(), 0);
  EXPECT_EQ(mRendererHooks.live, 1);  // only the reflection target is held
}

// The targets belong to the renderer: they go with it even when the view
// that made them went first.
TEST_F(RendererTest, TargetsGoWithTheRendererAfterTheViewHasGone) {
  {
    enRenderer renderer;
    renderer.setShadowsLevel(1, 4);
    // Six lighting textures of level 4 and the reflection target.
    EXPECT_EQ(mRendererHooks.live, 7);
    // The hooks go before the renderer does, so its destructor has to release the textures without
    // their help.
    changeHooks([](Windows::EngineHooks& hooks) { hooks.renderer = {}; });
  }
  EXPECT_EQ(mRendererHooks.live, 0);
}

TEST_F(RendererTest, FailedLightingTextureRetriesOneLevelDown) {
  mRendererHooks.failSides = {128};
  // The single failure hits the 128 texture of level 3. Level 2 asks for that side as well, but by
  // then no failures are left, so its 10 - 2 = 8 textures are made.
  mRendererHooks.failures = 1;
  mRenderer.setShadowsLevel(1, 3);
  EXPECT_EQ(mRenderer.landLightingCount(), 8);  // level 2
  std::vector<std::string> lines = testenv::takeLines();
  bool warned = false;
  for (const std::string& l : lines)
    warned |= l.find("Can't set shadows detalization. Attempting to reduce to 2 level") !=
              std::string::npos;
  EXPECT_TRUE(warned);
  // Failing all the way stops at level 0 with land lighting off.
  mRendererHooks.failSides = {64};
  // Every level needs a 64 texture and 100 failures outlast the attempts, so the renderer steps
  // from 4 to 3, 2, 1 and 0. That makes four messages, since nothing lies below level 0.
  mRendererHooks.failures = 100;
  mRenderer.setShadowsLevel(1, 4);
  EXPECT_EQ(mRenderer.landLightingCount(), 0);
  EXPECT_EQ(mRenderer.landLightingOn(), 0);
  lines = testenv::takeLines();
  int retries = 0;
  for (const std::string& l : lines) retries += l.find("Attempting to reduce") != std::string::npos;
  EXPECT_EQ(retries, 4);
}

TEST_F(RendererTest, MissingReflectionTargetsWarn) {
  mRendererHooks.failSides = {512};
  mRendererHooks.failures = 1;
  // With land lighting off, the one refusal falls on the reflection target. Both warnings are then
  // expected, for the target and for its Z buffer.
  mRenderer.setShadowsLevel(0, 0);
  EXPECT_EQ(mRenderer.reflectionTarget(), nullptr);
  std::string all;
  for (const std::string& l : testenv::takeLines()) all += l + "\n";
  EXPECT_NE(
      all.find("Can't create renderTarget for reflections. Switching to non-reflective water"),
      std::string::npos);
  EXPECT_NE(all.find("Can't create Z for reflections. Switching to non-reflective water"),
            std::string::npos);
}

}  // namespace

namespace {

// Patches of 100 x 100 with the land at 0 (geometry) and the sea at 5 over
// x beyond 1000; the camera where the test puts it.
class LightingSource : public Windows::enLandLightingSource {
 public:
  bool patchSize(float* w, float* d) override {
    *w = *d = 100;
    return true;
  }
  // Beyond x = 1000 this level differs from the geometry below, which lets the tests tell a place
  // over the sea from dry land.
  float landLevel(float x, float) override { return x > 1000 ? 5.2f : 0.2f; }
  float landGeometryLevel(float, float) override { return 0.2f; }
  Windows::D3DXVECTOR3 cameraPosition() override { return camera; }
  // The middle of patch (0, 0): patches extend towards negative z, so its centre is at z = -50.
  Windows::D3DXVECTOR3 camera{50, 0.2f, -50};
};

TEST_F(RendererTest, LightingTextureByDistanceFromTheCamera) {
  LightingSource source;
  setLandLighting(&source);
  mRenderer.setShadowsLevel(1, 4);  // six textures
  ASSERT_EQ(mRenderer.landLightingCount(), 6);
  struct Case {
    float distance;
    int index;
  };
  // A texture serves 500 units of distance: 499 gives index 0, 500 gives 1 and 2499 gives 4. From
  // 2500 on it is the last one, index 5, however far away the patch is.
  for (const Case& c : {Case{.distance = 499, .index = 0}, Case{.distance = 500, .index = 1},
                        Case{.distance = 2499, .index = 4}, Case{.distance = 2500, .index = 5},
                        Case{.distance = 90000, .index = 5}}) {
    // Moved along x alone from the patch's centre, so the offset is the whole distance.
    source.camera = Windows::D3DXVECTOR3(50 + c.distance, 0.2f, -50);
    EXPECT_EQ(mRenderer.PrepareLightingForPatch(0, 0, 1), mRenderer.landLighting(c.index))
        << c.distance;
  }
  setLandLighting(nullptr);
  // The textures still exist here, but without a source there is nothing to light the patch from.
  EXPECT_EQ(mRenderer.PrepareLightingForPatch(0, 0, 1), nullptr);
}

// Over the sea the light follows the mark's height above the land geometry at 0.2, divided by 50.
// A height of 10.2 gives 0.2, raised to the least value of 0.35; 20.2 gives 0.4; 25.2 gives 0.5,
// at which the mark is no longer drawn.
TEST_F(RendererTest, MarksAreLitByTheirHeightOnlyOnTheirPatch) {
  LightingSource source;
  setLandLighting(&source);
  mRenderer.setShadowsLevel(1, 4);
  struct Case {
    float x;
    float height;
    int onLand;
    Windows::EN_MATERIAL_TYPE material = 19;  // a preset of list 1
    // Patches are 100 wide, so a mark at x = 1050 belongs to patch 10.
    int patchX = 0;
    float emissive;  // -1: not drawn
  };
  const Case cases[] = {
      {.x = 50, .height = 10, .onLand = 1, .emissive = 0.35f},                     // dry land
      {.x = 1050, .height = 10.2f, .onLand = 1, .patchX = 10, .emissive = 0.35f},  // 0.2 raised
      {.x = 1050, .height = 20.2f, .onLand = 1, .patchX = 10, .emissive = 0.4f},
      {.x = 1050, .height = 25.2f, .onLand = 1, .patchX = 10, .emissive = -1},  // 0.5
      {.x = 1050, .height = 1, .onLand = 0, .patchX = 10, .emissive = 0},
      {.x = 50, .height = 10, .onLand = 1, .material = 9, .emissive = 0.75f},  // own colour
      {.x = 50, .height = 10, .onLand = 1, .patchX = 3, .emissive = -1},       // another patch
  };
  for (const Case& c : cases) {
    enShadingGroup mark;
    mark.materialType = c.material;
    mark.primitiveCount = 2;
    mark.patchX = c.patchX;
    mark.patchY = 0;
    // Marks keep their position in the last column of the matrix, whereas the groups made by
    // group() have it in the last row.
    mark.worldMatrix._14 = c.x;
    mark.worldMatrix._24 = c.height;
    mark.worldMatrix._34 = -50;
    // Preset 19 starts at -1, the value that stands for not drawn, so a mark passed over shows it.
    // Preset 9 brings 0.75, which the lighting must leave alone.
    mark.material.Emissive.r = c.material == 9 ? 0.75f : -1;
    ASSERT_EQ(mRenderer.apiAddShadingGroup(&mark, 1, 0), 0);
    ASSERT_EQ(mRenderer.list(Windows::RENDERLIST_LAND_LIGHTING).count, 1u);
    // The patch is chosen by x, not by the mark's patchX. In the last case patch 0 is prepared
    // while the mark belongs to patch 3, so it must be passed over.
    mRenderer.PrepareLightingForPatch(c.x > 1000 ? 10 : 0, 0, c.onLand);
    EXPECT_FLOAT_EQ(mark.material.Emissive.r, c.emissive) << c.x << " " << c.height;
    // The list still points to mark, which ends with this round of the loop, so it is emptied
    // first.
    mRenderer.flushScene();
  }
}

}  // namespace
