// World tree: the grid of patches, feeding, removal and compaction, update
// cadence, transparency rules, searches, culling, picking and collision, on a
// fake grid of 100-unit land patches.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/base/hooks.h"
#include "engine/base/timer.h"
#include "scene/base/hooks.h"
#include "scene/node/boundingbox.h"
#include "scene/node/effect.h"
#include "scene/node/effectsfactory.h"
#include "scene/node/scenehooks.h"
#include "scene/world/mapscene.h"
#include "scene/world/world.h"

namespace {

using namespace Windows;

constexpr float kWorldSide = 100.0f;  // one land patch, x right, rows towards -z

// A land patch: a box over its square, counting its draws.
class FakeLand : public enDummyEffect {
 public:
  // Patch (1, 2) covers x 100 to 200 and z -300 to -200. The row is turned into a float before the
  // minus sign, because negating an unsigned value would wrap to a huge positive number.
  FakeLand(unsigned long x, unsigned long y) {
    BoundingBox->setCorners(D3DXVECTOR3(x * kWorldSide, 0, -(y + 1.0f) * kWorldSide),
                            D3DXVECTOR3((x + 1) * kWorldSide, 10, -float(y) * kWorldSide));
  }
  int Draw() override {
    ++draws;
    return 0;
  }
  int draws = 0;
};

// Stands in for the map the world is built on: it supplies the grid size, the land patches, the
// hex under a point and the god mode switch. It owns the patches and lets go of its references
// when destroyed.
class FakeView : public enWorldView {
 public:
  explicit FakeView(unsigned long side) : mSide(side) {
    // Filling row by row puts patch (x, y) at y * side + x, the index that both lookups use.
    for (unsigned long y = 0; y < side; ++y)
      for (unsigned long x = 0; x < side; ++x) mLand.push_back(new FakeLand(x, y));
  }
  ~FakeView() override {
    for (FakeLand* l : mLand) l->Release();
  }
  unsigned long patchColumns() override { return mSide; }
  unsigned long patchRows() override { return mSide; }
  enTransform* landPatch(unsigned long x, unsigned long y) override {
    // Anything beyond the grid gives null. The arguments are unsigned, so a negative index arrives
    // as a very large one and is refused too.
    return x < mSide && y < mSide ? mLand[y * mSide + x] : nullptr;
  }
  XPOS worldToLogic(const D3DXVECTOR3& p) override {
    // One hex equals one land patch here: (250, -150) becomes hex (2, 1).
    return XPOS(static_cast<int>(p.x / kWorldSide), static_cast<int>(-p.z / kWorldSide));
  }
  bool godMode() override { return god; }
  // For the tests' own use and without the range check of landPatch, so the caller must stay
  // inside the grid.
  FakeLand* land(unsigned long x, unsigned long y) { return mLand[y * mSide + x]; }
  bool god = false;

 private:
  unsigned long mSide;
  std::vector<FakeLand*> mLand;
};

// A node that counts its updates and can die or be crowded.
class Node : public enDummyEffect {
 public:
  // The box reaches radius to both sides in x and z and stands on the ground up to radius. It has
  // to be set before moveTo, which computes the merged box from it and the position.
  Node(float x, float z, float radius = 5.0f, int activity = 3,
       EN_CLASS_ID cls = ENCLASS_DUMMYEFFECT) {
    BoundingBox->setCorners(D3DXVECTOR3(-radius, 0, -radius), D3DXVECTOR3(radius, radius, radius));
    ActivityType = activity;
    setClassID(cls);
    moveTo(x, z);
  }
  void moveTo(float x, float z) {
    setLocalPosition(x, 0, z);
    recalculateMergedBBox();
  }
  // Keeps the length of every step, so a test can check both how often and with what time the
  // world updated the node. When dies is set, the result tells the world to drop it.
  uint32_t apiUpdate(float dt) override {
    steps.push_back(dt);
    return dies ? kDeadResult : 0;
  }
  using enTransform::setClassID;
  std::vector<float> steps;
  bool dies = false;
};

// Hooks: a view whose one side is the plane x = cullX (none while cullX is
// huge); every unit model's and geometry's mesh is hit at the box centre.
class Hooks : public enSceneHooks {
 public:
  bool currentCameraView(enCameraView* out) override {
    if (cullX >= 1.0e8f) return false;
    // The plane value is x - cullX, and positive means out of view: with 200, a node at 50 gives
    // -150 and is seen, one at 350 gives 150 and is not. The other three planes evaluate to -1e9
    // everywhere and cut nothing.
    out->sides[0] = D3DXPLANE(1, 0, 0, -cullX);
    for (int i = 1; i < 4; ++i) out->sides[i] = D3DXPLANE(0, 0, 0, -1.0e9f);
    return true;
  }
  int modelIntersection(enTransform*, D3DXVECTOR3* out, const D3DXVECTOR3&,
                        const D3DXVECTOR3&) override {
    *out = D3DXVECTOR3(0, 0, 0);
    return meshHit ? 1 : 0;
  }
  float cullX = 1.0e9f;
  bool meshHit = true;
};

// Reads meshHit from the Hooks object, so one switch turns off mesh hits for unit models and
// static geometry alike.
class GeometryHooks : public enBoxGeometryHooks {
 public:
  explicit GeometryHooks(const Hooks& hooks) : mHooks(hooks) {}
  int staticMeshIntersection(enTransform*, D3DXVECTOR3* out, const D3DXVECTOR3&,
                             const D3DXVECTOR3&) override {
    *out = D3DXVECTOR3(0, 0, 0);
    return mHooks.meshHit ? 1 : 0;
  }

 private:
  const Hooks& mHooks;
};

constexpr int kVegetationType = 600;
constexpr int kMovingType = 148;

// Makes kVegetationType the one type that the world treats as vegetation; other types, kMovingType
// among them, are ordinary.
class WorldFactory : public enEffectsFactory {
 public:
  int32_t getEffectUsageType(EN_EFFECT_TYPE t) override {
    return t == kVegetationType ? kUsageVegetation : kUsageOrdinary;
  }
};

class WorldTest : public ::testing::Test {
 protected:
  // The timer values are static and the frames of a test move them on, so they are reset for each
  // test. The tree comes last, once the hooks and the clock are in place.
  void SetUp() override {
    setSceneHooks(&hooks);
    enTimer::m_lastFrameTime = 10.0f;
    enTimer::m_lastFrameDelta = 0.05f;
    enTimer::TimeScale = 1.0f;
    world.initializeTree(&view);
  }
  // The world gives up its references first, then the fixture drops the ones from creation, and
  // the hooks go last because the nodes may need them until then.
  void TearDown() override {
    world.CleanUp();
    for (Node* n : nodes) n->Release();
    setSceneHooks(nullptr);
  }
  // The fixture keeps the creation reference until TearDown, so a test can still read a node after
  // the world has dropped it. With feed false the test sets the node up or feeds it itself.
  Node* add(Node* n, bool feed = true) {
    nodes.push_back(n);
    if (feed) world.feedTree(n);
    return n;
  }
  // Advances the clock and runs one frame.
  void frame(float step = 0.05f) {
    enTimer::m_lastFrameTime += step;
    world.Draw(1);
  }
  // Walks down from the root, taking the first child whose area box holds the centre of the
  // square. The land pointer is compared at the leaf, so the result is either the patch asked for
  // or null, never a neighbour.
  enWorldPatch* leaf(unsigned long x, unsigned long y) {
    for (enWorldPatch* c = world.root(); c;) {
      if (c->isLeaf()) return c->mLandPatch == view.land(x, y) ? c : nullptr;
      enWorldPatch* next = nullptr;
      const D3DXVECTOR3 p((x + 0.5f) * kWorldSide, 0, -(y + 0.5f) * kWorldSide);
      for (enWorldPatch* k : c->mChildren)
        if (k->mAreaBox->IsPointInside_BoxXZ(&p)) {
          next = k;
          break;
        }
      c = next;
    }
    return nullptr;
  }

  // The member order matters: geometryHooks refers to hooks, installedScene points at factory and
  // geometryHooks, and the world uses the view. Members are destroyed in reverse, so each user
  // goes before what it uses.
  Hooks hooks;
  GeometryHooks geometryHooks{hooks};
  WorldFactory factory;
  ScopedSceneHooks installedScene{
      {.effectsFactory = Quarn::hookTo<enEffectsFactory>(&factory),
       .boxGeometry = Quarn::hookTo<enBoxGeometryHooks>(&geometryHooks)}};
  FakeView view{4};
  enWorld world;
  std::vector<Node*> nodes;
};

// Splitting 4 x 4 land patches by quarters gives 1 + 4 + 16 = 21 patches, with land only checked
// on the 16 leaves. The land spans 0 to 400, and a margin of 150 on each side makes the root reach
// from -150 to 550.
TEST_F(WorldTest, GridOfFourByFourHasTwentyOnePatchesWithMargins) {
  enWorldPatch* root = world.root();
  ASSERT_NE(root, nullptr);
  int patches = 0, leaves = 0;
  std::vector<enWorldPatch*> todo{root};
  while (!todo.empty()) {
    enWorldPatch* p = todo.back();
    todo.pop_back();
    ++patches;
    if (p->isLeaf()) {
      ++leaves;
      EXPECT_NE(p->mLandPatch, nullptr);
    } else {
      for (enWorldPatch* c : p->mChildren) todo.push_back(c);
    }
  }
  EXPECT_EQ(patches, 21);
  EXPECT_EQ(leaves, 16);
  EXPECT_FLOAT_EQ(root->mAreaBox->Minimum.x, -150);
  EXPECT_FLOAT_EQ(root->mAreaBox->Maximum.x, 550);
  EXPECT_FLOAT_EQ(root->mAreaBox->Maximum.z, 150);
  EXPECT_FLOAT_EQ(root->mAreaBox->Minimum.z, -550);
  // Children in order: (0,0) (1,0) (1,1) (0,1) quarters.
  EXPECT_FLOAT_EQ(root->mChildren[1]->mAreaBox->Maximum.x, 550);
  EXPECT_FLOAT_EQ(root->mChildren[3]->mAreaBox->Minimum.z, -550);
  // Neighbours of leaf (1, 1): +z is row 0, +x column 2, -z row 2.
  enWorldPatch* l = leaf(1, 1);
  ASSERT_NE(l, nullptr);
  // Neighbours are numbered around the patch starting at +z and turning towards +x, so the odd
  // numbers are the diagonals: 1 is column 2 of row 0, and 7 is column 0 of row 0.
  EXPECT_EQ(l->mNeighbours[0], leaf(1, 0));
  EXPECT_EQ(l->mNeighbours[1], leaf(2, 0));
  EXPECT_EQ(l->mNeighbours[2], leaf(2, 1));
  EXPECT_EQ(l->mNeighbours[4], leaf(1, 2));
  EXPECT_EQ(l->mNeighbours[6], leaf(0, 1));
  EXPECT_EQ(l->mNeighbours[7], leaf(0, 0));
  // A corner leaf has nothing beyond the map.
  enWorldPatch* corner = leaf(0, 0);
  EXPECT_EQ(corner->mNeighbours[0], nullptr);
  EXPECT_EQ(corner->mNeighbours[6], nullptr);
  EXPECT_EQ(corner->mNeighbours[2], leaf(1, 0));
}

// Halving needs a side that is a power of two: 1 gives a root that is itself a leaf, 8 gives a
// tree, and 3 leaves the root null instead of building part of one.
TEST(WorldGrid, NonSquareOrNonPowerOfTwoGridGivesNoTree) {
  struct Case {
    unsigned long side;
    bool tree;
  };
  for (const Case& c : {Case{.side = 1, .tree = true}, Case{.side = 3, .tree = false},
                        Case{.side = 8, .tree = true}}) {
    FakeView view(c.side);
    enWorld world;
    world.initializeTree(&view);
    EXPECT_EQ(world.root() != nullptr, c.tree) << c.side;
    if (c.side == 1 && world.root()) {
      EXPECT_TRUE(world.root()->isLeaf());
    }
  }
}

TEST_F(WorldTest, FeedingPlacesSmallNodesInLeavesLargeOnesHigherAndRefusesOutsiders) {
  Node* small = add(new Node(250, -150));
  EXPECT_EQ(small->WorldPatch, leaf(2, 1));
  // With a radius of 400 this box spans x from -150 to 650, far more than a leaf, so the node
  // stays at the root although its centre lies over leaf (2, 1).
  Node* big = add(new Node(250, -150, 400));
  EXPECT_EQ(big->WorldPatch, world.root());
  Node* edge = add(new Node(-120, 100));  // inside the 150-unit margin
  EXPECT_EQ(edge->WorldPatch, leaf(0, 0));
  // The area ends at -150, so x = -200 is refused: feedTree returns 0 and the node gets no patch.
  Node* outside = add(new Node(-200, -100), false);
  EXPECT_EQ(world.feedTree(outside), 0);
  EXPECT_EQ(outside->WorldPatch, nullptr);
  // Listed by activity type, with one reference each.
  Node* moving = add(new Node(250, -150, 5, 1));
  EXPECT_EQ(leaf(2, 1)->mLists[1].count, 1u);
  // One reference is from creation and the other from the list.
  EXPECT_EQ(moving->mRefCount, 2u);
  // The leaf's merged box and its ancestors' now hold a tall node.
  Node* tall = add(new Node(50, -50, 5));
  tall->BoundingBox->setCorners(D3DXVECTOR3(-5, 0, -5), D3DXVECTOR3(5, 500, 5));
  // Changing the box of a node already in the tree does not move it or grow the patches. It is
  // taken out, its merged box is computed again, and feeding it then raises the boxes up to the
  // root.
  world.removeTransform(tall);
  tall->recalculateMergedBBox();
  world.feedTree(tall);
  EXPECT_GE(world.root()->mMergedBox->Maximum.y, 500);
}

// A radius of 300 would keep an ordinary node higher up. feedWater ignores the size and uses the
// leaf under the centre, here (1, 0).
TEST_F(WorldTest, WaterAlwaysGoesDownToALeaf) {
  Node* water = add(new Node(150, -50, 300), false);
  EXPECT_EQ(world.feedWater(water), 1);
  EXPECT_EQ(water->WorldPatch, leaf(1, 0));
}

// Removal clears the slot and counts it as garbage but leaves count alone, so the other entries
// keep their index. maintainObjects then fills the hole with the last entry: a, b, c becomes c, b.
TEST_F(WorldTest, RemovalLeavesAPlaceholderUntilMaintenance) {
  Node* a = add(new Node(50, -50));
  Node* b = add(new Node(60, -50));
  Node* c = add(new Node(70, -50));
  enNodeList& list = leaf(0, 0)->mLists[3];
  ASSERT_EQ(list.count, 3u);
  world.removeTransform(a);
  EXPECT_EQ(a->WorldPatch, nullptr);
  EXPECT_EQ(a->mRefCount, 1u);
  EXPECT_EQ(list.count, 3u);
  EXPECT_EQ(list.garbageCount, 1u);
  EXPECT_TRUE(list.isPlaceholder(0));
  // A removed entry is not removed twice.
  world.removeTransform(a);
  // The second call finds no patch on the node, so the garbage count stays at 1.
  EXPECT_EQ(list.garbageCount, 1u);
  world.root()->maintainObjects();
  EXPECT_EQ(list.count, 2u);
  EXPECT_EQ(list.items[0], c);
  EXPECT_EQ(list.items[1], b);
  EXPECT_EQ(list.updatedCount, 0u);
}

// The last item fills the hole at slot 0 and must bring its flag along. Flags 0, 0, 0, 1 become 1,
// 0, 0; if the flag stayed behind, the moved node would be updated twice in one frame.
TEST(WorldList, CompactionMovesTheUpdatedFlagsWithTheirItems) {
  enNodeList list;
  std::vector<enDummyEffect*> n(4);
  for (auto*& e : n) {
    e = new enDummyEffect;
    list.push(e);
  }
  std::fill(list.updated, list.updated + 4, 0);
  list.updated[3] = 1;  // only the last was updated this frame
  list.empty(0);
  list.collectGarbage();
  ASSERT_EQ(list.count, 3u);
  EXPECT_EQ(list.items[0], n[3]);
  EXPECT_EQ(list.updated[0], 1);
  EXPECT_EQ(list.updated[1], 0);
  EXPECT_EQ(list.updated[2], 0);
  // cleanUp drops the list's references; the loop after it drops the ones from creation.
  list.cleanUp();
  EXPECT_EQ(list.count, 0u);
  for (auto* e : n) e->Release();
}

// At capacity push returns false and takes no reference, so the caller still holds the only one
// and must release the node itself.
TEST(WorldList, AFullListRefusesTheNode) {
  enNodeList list;
  std::vector<enDummyEffect*> n;
  for (uint32_t i = 0; i < kWorldListCapacity; ++i) {
    n.push_back(new enDummyEffect);
    ASSERT_TRUE(list.push(n.back()));
  }
  auto* extra = new enDummyEffect;
  EXPECT_FALSE(list.push(extra));
  EXPECT_EQ(list.count, kWorldListCapacity);
  EXPECT_EQ(extra->mRefCount, 1u);
  list.cleanUp();
  for (auto* e : n) e->Release();
  extra->Release();
}

TEST_F(WorldTest, UpdateCadenceByActivityType) {
  Node* every = add(new Node(50, -50, 5, 0));
  Node* moving = add(new Node(50, -60, 5, 1));
  Node* still = add(new Node(50, -70, 5, 3));
  // Fed this frame: not updated again until maintenance.
  world.root()->apiUpdate(0.05f, 1);
  EXPECT_TRUE(every->steps.empty());
  // Sixteen frames of 0.0625 s. Activity 0 is updated on each of them. The timed pass needs 0.1 s,
  // which one frame does not reach but two do, giving 8 updates of 0.125 s. These steps are exact
  // in binary, so no rounding shifts the count.
  for (int i = 0; i < 16; ++i) frame(0.0625f);
  EXPECT_EQ(every->steps.size(), 16u);
  // The timed pass: at most every 0.1 s, with the time since the last one;
  // a moving node without commands only there.
  EXPECT_EQ(still->steps.size(), 8u);
  EXPECT_EQ(moving->steps.size(), 8u);
  for (float s : still->steps) EXPECT_FLOAT_EQ(s, 0.125f);
  // With an active command the node is updated on each frame. The next frame falls between two
  // timed passes, so moving goes to 9 while still stays at 8.
  moving->ActiveCommandsCount = 1;
  frame(0.0625f);
  EXPECT_EQ(moving->steps.size(), 9u);
  EXPECT_EQ(still->steps.size(), 8u);
  // A long gap gives at most one second.
  still->steps.clear();
  frame(5.0f);
  ASSERT_EQ(still->steps.size(), 1u);
  EXPECT_FLOAT_EQ(still->steps[0], 1.0f);
  moving->ActiveCommandsCount = 0;
}

TEST_F(WorldTest, InvisiblePatchesAreNeitherUpdatedByTheTimedPassNorDrawn) {
  hooks.cullX = 200;  // columns 2 and 3 are out of view
  Node* near = add(new Node(50, -50));
  Node* far = add(new Node(350, -50));
  // A step of 0.125 s is longer than the 0.1 s interval, so the timed pass runs on each of the
  // four frames.
  for (int i = 0; i < 4; ++i) frame(0.125f);
  EXPECT_EQ(near->steps.size(), 4u);
  EXPECT_TRUE(far->steps.empty());
  EXPECT_GT(view.land(0, 0)->draws, 0);
  EXPECT_EQ(view.land(3, 0)->draws, 0);
}

// When an update returns kDeadResult, the node loses its patch and the list's reference within
// that same frame. Its slot remains as garbage until the next frame compacts the list.
TEST_F(WorldTest, ADeadNodeLeavesAtOnceAndIsCompactedNextFrame) {
  Node* dying = add(new Node(50, -50, 5, 0));
  add(new Node(60, -50, 5, 0));
  frame();
  dying->dies = true;
  frame();
  enNodeList& list = leaf(0, 0)->mLists[0];
  EXPECT_EQ(dying->WorldPatch, nullptr);
  EXPECT_EQ(dying->mRefCount, 1u);
  EXPECT_EQ(list.garbageCount, 1u);
  // Compared after one more frame, to show that the dead node gets no further update.
  const size_t steps = dying->steps.size();
  frame();
  EXPECT_EQ(list.count, 1u);
  EXPECT_EQ(dying->steps.size(), steps);
}

TEST_F(WorldTest, VegetationTurnsSeeThroughNearAMovingNodeAndBack) {
  Node* tree = add(new Node(50, -50));
  // The type is set after add has already fed the node, so the node is taken out and fed again
  // with its type in place.
  tree->setType(EN_EFFECT_TYPE{kVegetationType});
  world.removeTransform(tree);
  world.feedTree(tree);
  Node* unit = add(new Node(120, -50, 5, 1));  // the neighbouring leaf
  unit->ActiveCommandsCount = 1;
  unit->moveTo(80, -50);
  // Three seconds of frames give the fade time to reach its end value. The unit stands 30 units
  // from the tree here; after the next move it is more than 250 away and the tree turns opaque
  // again.
  for (int i = 0; i < 24; ++i) frame(0.125f);
  EXPECT_FLOAT_EQ(tree->getTransparency(), kVegetationSeeThrough);
  EXPECT_EQ(tree->ShadingGroup.materialType, kVegetationSeeThroughMaterial);
  unit->moveTo(120, -300);
  for (int i = 0; i < 24; ++i) frame(0.125f);
  EXPECT_FLOAT_EQ(tree->getTransparency(), 1.0f);
  EXPECT_EQ(tree->ShadingGroup.materialType, kVegetationOpaqueMaterial);
  unit->ActiveCommandsCount = 0;
}

// Two moving nodes 70 units apart, both in the crowd script set, count as crowded. Without god
// mode they get material 16 and transparency 0.4; with it the material stays 0.
TEST_F(WorldTest, CrowdedNodesOfTheCrowdScriptSetTurnSeeThroughUnlessGodMode) {
  struct Case {
    bool god;
    EN_MATERIAL_TYPE expected;
  };
  for (const Case& c : {Case{.god = false, .expected = 16}, Case{.god = true, .expected = 0}}) {
    view.god = c.god;
    Node* a = add(new Node(50, -50, 5, 1));
    Node* b = add(new Node(120, -50, 5, 1));
    for (Node* n : {a, b}) {
      n->ScriptSetIndex = kCrowdScriptSet;
      n->setType(EN_EFFECT_TYPE{kMovingType});
      n->ActiveCommandsCount = 1;
    }
    for (int i = 0; i < 24; ++i) frame(0.125f);
    EXPECT_EQ(a->ShadingGroup.materialType, c.expected) << c.god;
    if (!c.god) {
      EXPECT_FLOAT_EQ(a->getTransparency(), 0.4f);
    }
    // The pair is taken out of the world, or it would still crowd the pair of the next pass. The
    // nodes themselves live on until TearDown.
    for (Node* n : {a, b}) {
      n->ActiveCommandsCount = 0;
      world.removeTransform(n);
    }
  }
}

// Vegetation is picked by the hex under it: the tree at (50, -50) is on hex (0, 0), which is
// listed, and the one at (250, -250) is on (2, 2), which is not. The change takes effect in the
// call itself, without a frame.
TEST_F(WorldTest, ForcedTransparencyByHexes) {
  Node* tree = add(new Node(50, -50), false);
  tree->setType(EN_EFFECT_TYPE{kVegetationType});
  world.feedTree(tree);
  Node* other = add(new Node(250, -250), false);
  other->setType(EN_EFFECT_TYPE{kVegetationType});
  world.feedTree(other);
  const float before = other->getTransparency();
  myList<XPOS> hexes;
  hexes.push_back(XPOS(0, 0));
  world.root()->forceTransparencyUpdate(0, 1, &hexes);
  EXPECT_FLOAT_EQ(tree->getTransparency(), kVegetationSeeThrough);
  EXPECT_FLOAT_EQ(other->getTransparency(), before);
  // With the switch at 0 no hex list is needed, and the tree goes back to opaque.
  world.root()->forceTransparencyUpdate(0, 0, nullptr);
  EXPECT_FLOAT_EQ(tree->getTransparency(), 1.0f);
}

TEST_F(WorldTest, SearchesAndRemovalsByParentTargetIdAndType) {
  Node* owner = add(new Node(50, -50));
  Node* a = add(new Node(60, -50), false);
  Node* b = add(new Node(350, -350), false);
  Node* c = add(new Node(250, -50), false);
  for (Node* n : {a, b}) {
    n->lua_setParent(owner);
    n->setType(EN_EFFECT_TYPE{7});
    world.feedTree(n);
  }
  c->setType(EN_EFFECT_TYPE{8});
  c->mId = 4242;
  c->CurrentCommand.Target = owner;
  world.feedTree(c);
  // Two effects of type 7 belong to the owner. A number of 1 still finds one and 2 finds none, so
  // the numbering starts at 0.
  unsigned long n = 1;
  EXPECT_NE(world.root()->findEffectOfParent(owner, EN_EFFECT_TYPE{7}, &n), nullptr);
  n = 2;
  EXPECT_EQ(world.root()->findEffectOfParent(owner, EN_EFFECT_TYPE{7}, &n), nullptr);
  EXPECT_EQ(world.root()->findTransform(4242), c);

  std::list<enTransform*> found;
  world.findEffectsByClassIDAndMaxDistance(&found, ENCLASS_DUMMYEFFECT, owner, 250);
  EXPECT_EQ(found.size(), 3u);  // owner, a and c; b is 424 units away

  // Type 0 matches any type: a and b go although both are of type 7. The node c only targets the
  // owner and has no parent, so it stays until the removal by target below.
  world.removeEffectsOfParent(owner, EN_EFFECT_TYPE{0});
  EXPECT_EQ(a->DeathFlag, 1);
  EXPECT_EQ(b->WorldPatch, nullptr);
  EXPECT_EQ(c->WorldPatch, leaf(2, 0));
  world.removeTargettingEffects(owner);
  EXPECT_EQ(c->WorldPatch, nullptr);
  EXPECT_EQ(c->DeathFlag, 1);
  world.removeTargettingEffects(nullptr);  // reported, nothing removed
  EXPECT_EQ(owner->WorldPatch, leaf(0, 0));
  // The cast selects the overload that removes by id instead of by node pointer.
  world.root()->removeTransform(static_cast<unsigned long>(owner->mId = 77));
  EXPECT_EQ(owner->WorldPatch, nullptr);
}

// The ray runs along x at height 5 and meets the box from 40 to 60 before the one from 140 to 160.
// Asking for a class passes over nearer nodes of other classes.
TEST_F(WorldTest, PickingFindsTheNearestNodeOfTheClassAsked) {
  Node* nearUnit = add(new Node(50, -50, 10, 3, ENCLASS_MESHINSTANCE));
  Node* farOther = add(new Node(150, -50, 10, 3, ENCLASS_GEOMETRY));
  // A ray along x at half their height, through both nodes.
  const D3DXVECTOR3 origin(-100, 5, -50);
  const D3DXVECTOR3 direction(1, 0, 0);
  enTransform* hit = nullptr;
  world.findNearestIntersectedTransform(&hit, &origin, &direction, ENCLASS_ANY);
  EXPECT_EQ(hit, nearUnit);
  world.findNearestIntersectedTransform(&hit, &origin, &direction, ENCLASS_GEOMETRY);
  EXPECT_EQ(hit, farOther);
  // The pointer still holds farOther from the search before, so null here shows that a search
  // without a result clears it.
  world.findNearestIntersectedTransform(&hit, &origin, &direction, ENCLASS_DUMMYEFFECT);
  EXPECT_EQ(hit, nullptr);  // no mesh to hit
  const D3DXVECTOR3 away(-1, 0, 0);
  world.findNearestIntersectedTransform(&hit, &origin, &away, ENCLASS_ANY);
  EXPECT_EQ(hit, nullptr);
  hooks.meshHit = false;  // the box is met but not the mesh
  world.findNearestIntersectedTransform(&hit, &origin, &direction, ENCLASS_ANY);
  EXPECT_EQ(hit, nullptr);
}

// Three nodes share one place and the segment passes down through them. The first is the one
// asking, the third is never made collidable, so the wall is the only valid answer.
TEST_F(WorldTest, CollisionSkipsItselfAndNodesThatDoNotCollide) {
  Node* self = add(new Node(150, -150, 10, 3, ENCLASS_MESHINSTANCE));
  Node* wall = add(new Node(150, -150, 10, 3, ENCLASS_MESHINSTANCE));
  Node* ghost = add(new Node(150, -150, 10, 3, ENCLASS_MESHINSTANCE));
  self->Collidable = wall->Collidable = 1;
  const D3DXVECTOR3 from(150, 100, -150), to(150, -10, -150);
  enTransform* out = nullptr;
  D3DXVECTOR3 hit(9, 9, 9);
  world.detectCollision(self, &out, &from, &to, &hit);
  EXPECT_EQ(out, wall);
  EXPECT_NE(out, ghost);
  out = nullptr;
  // This segment also points down at the boxes but ends at height 800, so it misses them; the test
  // covers a stretch between two points, not an endless ray.
  const D3DXVECTOR3 high(150, 900, -150), higher(150, 800, -150);
  world.detectCollision(self, &out, &high, &higher, &hit);
  EXPECT_EQ(out, nullptr);
}

// Outer objects live outside the tree but are updated with each frame. CleanUp drops the
// references on them and on listed nodes and clears the patch pointers. TearDown calls it again,
// so it must also work on an emptied world.
TEST_F(WorldTest, OuterObjectsAreUpdatedAndReleasedAndCleanUpEmptiesTheTree) {
  Node* sky = add(new Node(0, 0), false);
  sky->setType(EN_EFFECT_TYPE{ENET_EFFECT_GEOMETRY_SKY});
  world.addOuterObject(sky);
  Node* stray = add(new Node(0, 0), false);
  world.addOuterObject(stray);  // reported, added all the same
  EXPECT_EQ(world.outerObjects().size(), 2u);
  frame();
  EXPECT_EQ(sky->steps.size(), 1u);
  Node* listed = add(new Node(50, -50));
  world.CleanUp();
  EXPECT_EQ(world.root(), nullptr);
  EXPECT_TRUE(world.outerObjects().empty());
  EXPECT_EQ(sky->mRefCount, 1u);
  EXPECT_EQ(listed->mRefCount, 1u);
  EXPECT_EQ(listed->WorldPatch, nullptr);
}

// The overview picture leaves out the wire boxes of unit models: each one's
// box geometry is released and its pointer cleared; other nodes keep theirs.
TEST_F(WorldTest, StrategicScreenshotReleasesTheWireBoxesOfUnitModelsOnly) {
  struct Wires : enBoxGeometryHooks {
    enTransform* createBoxGeometry(const D3DXVECTOR3&, const D3DXVECTOR3&) override {
      return new enDummyEffect;
    }
  } wires;
  // Held in an optional so that the hooks can be removed before the end of the test. They replace
  // the fixture's set for that time, because makeVisuable needs a hook that creates geometry.
  std::optional<ScopedSceneHooks> wireHooks;
  wireHooks.emplace(SceneHooks{.effectsFactory = Quarn::hookTo<enEffectsFactory>(&factory),
                               .boxGeometry = Quarn::hookTo<enBoxGeometryHooks>(&wires)});
  // The two unit models sit in different leaves and in different activity lists, 3 and 0, so the
  // release has to go through the whole tree to find both.
  Node* near = add(new Node(50, -50, 5, 3, ENCLASS_MESHINSTANCE));
  Node* far = add(new Node(350, -350, 5, 0, ENCLASS_MESHINSTANCE));
  Node* other = add(new Node(150, -50));
  for (Node* n : {near, far, other}) n->BoundingBox->makeVisuable();
  ASSERT_NE(near->BoundingBox->DebugGeometry, nullptr);
  // One more reference, to see the box let its own go.
  enTransform* held = far->BoundingBox->DebugGeometry;
  // Keeps the geometry alive after the box lets go, so its reference count can still be read.
  held->AddRef();
  const uint32_t before = held->mRefCount;

  enMapScene scene(nullptr, nullptr, &world);
  {
    // Makes the scene the current view source for this block, so the release is reached through
    // viewSource(), while the second one further down calls the scene directly. The name hides the
    // fixture's view.
    ScopedEngineHooks view({.view = Quarn::hookTo<enViewSource>(&scene)});
    viewSource()->releaseModelGeometry();
  }
  wireHooks.reset();

  EXPECT_EQ(near->BoundingBox->DebugGeometry, nullptr);
  EXPECT_EQ(far->BoundingBox->DebugGeometry, nullptr);
  EXPECT_NE(other->BoundingBox->DebugGeometry, nullptr);
  EXPECT_EQ(held->mRefCount, before - 1);
  held->Release();
  // A second overview finds nothing more to release.
  enMapScene again(nullptr, nullptr, &world);
  again.releaseModelGeometry();
  EXPECT_EQ(near->BoundingBox->DebugGeometry, nullptr);
}

}  // namespace
