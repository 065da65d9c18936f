// Bone nodes of a unit model: the bone operations that reach a model's fire
// spots (adding the model's fire-spot effects, firing their shots, choosing
// the effect holder), bone searches, and a bone with too many bones below.
#include <gtest/gtest.h>

#include <string>

#include "logcapture.h"
#include "mesh_fake.h"
#include "scene/units/meshinstance.h"
#include "scene_fakes.h"

namespace {

using namespace scenetest;

constexpr int kModelType = 84;
constexpr int kSpotEffectA = 67;
constexpr int kSpotEffectB = 69;
constexpr int kFireCommand = 7;

// 0 root, 1 hub; below the hub three first fire spots (type 5), one second
// fire spot (type 6) and a gun (type 8).
const char* const kModel = R"(
bone root - 0 0 0 0
bone hub root 1 0 1 0
bone a0 hub 5 -1 2 0
bone a1 hub 5 0 2 0
bone a2 hub 5 1 2 0
bone b0 hub 6 0 2 1
bone gun hub 8 0 2 2
box hub 0 1 0 4 1 6
keys 1
anim 0 0 0
)";

class SpotFactory : public FakeFactory {
 public:
  bool getEffectDescription(EN_EFFECT_TYPE type, enEffectsCreationParameters* out) override {
    if (type != kModelType) return FakeFactory::getEffectDescription(type, out);
    *out = enEffectsCreationParameters{};
    out->fireSpotEffect1 = EN_EFFECT_TYPE{spotA};
    out->fireSpotEffect2 = EN_EFFECT_TYPE{kSpotEffectB};
    return true;
  }
  int count(int type, enTransform* owner) const {
    int n = 0;
    for (const Call& c : calls) n += c.type == type && c.owner == owner;
    return n;
  }
  int spotA = kSpotEffectA;
};

class BoneNode : public ::testing::Test {
 protected:
  BoneNode() {
    setSceneHooks(&hooks);
    registerScript(kTestSet, kFireCommand, {{.type = kTimer, .wait = 1, .time = 10}}, 0);
    mesh = makeMesh(kModel);
    D3DXVECTOR3 at(0, 0, 0);
    model = new enMeshInstance(mesh, &at, 1, kModelType);
    hub = model->getBone(1);
    hub->CurrentCommand.Type = EN_COMMAND_TYPE{kFireCommand};
  }
  ~BoneNode() override {
    model->Release();
    mesh->Release();
    hooks.clearWorld();
    setSceneHooks(nullptr);
    enTransform::ScriptSets[kTestSet].clear();
  }
  enBoneTransform* spot(int n) { return model->getBone(2 + n); }
  // A shot waiting at a bone, ready to run the fire command.
  enEffect* shotAt(enTransform* bone, int type = kBullet) {
    enEffect* e = factory.make(EN_EFFECT_TYPE{type}, nullptr);
    e->ScriptSetIndex = kTestSet;
    e->setTransformOwner(bone);
    bone->apiAddEffect(e);
    e->Release();
    return e;
  }
  static bool fired(const enEffect* e) { return e->CurrentCommand.Type == kFireCommand; }
  enAddResult op(int type, uint32_t index = 0) {
    enEffectParameters p{};
    p.index = index;
    return hub->apiAddEffect(EN_EFFECT_TYPE{type}, &p);
  }

  SpotFactory factory;
  ScopedSceneHooks installedScene{{.effectsFactory = Quarn::hookTo<enEffectsFactory>(&factory)}};
  FakeHooks hooks;
  enRigidSkinnedMesh* mesh = nullptr;
  enMeshInstance* model = nullptr;
  enBoneTransform* hub = nullptr;
};

TEST_F(BoneNode, FindsBonesBelowByTypeAndNumber) {
  EXPECT_EQ(hub->FindChildren(5, 0), spot(0));
  EXPECT_EQ(hub->FindChildren(5, 2), spot(2));
  EXPECT_EQ(hub->FindChildren(5, 3), nullptr);
  EXPECT_EQ(hub->FindChildren(6, 0), model->getBone(5));
  EXPECT_EQ(hub->lua_getBone(8, 0), model->getBone(6));
  EXPECT_EQ(hub->FindChildren(9, 0), nullptr);
}

TEST_F(BoneNode, FireSpotEffectsGoToEverySpotOfTheKind) {
  EXPECT_EQ(op(19), 0);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(factory.count(kSpotEffectA, spot(n)), 1) << n;
  EXPECT_EQ(op(68), 0);
  EXPECT_EQ(factory.count(kSpotEffectB, model->getBone(5)), 1);
  // 198 adds only where the effect is missing: twice is once.
  factory.calls.clear();
  D3DXVECTOR3 at(0, 0, 0);
  auto* fresh = new enMeshInstance(mesh, &at, 2, kModelType);
  enBoneTransform* bone = fresh->getBone(1);
  bone->apiAddEffect(EN_EFFECT_TYPE{198}, nullptr);
  bone->apiAddEffect(EN_EFFECT_TYPE{198}, nullptr);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(factory.count(kSpotEffectA, fresh->getBone(2 + n)), 1) << n;
  fresh->Release();
}

TEST_F(BoneNode, AModelWithoutASpotEffectAddsNothingButTheNumberedOneAsksForType0) {
  factory.spotA = 0;
  op(19);
  op(198);
  EXPECT_TRUE(factory.calls.empty());
  op(169, 1);
  ASSERT_EQ(factory.calls.size(), 1u);
  EXPECT_EQ(factory.calls[0].type, 0);
  EXPECT_EQ(factory.calls[0].owner, spot(1));
}

// A turret thrown off its destroyed model (debris) finishes its fire script
// on its own: re-arming its spots asks for no weapon effect, and so for no
// effect type the table lacks.
TEST_F(BoneNode, AThrownOffBoneReArmsNothing) {
  EXPECT_EQ(hub->apiAddEffect(EN_EFFECT_TYPE{16}, nullptr), 0);
  ASSERT_EQ(hub->getTransformOwner(), nullptr);
  factory.calls.clear();
  op(169, 1);
  op(171, 0);
  EXPECT_TRUE(factory.calls.empty());
}

TEST_F(BoneNode, Operation62FiresOnlyTheShotAtTheNumberedSpot) {
  enEffect* third = shotAt(spot(2));
  op(62, 1);
  EXPECT_FALSE(fired(third));
  enEffect* second = shotAt(spot(1));
  enEffect* notShot = shotAt(spot(1), kDummy);  // in front, but no projectile
  op(62, 1);
  EXPECT_TRUE(fired(second));
  EXPECT_FALSE(fired(notShot));
  EXPECT_FALSE(fired(third));
  // 362 takes the number from the bone's command: its index word, not the
  // order's number.
  hub->CurrentCommand.Number = 0;
  hub->CurrentCommand.HexX = 2;
  op(362);
  EXPECT_TRUE(fired(third));
}

TEST_F(BoneNode, Operation190ChoosesTheEffectHolder) {
  op(190, 1);
  EXPECT_EQ(hub->CurrentCommand.EffectHost, spot(1));
  factory.calls.clear();
  hub->apiAddEffect(EN_EFFECT_TYPE{kDummy}, nullptr);
  ASSERT_EQ(factory.calls.size(), 1u);
  EXPECT_EQ(spot(1)->effects().size(), 1u);
  op(190, 5);  // beyond the spots: unchanged
  EXPECT_EQ(hub->CurrentCommand.EffectHost, spot(1));
  op(191, 0);
  EXPECT_EQ(hub->CurrentCommand.EffectHost, model->getBone(5));
}

TEST_F(BoneNode, NothingHappensWithoutBonesOfTheKind) {
  enBoneTransform* leaf = spot(0);
  for (int type : {19, 68, 198, 199, 169, 171, 20, 14, 62, 63, 362, 363, 190, 191})
    EXPECT_EQ(leaf->apiAddEffect(EN_EFFECT_TYPE{type}, nullptr), 0) << type;
  EXPECT_TRUE(factory.calls.empty());
  EXPECT_EQ(leaf->CurrentCommand.EffectHost, leaf);
}

TEST_F(BoneNode, ABoneWithMoreThan40BonesBelowKeeps40AndLogs) {
  std::string text = "bone root - 0 0 0 0\n";
  for (int i = 0; i < 45; ++i) text += "bone s" + std::to_string(i) + " root 5 0 0 0\n";
  text += "box root 0 0 0 1 1 1\nkeys 1\nanim 0 0 0\n";
  LogCapture log;
  enRigidSkinnedMesh* wide = makeMesh(text);
  D3DXVECTOR3 at(0, 0, 0);
  auto* many = new enMeshInstance(wide, &at, 3, kModelType);
  EXPECT_EQ(many->getBone(0)->DescendantCount, enBoneTransform::kMaxDescendants);
  EXPECT_EQ(many->getBone(0)->FindChildren(5, 39), many->getBone(40));
  EXPECT_EQ(many->getBone(0)->FindChildren(5, 40), nullptr);
  EXPECT_TRUE(log.Has("45 bones below it"));
  many->Release();
  wide->Release();
}

}  // namespace
