// Every effect type of the table requested with and without an owner and
// with no, a zero and a random block, on the synthetic map: null exactly
// where creation makes nothing, otherwise an effect of the right class;
// after 300 frames and the owner's end every node made is gone. Also: the
// same requests under the same seed give the same positions.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "effects/factory/effectsfactory.h"
#include "effects/geometry/geometrybuilder.h"
#include "effects/particles/particlesystem.h"
#include "effects_hooks.h"
#include "filledtable.h"
#include "geometry_fixture.h"
#include "logcapture.h"
#include "platform/settings/profile.h"
#include "scene/base/random.h"
#include "scene/node/boundingbox.h"
#include "settings_env.h"

namespace {

using namespace Windows;
using geometrytest::SyntheticMap;

enum class Block { None, Zero, Random };

// Hand-built types that read the block and the owner's command.
const std::set<int> kNeedBlockAndOwner = {18, 40, 41, 56, 57, 64, 385};

// One request of the test: each type is asked for six times, twice by owner and three times by
// block, and expectNull() judges the combination.
struct Request {
  int type;
  bool owner;
  Block block;
};

// The tests share one installed factory, made in SetUp() after the hooks it works with.
// expectNull() and expectedClass() form a model of creation, read partly from the table and partly
// from lists of types, against which the factory's answers are compared.
class EveryType : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // Written before the factory exists, because a factory reads "ShowAI" at its first request and
    // keeps that value.
    enVelkorProfile::WriteInt("Misc", "ShowAI", 0);
    setSceneHooks(&map);
    factory = createEffectsFactory();
  }
  void TearDown() override {
    // The reverse of SetUp(): the factory goes while the map is still installed as the scene's
    // hooks.
    deleteEffectsFactory();
    setSceneHooks(nullptr);
    SettingsTest::TearDown();
  }

  // Gives values within usable ranges: times 0 to 5, colours 0 to 1, index and repeat count 0 to
  // 2. The position has a negative z because the map's land lies towards -z. A generator with a
  // fixed seed repeats the same blocks on every run.
  static enEffectParameters randomBlock(std::mt19937& rng) {
    enEffectParameters p{};
    std::uniform_real_distribution<float> f(0.0f, 50.0f);
    p.time = f(rng) / 10;
    p.timeSpread = f(rng) / 10;
    p.speed = f(rng);
    p.step = f(rng);
    p.radius = f(rng);
    p.colorRed = f(rng) / 50;
    p.colorGreen = f(rng) / 50;
    p.colorBlue = f(rng) / 50;
    p.index = rng() % 3;
    p.repeatCount = static_cast<int32_t>(rng() % 3);
    p.position = D3DXVECTOR3(f(rng), f(rng), -f(rng));
    return p;
  }

  // Whether creation must give null for the request.
  static bool expectNull(const Request& r) {
    const enEffectsCreationParameters& d = rec(r.type);
    // Types with a rule of their own come first, since the class rules below would answer wrongly
    // for some of them; types 75 and 106, for example, give null whatever their class.
    switch (r.type) {
      case 1:
      case 5:
      case 36:
      case 118:
      case 78:
      case 228:
      case 126:
      case 224:
        return false;
      // Only the block matters here: with a zero block and no owner the effect is still made.
      case 11:
        return r.block == Block::None;
      case 65:
        return !r.owner;
      case 75:   // "ShowAI" is 0
      case 106:  // handed to the world
        return true;
      default:
        break;
    }
    // Both must be there. With a block and an owner, types 18, 40, 56 and 64 are made, while 41,
    // 57 and 385 still give null.
    if (kNeedBlockAndOwner.count(r.type)) {
      if (r.block == Block::None || !r.owner) return true;
      return r.type == 41 || r.type == 57 || r.type == 385;  // no bone, no camera
    }
    switch (d.effectClass) {
      case kEffectClassOrientedSprite:
      case kEffectClassLightSource:
      case kEffectClassSound:
      case kEffectClassEffectsEmitter:
        return false;
      case kEffectClassParticleSystem:
        // The cap is a static of the class, so one value switches the particle types on or off
        // together.
        return enSimpleParticleSystemEffect::intensityCap == 0.0f;
      case kEffectClassGeometry:
        // Unit models need their mesh, which this map lacks.
        return !(d.geometryKind == 4 || d.geometryKind == 5 || d.geometryKind == 6 ||
                 d.geometryKind == 8);
      case kEffectClassTrajectory:
        return r.type == 7 && !r.owner;  // a path mover needs its owner's path
      default:
        return true;
    }
  }

  // The class id creation must give, or 0 where the class is checked by type.
  static EN_CLASS_ID expectedClass(int type) {
    const enEffectsCreationParameters& d = rec(type);
    // Decided before the table is asked, as these types do not follow their effect class. Type 75
    // stays null in this fixture, so its id is not reached here.
    if (type == 75 || type == 78 || type == 228) return ENCLASS_STRING;
    if (type == 36 || type == 118 || type == 5 || type == 1 || type == 11 || type == 18 ||
        type == 126 || type == 224 || kNeedBlockAndOwner.count(type) || type == 65)
      return 0;
    switch (d.effectClass) {
      case kEffectClassOrientedSprite:
        return ENCLASS_ORIENTEDSPRITE;
      case kEffectClassParticleSystem:
        return ENCLASS_PARTICLESYSTEM;
      case kEffectClassLightSource:
        return ENCLASS_LIGHTSOURCE;
      case kEffectClassGeometry:
        switch (d.geometryKind) {
          case 4:
            return ENCLASS_ANIMATEDGEOMETRY;
          case 5:
            return ENCLASS_GEOMETRY;
          case 6:
            return ENCLASS_DUMMYEFFECT;
          case 8:
            return ENCLASS_DYNAMICGEOMETRY;
          default:
            return 0;
        }
      default:
        return 0;
    }
  }

  SyntheticMap map;
  effectstest::EffectsHooks effectsHooks;
  enTableEffectsFactory* factory = nullptr;
};

TEST_F(EveryType, CreatesEachTypeOrNullExactlyWhereNothingIsMade) {
  std::mt19937 rng(1234);
  seedSceneRand(99);
  // Counted before the first owner and target are made, so that a node left over by any type shows
  // as a surplus at the end.
  const int64_t liveAtStart = enTransform::liveNodes();
  for (int type = 0; type < kEffectTypeCount; ++type) {
    // The false argument makes the pointer take over the reference a new node starts with. Adding
    // another would leave the count at one after the pointer goes, and the node would stay alive.
    boost::intrusive_ptr<enTransform> owner{new enDummyEffect, false};
    boost::intrusive_ptr<enTransform> target{new enDummyEffect, false};
    D3DXVECTOR3 lo(-2, 0, -3), hi(2, 4, 3);
    owner->BoundingBox->setCorners(lo, hi);
    target->BoundingBox->setCorners(lo, hi);
    owner->setLocalPosition(50, 10, -50);
    target->setLocalPosition(150, 10, -200);
    // Effects made without an owner have no list to hold them; their one reference belongs to the
    // test, which has to update and release them itself.
    std::vector<enEffect*> loose;
    {
      LogCapture log;  // unknown classes and missing meshes are reported
      for (bool withOwner : {true, false})
        for (Block block : {Block::None, Block::Zero, Block::Random}) {
          const Request r{type, withOwner, block};
          enEffectParameters p = block == Block::Random ? randomBlock(rng) : enEffectParameters{};
          // Filled in again for every request, so that none depends on what an earlier one left in
          // the command.
          owner->CurrentCommand.Target = target.get();
          owner->CurrentCommand.Destination = D3DXVECTOR3(150, 10, -200);
          owner->CurrentCommand.Number = 2;
          enEffect* e =
              factory->apiAddEffect(EN_EFFECT_TYPE{type}, withOwner ? owner.get() : nullptr,
                                    block == Block::None ? nullptr : &p);
          SCOPED_TRACE(::testing::Message() << "type " << type << (withOwner ? " owned" : " loose")
                                            << " block " << static_cast<int>(block));
          // Fails both ways: on a null where an effect was due and on an effect where nothing
          // should be made.
          ASSERT_EQ(e == nullptr, expectNull(r));
          if (!e) continue;
          EXPECT_EQ(static_cast<int>(e->getType()), type);
          // An id of 0 means there is no expectation, so only the type is checked for such an
          // effect.
          if (const EN_CLASS_ID id = expectedClass(type)) {
            EXPECT_EQ(e->getClassID(), id);
          }
          if (!withOwner) loose.push_back(e);
        }
    }
    // 300 steps of 1/30 s are ten seconds. Owned effects are updated through their owner, loose
    // ones directly. A loose effect that reports its end is released at once and its slot set to
    // null through the reference, so that it is neither updated nor released again.
    for (int frame = 0; frame < 300; ++frame) {
      owner->apiUpdate(1.0f / 30);
      for (enEffect*& e : loose)
        if (e && e->apiUpdate(1.0f / 30) == kDeadResult) {
          e->Release();
          e = nullptr;
        }
    }
    for (enEffect* e : loose)
      if (e) e->Release();
    // The target's pointer is declared last and so goes first; the command must not name the node
    // by then.
    owner->CurrentCommand.Target = nullptr;
    // Ends the owned effects that outlived the frames, before the nodes are counted.
    owner->removeAllEffects();
  }
  EXPECT_EQ(enTransform::liveNodes(), liveAtStart);
}

TEST_F(EveryType, SwitchedOffParticlesGiveNull) {
  // Kept and put back at the end, since the static outlives this test. The checks in between are
  // EXPECTs, which do not return early and so cannot skip the restoring line.
  const float cap = enSimpleParticleSystemEffect::intensityCap;
  enSimpleParticleSystemEffect::intensityCap = 0;
  boost::intrusive_ptr<enTransform> owner{new enDummyEffect, false};
  for (int type = 0; type < kEffectTypeCount; ++type)
    if (rec(type).effectClass == kEffectClassParticleSystem && type != 75 && type != 106) {
      EXPECT_EQ(factory->apiAddEffect(EN_EFFECT_TYPE{type}, owner.get(), nullptr), nullptr) << type;
    }
  enSimpleParticleSystemEffect::intensityCap = cap;
}

// World positions after 300 frames of a run of requests under a seed.
std::vector<D3DXVECTOR3> runSeeded(enTableEffectsFactory* factory, uint32_t seed) {
  // Seeding first makes the run depend on the seed alone and not on what earlier tests drew.
  seedSceneRand(seed);
  std::vector<D3DXVECTOR3> out;
  boost::intrusive_ptr<enTransform> owner{new enDummyEffect, false};
  D3DXVECTOR3 lo(-2, 0, -3), hi(2, 4, 3);
  owner->BoundingBox->setCorners(lo, hi);
  std::vector<enEffect*> made;
  enEffectParameters p{};
  p.speed = 20;
  // Four types, five times each: 20 effects that differ only by what they draw from the random
  // sequence.
  for (int type : {304, 310, 329, 427})
    for (int n = 0; n < 5; ++n)
      made.push_back(factory->apiAddEffect(EN_EFFECT_TYPE{type}, owner.get(), &p));
  for (int t = 0; t < kEffectTypeCount; ++t)
    if (rec(t).effectClass == kEffectClassOrientedSprite && rec(t).localPositionType == 25)
      made.push_back(factory->apiAddEffect(EN_EFFECT_TYPE{t}, owner.get(), &p));
  for (int frame = 0; frame < 300; ++frame) owner->apiUpdate(1.0f / 30);
  for (enEffect* e : made) {
    D3DXVECTOR3 at(0, 0, 0);
    // The pointers in made hold no reference, so an effect that ended during the frames may be
    // freed. Its presence in the owner's list is checked before anything is read through it.
    if (e && owner->isEffectPresent(e)) e->getWorldPosition(&at);
    // An effect that is null or gone still gives an entry, the zero vector. A living one adds a
    // second entry with its scale in x, so an effect that survives in only one run changes the
    // list's length.
    out.push_back(at);
    if (e && owner->isEffectPresent(e)) out.push_back(D3DXVECTOR3(e->ShadingGroup.scale[0], 0, 0));
  }
  owner->removeAllEffects();
  return out;
}

TEST_F(EveryType, SameSeedSamePositions) {
  const auto first = runSeeded(factory, 7);
  const auto second = runSeeded(factory, 7);
  // Must hold before the loop, which indexes both lists by the length of the first.
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

}  // namespace
