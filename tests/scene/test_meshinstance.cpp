// Unit models over a skinned mesh made by the mesh writer: bone nodes, damage
// skins, fire and labels, bone searches, detached bones, shadows across land
// patches and the model's own effect types.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "mesh_fake.h"
#include "scene/units/meshinstance.h"
#include "scene_fakes.h"

namespace {

using namespace scenetest;

// Type number the model is built with; ModelFactory answers for it alone, so every other type
// keeps the base factory's description.
constexpr int kInstanceModelType = 84;
constexpr int kFire = 66;
constexpr int kLoaded = 67;
constexpr int kRole6Weapon = 69;
// Registered in both test sets, so the model and its bones all find a script for it.
constexpr int kScriptCommand = 7;

// 0 root, 1 hull, 2 turret1, 3 gun1, 4 spot1, 5 turret2, 6 gun2, 7 spot2,
// 8 rotor (role 2), 9 fan (role 12), 10 track (role 11).
const char* const kInstanceModel = R"(
bone root - 0 0 0 0
bone hull root 0 0 1 0
bone turret1 hull 3 -1 2 0
bone gun1 turret1 4 -1 2 1
bone spot1 gun1 5 -1 2 3
bone turret2 hull 3 1 2 0
bone gun2 turret2 4 1 2 1
bone spot2 gun2 5 1 2 3
bone rotor hull 2 0 3 -2
bone fan hull 12 0 3 -3
bone track hull 11 0 0 0
box hull 0 1 0 4 1 6
box rotor 0 3 -2 1 1 1
keys 1
anim 0 0 0
)";

// The same skeleton without the last four bones and with 300 along x.
const char* const kSmallShadow = R"(
bone root - 0 0 0 0
bone hull root 0 0 1 0
bone turret1 hull 3 -1 2 0
bone gun1 turret1 4 -1 2 1
bone spot1 gun1 5 -1 2 3
bone turret2 hull 3 1 2 0
bone gun2 turret2 4 1 2 1
box hull 0 0.1 0 4 0.1 6
keys 1
anim 0 0 0
)";

class ModelFactory : public FakeFactory {
 public:
  bool getEffectDescription(EN_EFFECT_TYPE type, enEffectsCreationParameters* out) override {
    // Only the unit's own type is described here; effect types such as kFire go to the base class,
    // which the tests rely on for their recording doubles.
    if (type != kInstanceModelType) return FakeFactory::getEffectDescription(type, out);
    *out = enEffectsCreationParameters{};
    out->scriptSet = EN_SCRIPTSET_TYPE{kTestSet};
    out->fireParticleEffect = EN_EFFECT_TYPE{kFire};
    out->fireSpotEffect1 = EN_EFFECT_TYPE{kLoaded};
    out->fireSpotEffect2 = EN_EFFECT_TYPE{kRole6Weapon};
    out->boneScriptSet3 = EN_SCRIPTSET_TYPE{kTestSet};
    out->boneScriptSet4 = EN_SCRIPTSET_TYPE{kTestSet};
    // Turrets (role 3) and guns (role 4) take kTestSet, and bones of other roles take kTestSet +
    // 1. The two numbers differ so that a test can tell which field a bone's set came from.
    out->boneScriptSetOther = EN_SCRIPTSET_TYPE{kTestSet + 1};
    return true;
  }
  // Counts creations since calls was last cleared, so a test that counts per case must clear the
  // list first.
  int count(int type) const {
    int n = 0;
    for (const Call& c : calls) n += c.type == type;
    return n;
  }
};

// Builds one model with known textures, scripts and factory for each test. The tests drive it
// through life, commands and effect types, then check its bones, its shading group and the calls
// the doubles recorded.
class MeshInstance : public ::testing::Test {
 protected:
  MeshInstance() {
    setSceneHooks(&hooks);
    hooks.poseBone = 0xFFFFFFFFu;
    // Scripts that wait, so a started command stays running.
    for (int set : {kTestSet, kTestSet + 1}) {
      registerScript(set, kScriptCommand, {{.type = kTimer, .wait = 1, .time = 10}}, 0);
      // Command 12 is the one a model starts when its life runs out; DeathAndStandingUp needs it
      // to have a script here.
      registerScript(set, 12, {{.type = kTimer, .wait = 1, .time = 10}}, 0);
    }
    mesh = makeMesh(kInstanceModel);
    auto* skin = new enTextureSkin2;
    for (auto& t : nation) t = new enTexture;
    for (auto& t : damage) t = new enTexture;
    // Slot n holds nation[n], so tests can tell by pointer which skin the model chose. The five
    // damage textures are likewise indexed by DamageAmount, 0 for whole to 4 for dead.
    for (uint32_t n = 0; n < 4; ++n) skin->mTextures[n] = nation[n];
    for (uint32_t a = 0; a < 5; ++a) skin->mDamageTextures[a] = damage[a];
    mesh->skin = skin;
    D3DXVECTOR3 at(0, 0, 0);
    // The model comes last: its textures, bone script sets and bone nodes are already checked
    // right after construction, so the skin, scripts and factory must be in place by now.
    model = new enMeshInstance(mesh, &at, 1234, kInstanceModelType);
  }
  // The model is released before the mesh it was built on. The script sets are static and outlive
  // the fixture, so they are emptied here to keep these scripts out of later tests.
  ~MeshInstance() override {
    model->Release();
    mesh->Release();
    hooks.clearWorld();
    setSceneHooks(nullptr);
    enTransform::ScriptSets[kTestSet].clear();
    enTransform::ScriptSets[kTestSet + 1].clear();
  }

  // The qualified call uses enTransform's own search on this one node, past any override in the
  // model or bone class. It gives null when the node carries no such effect.
  enEffect* firstChild(enTransform* node, int type) {
    return node->enTransform::apiFindEffect(EN_EFFECT_TYPE{type}, 0);
  }
  // Goes through the model's own apiAddEffect, which turns its special type numbers into work on
  // bones; p may stay null for types that need no parameters.
  void add(int type, enEffectParameters* p = nullptr) {
    model->apiAddEffect(EN_EFFECT_TYPE{type}, p);
  }

  ModelFactory factory;
  // Declared after factory because it takes its address: members are built in this order and
  // destroyed in reverse, so the hook goes before the factory does.
  ScopedSceneHooks installedScene{{.effectsFactory = Quarn::hookTo<enEffectsFactory>(&factory)}};
  FakeHooks hooks;
  enRigidSkinnedMesh* mesh = nullptr;
  enTexture* nation[4] = {};
  enTexture* damage[5] = {};
  enMeshInstance* model = nullptr;
};

TEST_F(MeshInstance, BuildsBoneNodesFromTheSkeleton) {
  EXPECT_EQ(model->getClassID(), ENCLASS_MESHINSTANCE);
  EXPECT_EQ(model->mId, 1234);
  ASSERT_EQ(model->boneCount(), 11u);
  EXPECT_EQ(model->getBone(1)->getClassID(), 7u);
  EXPECT_EQ(model->getBone(1)->getTransformOwner(), model);
  // Every bone from 2 to 10 hangs below the hull, directly or through a turret or gun, which makes
  // 9.
  EXPECT_EQ(model->getBone(1)->DescendantCount, 9u);
  EXPECT_EQ(model->getBone(2)->Descendants[0], model->getBone(3));
  EXPECT_EQ(model->getBone(2)->ScriptSetIndex, kTestSet);
  EXPECT_EQ(model->getBone(8)->ScriptSetIndex, kTestSet + 1);
  EXPECT_EQ(model->getBone(8)->OrientationMode, 4);
  EXPECT_EQ(model->ShadingGroup.boneCount, 11u);
  // Two boxes of 12 triangles each.
  EXPECT_EQ(model->ShadingGroup.primitiveCount, 24u);
  EXPECT_EQ(model->ShadingGroup.textures[0], nation[EN_TEXTURESKIN_NATION0]);
  EXPECT_EQ(model->ShadingGroup.textures[1], damage[0]);
  // The hull box is 6 deep and centred on z 0, so it reaches 3.
  EXPECT_FLOAT_EQ(model->BoundingBox->Maximum.z, 3);
  // Bone nodes report the pose: the fire spot at its bind place.
  D3DXMATRIX pose;
  ASSERT_TRUE(model->bonePose(4, &pose));
  EXPECT_NEAR(pose._43, 3, 1e-5);
  EXPECT_FALSE(model->bonePose(11, &pose));
}

TEST_F(MeshInstance, DamageSkinsByLife) {
  struct Case {
    float life;
    uint32_t amount;
  };
  // Each quarter includes its lower bound: 0.75 is still amount 0 and 0.7499 is 1. Any life above
  // zero stops at 3; 4 is kept for zero and below.
  const Case cases[] = {{1.0f, 0},    {0.75f, 0}, {0.7499f, 1}, {0.5f, 1}, {0.25f, 2},
                        {0.2499f, 3}, {1e-6f, 3}, {0.0f, 4},    {-1.0f, 4}};
  for (const Case& c : cases) {
    model->setLifeAmount(c.life);
    EXPECT_EQ(model->DamageAmount, c.amount) << c.life;
    EXPECT_EQ(model->ShadingGroup.textures[1], damage[c.amount]) << c.life;
  }
  model->Nationality = EN_TEXTURESKIN_NATION1;
  // A changed Nationality shows in textures[0] once the life is set again.
  model->setLifeAmount(0.6f);
  EXPECT_EQ(model->ShadingGroup.textures[0], nation[EN_TEXTURESKIN_NATION1]);
}

TEST_F(MeshInstance, FireIntensitiesByLife) {
  struct Case {
    float life;
    bool burns;
    float intensity;
  };
  // Fire burns strictly between 0 and 0.4. Intensity grows as life falls, but not along one
  // straight line: from 0.39 to 0.1 it gains 0.3, and the next 0.05 gains 0.1.
  const Case cases[] = {{0.39f, true, 0.3f},
                        {0.1f, true, 0.6f},
                        {0.05f, true, 0.7f},
                        {0.4f, false, 0},
                        {0.0f, false, 0}};
  for (const Case& c : cases) {
    // Without clearing both the effects and the calls, a fire from the previous case would be
    // found again and the count would carry over.
    model->removeAllEffects();
    factory.calls.clear();
    model->setFireEffectParams(c.life);
    EXPECT_EQ(factory.count(kFire), c.burns ? 1 : 0) << c.life;
    auto* fire = dynamic_cast<RecordingEffect*>(firstChild(model, kFire));
    ASSERT_EQ(fire != nullptr, c.burns) << c.life;
    if (fire) {
      EXPECT_NEAR(fire->intensity, c.intensity, 1e-5) << c.life;
    }
  }
  // A burning model told 0.4 finishes its fire with intensity 0; below 0
  // the intensity is held at 1.
  model->setFireEffectParams(0.2f);
  auto* fire = dynamic_cast<RecordingEffect*>(firstChild(model, kFire));
  ASSERT_NE(fire, nullptr);
  model->setFireEffectParams(0.4f);
  EXPECT_EQ(fire->particleFlags, 3u);
  EXPECT_EQ(fire->intensity, 0);
  // The finished fire is still attached, so the same object takes the new intensity.
  model->setFireEffectParams(-0.2f);
  EXPECT_EQ(fire->intensity, 1.0f);
}

TEST_F(MeshInstance, HitPointLabels) {
  model->enTransform::apiAddEffect(EN_EFFECT_TYPE{kHitPointLabelEffectType}, nullptr);
  auto* label = dynamic_cast<RecordingEffect*>(firstChild(model, kHitPointLabelEffectType));
  ASSERT_NE(label, nullptr);
  model->lua_setLifeParams(10, 0.25f);
  EXPECT_EQ(model->HitPoints, 10u);
  // 10 points at life 0.25 are 2.5, rounded up to 3, hence three marks.
  EXPECT_EQ(label->text, "\x7F\x7F\x7F");
  {
    // The engine lives only in this block, so its by-numbers setting does not reach the label
    // check after it.
    enEngine engine;
    engine.mParams.HitPointsByNumbers = 1;
    model->updateHitPointsIndicator();
    EXPECT_EQ(label->text, "3");
  }
  model->lua_setLifeParams(1000, 1.0f);
  EXPECT_EQ(label->text.size(), kMaxLabelLength);
  // Halves round away from zero, on both sides.
  EXPECT_EQ(vRound(2.5f), 3);
  EXPECT_EQ(vRound(-2.5f), -3);
  EXPECT_EQ(vRound(2.49f), 2);
}

TEST_F(MeshInstance, BoneSearches) {
  // The index counts bones of the given role from 0 in skeleton order; one past the last, a
  // negative index or an unknown role gives null.
  EXPECT_EQ(model->apiGetBone(kBoneFireSpot, 0), model->getBone(4));
  EXPECT_EQ(model->apiGetBone(kBoneFireSpot, 1), model->getBone(7));
  EXPECT_EQ(model->apiGetBone(kBoneFireSpot, 2), nullptr);
  EXPECT_EQ(model->findBone(kBoneTurret, 1), model->getBone(5));
  EXPECT_EQ(model->findBone(kBoneTurret, -1), nullptr);
  EXPECT_EQ(model->lua_getBone(99, 0), nullptr);
  // Loading fills fire spots one at a time.
  EXPECT_EQ(model->apiFindLoadedFireSpot1(), nullptr);
  add(170);
  EXPECT_EQ(model->apiFindLoadedFireSpot1(), model->getBone(4));
  EXPECT_EQ(model->apiFindFreeFireSpot1(), model->getBone(4));
}

TEST_F(MeshInstance, DetachedBoneDrawsAtItsWorldPlace) {
  model->setLocalPosition(100, 0, 0);
  enBoneTransform* rotor = model->getBone(8);
  // With no owner the local transform set below is the bone's world transform, so the model's 100
  // along x must not reach it.
  rotor->setTransformOwner(nullptr);
  D3DXMATRIX free;
  D3DXMatrixTranslation(&free, 0, 50, 0);
  rotor->setLocalTransform(&free);
  model->recalculateSkelet(0);
  model->Draw();
  // Attached bones carry the model's place; the detached one its own.
  const D3DMATRIX& fan = model->PaletteMatrices[9];
  const D3DMATRIX& freeBone = model->PaletteMatrices[8];
  EXPECT_NEAR(fan._14, 100, 1e-4);  // transposed: translation in column 4
  EXPECT_NEAR(freeBone._14, 0, 1e-4);
  EXPECT_NEAR(freeBone._24, 50 - 3, 1e-4);  // world place minus the bind place
  ASSERT_FALSE(hooks.queued.empty());
}

TEST_F(MeshInstance, ShadowsSpreadAcrossPatchEdges) {
  hooks.patchWidth = 1000;
  hooks.patchDepth = 1000;
  enRigidSkinnedMesh* shadowMesh = makeMesh(kSmallShadow);
  D3DXVECTOR3 at(0, 0, 0);
  auto* shadow = new enMeshInstance(shadowMesh, &at, 0, kInstanceModelType);
  shadow->setRenderType(1);
  // Owned by the model, the shadow follows it; the cases below move only the model.
  shadow->setTransformOwner(model);
  struct Case {
    const char* name;
    float x, z;
    std::vector<std::pair<int, int>> patches;
  };
  // R = 200 (no reach bone): column (x + 200) / 1000, row (200 - z) / 1000.
  const Case cases[] = {
      {"dx 150, dz 450", 950, -1250, {{1, 1}, {0, 1}}},
      {"dx 450, dz 450", 1250, -1250, {{1, 1}}},
      {"dx 150, dz 150", 950, -950, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}},
  };
  LogCapture log;
  for (const Case& c : cases) {
    model->setLocalPosition(c.x, 0, c.z);
    hooks.queued.clear();
    shadow->Draw();
    std::vector<std::pair<int, int>> drawn;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (auto& [group, queue] : hooks.queued) {
      drawn.push_back({group->patchX, group->patchY});
      // The bones hold the projector's whole transform: the skinning
      // program's projection must leave them as they are.
      EXPECT_EQ(std::memcmp(&group->projectionMatrix, &identity, sizeof identity), 0) << c.name;
    }
    EXPECT_EQ(drawn, c.patches) << c.name;
  }
  // The skeletons differ: told once per draw, drawn with the smaller count.
  EXPECT_TRUE(log.Has("Incompatibilities in Unit&Shadow skelet structures"));
  EXPECT_EQ(shadow->ShadingGroup.boneCount, 7u);
  shadow->Release();
  shadowMesh->Release();
}

TEST_F(MeshInstance, RotationsByRole) {
  // Both starts together use the two scripted values, and the stops draw none, as the count at the
  // end checks.
  ScriptedRandom random({3, 1 << 30});
  add(213);
  add(215);
  ASSERT_NE(firstChild(model->getBone(8), 217), nullptr);
  ASSERT_NE(firstChild(model->getBone(9), 217), nullptr);
  add(214);
  EXPECT_EQ(firstChild(model->getBone(8), 217), nullptr);
  EXPECT_NE(firstChild(model->getBone(9), 217), nullptr);
  add(216);
  EXPECT_EQ(firstChild(model->getBone(9), 217), nullptr);
  EXPECT_EQ(random.draws, 2u);
}

TEST_F(MeshInstance, NumberedStartsOnGunsAndTurrets) {
  // The model runs the command the bones get copies of.
  enCommandData running = command(kScriptCommand);
  model->apiExecuteCommand(&running, 0);
  ASSERT_NE(model->Script, nullptr);
  struct Case {
    int type;
    uint32_t n;
    int bone;  // -1: none starts
  };
  // Type 244 counts guns from 1, so 0 starts none; type 281 counts turrets from 0. Numbers past
  // the last bone start nothing.
  const Case cases[] = {{244, 0, -1}, {244, 1, 3}, {244, 2, 6}, {244, 3, -1},
                        {281, 0, 2},  {281, 1, 5}, {281, 2, -1}};
  for (const Case& c : cases) {
    // Empties every bone first, so a script found afterwards was started by this case.
    for (uint32_t b = 0; b < model->boneCount(); ++b) model->getBone(b)->flushCommandsList();
    enEffectParameters p;
    p.index = c.n;
    add(c.type, &p);
    for (uint32_t b = 0; b < model->boneCount(); ++b)
      EXPECT_EQ(model->getBone(b)->Script != nullptr, static_cast<int>(b) == c.bone)
          << c.type << " n " << c.n << " bone " << b;
    if (c.bone >= 0) {
      EXPECT_EQ(model->getBone(c.bone)->CurrentCommand.HexX, static_cast<int>(c.n));
    }
  }
  // A gun already running keeps its command; the copy waits in its queue.
  enBoneTransform* gun = model->getBone(3);
  enEffectParameters first;
  first.index = 1;
  add(244, &first);
  ASSERT_NE(gun->Script, nullptr);
  // Marks the model's command, so the copy made by the second start can be told from the one
  // already running.
  model->CurrentCommand.Number = 42;
  add(244, &first);
  EXPECT_NE(gun->CurrentCommand.Number, 42);
  ASSERT_EQ(gun->CommandQueue.size(), 1u);
  EXPECT_EQ(gun->CommandQueue.front().Number, 42);
}

TEST_F(MeshInstance, LoadingFireSpots) {
  add(170);
  add(170);
  add(170);
  // Three loadings meet two fire spots, so the third adds nothing.
  EXPECT_EQ(factory.count(kLoaded), 2);
  model->CurrentCommand.HexX = 5;
  add(372);
  EXPECT_EQ(factory.count(kLoaded), 2);
  // Type 372 picks the spot by the command's HexX, counted from 0: 5 has no spot, 1 is bone 7. The
  // parameters' spotEffectType names the effect put there.
  model->CurrentCommand.HexX = 1;
  enEffectParameters p;
  p.spotEffectType = 71;
  add(372, &p);
  EXPECT_NE(firstChild(model->getBone(7), 71), nullptr);
}

TEST_F(MeshInstance, DeathAndStandingUp) {
  model->lua_setLifeParams(10, 0.5f);
  model->lua_applyDamage(0.5f);
  EXPECT_EQ(model->LifeAmount, 0);
  EXPECT_EQ(model->DamageAmount, 4u);
  EXPECT_EQ(model->CurrentCommand.Type, 12);
  ASSERT_NE(model->Script, nullptr);
  // Damage to a dead model starts no second death.
  model->flushCommandsList();
  model->lua_applyDamage(0.5f);
  EXPECT_EQ(model->Script, nullptr);
  // Life again: it stands up and shows the skin of that life.
  factory.calls.clear();
  // Effect 16 detaches the bone, which gives the revival something to put back.
  model->getBone(8)->apiAddEffect(EN_EFFECT_TYPE{16}, nullptr);
  ASSERT_EQ(model->getBone(8)->getTransformOwner(), nullptr);
  model->lua_setLifeParams(10, 0.6f);
  EXPECT_EQ(model->getBone(8)->getTransformOwner(), model);
  EXPECT_EQ(model->DamageAmount, 1u);
  EXPECT_EQ(model->ShadingGroup.textures[1], damage[1]);
}

TEST_F(MeshInstance, PlacementAndDebris) {
  // A Value of -1 makes type 380 leave the model where it is; with 0 it moves to Destination.
  model->CurrentCommand.Value = -1;
  model->CurrentCommand.Destination = D3DXVECTOR3(5, 0, 5);
  add(380);
  D3DXVECTOR3 at;
  model->getWorldPosition(&at);
  EXPECT_EQ(at, D3DXVECTOR3(0, 0, 0));
  model->CurrentCommand.Value = 0;
  add(380);
  model->getWorldPosition(&at);
  EXPECT_EQ(at, D3DXVECTOR3(5, 0, 5));

  // Debris with no scatter: no draw, every piece lands 2 off on both axes.
  ScriptedRandom random;
  enEffectParameters p;
  p.radius = 0;
  D3DXVECTOR3 spot;
  // Read before type 42 runs, since that detaches the piece and sends it off; the landing place is
  // measured from here.
  model->getBone(4)->getWorldPosition(&spot);
  add(42, &p);
  EXPECT_EQ(random.draws, 0u);
  enBoneTransform* piece = model->getBone(4);
  EXPECT_EQ(piece->getTransformOwner(), nullptr);
  EXPECT_NEAR(piece->CurrentCommand.Destination.x, spot.x + 2, 1e-4);
  EXPECT_NEAR(piece->CurrentCommand.Destination.z, spot.z + 2, 1e-4);
}

TEST_F(MeshInstance, AnimationThatCannotPlayEndsItsWait) {
  model->Animation.CurrentAnimation = 9;  // not in the mesh's table
  // Repeats are still owed, so the wait can only end because the animation is missing; otherwise
  // the script would wait for good.
  model->Animation.AnimationRepeats = 3;
  model->WaitValue = kWaitAnimation;
  model->recalculateSkelet(0.1f);
  EXPECT_EQ(model->WaitValue, 0u);
}

}  // namespace
