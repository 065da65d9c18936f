// The effects emitter and the simple effects container on the real factory
// with two records of its table replaced: an emitter of class code 9 and a
// plain effect whose builder records the box its owner points to.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <list>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "effects/control/container.h"
#include "effects/control/emitter.h"
#include "effects/factory/effectsfactory.h"
#include "effects_hooks.h"
#include "scene/node/boundingbox.h"
#include "scene_fakes.h"
#include "settings_env.h"

namespace {

using namespace Windows;
using scenetest::FakeHooks;
using scenetest::LiveCounter;
using scenetest::RecordingEffect;

// Runs the effects emitter and the simple effects container against the real factory, with a
// builder that records what it is asked to make. The fixture gives one type a class 9 record and
// puts the recording builder on the type it emits and on the container's ground type. Updating an
// emitter or initialising a container then goes through the factory into that builder, which adds
// to the shared spawns list. The fake hooks supply the land height and hold the effects set free
// in the world, so they must be cleared before the fixture goes away.
constexpr int32_t kEmitterType = 1700;
constexpr int32_t kPlainType = 1701;

// A map whose land rises along x and z.
class SlopedHooks : public FakeHooks {
 public:
  // The two slopes differ, so swapped coordinates give another height: at x 10, z -20 the land is
  // 5 - 5 + 1 = 1.
  float landLevel(float x, float z) override { return 0.5f * x + 0.25f * z + 1.0f; }
};

class EmitterTest : public testenv::SettingsTest {
 protected:
  // What the builder saw at the moment of creation. The emitter changes its box pointer and the
  // effect's owner around a spawn, so these can't be read back afterwards.
  struct Spawn {
    enTransform* owner;
    enBoundingBox* box;  // the owner's box at creation
    // True when the builder got a parameter block; the emitter passes none, the container passes
    // one.
    bool hadBlock;
    D3DXVECTOR3 position;  // the block's position
    // A plain pointer that holds no reference. It is valid only while the world or an owner keeps
    // the effect, so don't follow it after clearWorld().
    enEffect* effect;
  };

  EmitterTest() {
    setSceneHooks(&hooks);
    factory = createEffectsFactory();
    // The record starts out zeroed, so fields not set here stay 0, including lifeTime.
    enEffectsCreationParameters emitter;
    emitter.effectClass = kEffectClassEffectsEmitter;
    emitter.emittedEffectType = EN_EFFECT_TYPE{kPlainType};
    emitter.effectsPerSecond = 4.0f;
    emitter.activityType = 2;
    factory->setEffectDescription(EN_EFFECT_TYPE{kEmitterType}, &emitter);
    // Builds the same recording effect whatever type or record it is given, which lets one
    // function serve both types. It captures the fixture, so the factory must be gone before the
    // fixture is.
    const auto record = [this](enTableEffectsFactory&, EN_EFFECT_TYPE,
                               const enEffectsCreationParameters&, enTransform* owner,
                               enEffectParameters* p) -> enEffect* {
      auto* e = new RecordingEffect;
      if (owner) e->setTransformOwner(owner);
      spawns.push_back({owner, owner ? owner->BoundingBox : nullptr, p != nullptr,
                        p ? p->position : D3DXVECTOR3(0, 0, 0), e});
      return e;
    };
    factory->setTypeBuilder(EN_EFFECT_TYPE{kPlainType}, record);
    factory->setTypeBuilder(EN_EFFECT_TYPE{kContainerGroundEffectType}, record);
  }
  ~EmitterTest() override {
    // Lets the world's effects go while the factory and hooks still exist. The hooks are a member,
    // destroyed after this body, so the global pointer to them is cleared last.
    hooks.clearWorld();
    deleteEffectsFactory();
    setSceneHooks(nullptr);
  }

  // An emitter made by the factory; the caller holds the only reference.
  boost::intrusive_ptr<enEffectsEmitter> makeEmitter() {
    enEffect* e = factory->apiAddEffect(EN_EFFECT_TYPE{kEmitterType}, nullptr, nullptr);
    auto* emitter = dynamic_cast<enEffectsEmitter*>(e);
    // An expectation and not an assertion, because a GoogleTest assertion can't be used in a
    // function that returns a value.
    EXPECT_NE(emitter, nullptr);
    // The false takes over the reference the factory returned. Adding another would keep the
    // emitter alive for good and upset the live counts.
    return boost::intrusive_ptr<enEffectsEmitter>(emitter, false);
  }

  SlopedHooks hooks;
  effectstest::EffectsHooks effectsHooks;
  enTableEffectsFactory* factory = nullptr;
  std::vector<Spawn> spawns;
};

TEST_F(EmitterTest, FactoryBuildsClassNineFromItsRecord) {
  enDummyEffect owner;
  enEffect* e = factory->apiAddEffect(EN_EFFECT_TYPE{kEmitterType}, &owner, nullptr);
  auto* emitter = dynamic_cast<enEffectsEmitter*>(e);
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(emitter->getType(), kEmitterType);
  EXPECT_EQ(emitter->getTransformOwner(), &owner);
  EXPECT_EQ(owner.effects().front(), emitter);
  EXPECT_EQ(emitter->mEmittedType, kPlainType);
  EXPECT_FLOAT_EQ(emitter->mRate, 4.0f);
  EXPECT_FLOAT_EQ(emitter->mRateScale, 1.0f);
  EXPECT_EQ(emitter->getClassID(), ENCLASS_TRANSFORM);
  EXPECT_EQ(emitter->ActivityType, 2);
  // The record's lifeTime of 0 means no end, not an immediate one.
  EXPECT_EQ(emitter->LifeTime, kNeverDies);
  // The owner is a local object, so its effect is let go while it still exists.
  owner.removeAllEffects();
}

TEST_F(EmitterTest, SpawnsAtItsRateAndKeepsTheRemainder) {
  auto emitter = makeEmitter();
  // Rate 4: a period of 0.25 s.
  EXPECT_EQ(emitter->apiUpdate(0.1f), 0u);
  EXPECT_EQ(emitter->apiUpdate(0.1f), 0u);
  EXPECT_TRUE(spawns.empty());
  // The third step brings the time to 0.3 s, past the 0.25 s period, so one effect is due.
  EXPECT_EQ(emitter->apiUpdate(0.1f), 0u);
  EXPECT_EQ(spawns.size(), 1u);
  // 0.3 - 0.25 leaves 0.05 s for the next update. Dropping it would make the real rate depend on
  // the frame time.
  EXPECT_NEAR(emitter->mAccumulator, 0.05f, 1e-5f);
  for (const Spawn& s : spawns) EXPECT_FALSE(s.hadBlock);

  spawns.clear();
  auto second = makeEmitter();
  second->apiUpdate(1.0f);
  EXPECT_EQ(spawns.size(), 4u);
  EXPECT_NEAR(second->mAccumulator, 0.0f, 1e-6f);

  // The rate scale multiplies the rate.
  spawns.clear();
  // 4 x 2 is 8 a second, a period of 0.125 s, so half a second gives four.
  second->mRateScale = 2.0f;
  second->apiUpdate(0.5f);
  EXPECT_EQ(spawns.size(), 4u);
}

TEST_F(EmitterTest, SuspendedEmitterSpawnsNothingAndGathersNoTime) {
  auto emitter = makeEmitter();
  emitter->setLocalPosition(3, 4, 5);
  emitter->lua_suspend();
  // Five seconds in all, which would be 20 spawns if the time were gathered and paid out on
  // resuming.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(emitter->apiUpdate(0.5f), 0u);
  EXPECT_TRUE(spawns.empty());
  EXPECT_EQ(emitter->mAccumulator, 0.0f);
  // The world position is still refreshed.
  EXPECT_EQ(emitter->mWorldPosition, D3DXVECTOR3(3, 4, 5));
  emitter->lua_resume();
  // Exactly one period after resuming, so a single spawn shows that the suspended time was not
  // kept.
  emitter->apiUpdate(0.25f);
  EXPECT_EQ(spawns.size(), 1u);
}

TEST_F(EmitterTest, EndedNodeReturnsTheDeadCodeBeforeAnySpawn) {
  auto emitter = makeEmitter();
  emitter->LifeTime = 0.5f;
  // One second would be four spawns, but the node's lifetime ends first and the update returns
  // before emitting.
  EXPECT_EQ(emitter->apiUpdate(1.0f), kDeadResult);
  EXPECT_TRUE(spawns.empty());
  EXPECT_EQ(emitter->mAccumulator, 0.0f);
}

TEST_F(EmitterTest, SpawnsAreSetFreeInTheWorld) {
  auto emitter = makeEmitter();
  emitter->setLocalPosition(10, 0, 20);
  emitter->apiUpdate(0.25f);
  ASSERT_EQ(spawns.size(), 1u);
  enEffect* spawned = spawns[0].effect;
  // The emitter is the owner while the effect is built, then gives it up: the effect loses its
  // transform owner, keeps the emitter as parent and is held by the world.
  EXPECT_EQ(spawns[0].owner, emitter.get());
  EXPECT_EQ(spawned->getTransformOwner(), nullptr);
  EXPECT_EQ(spawned->getParent(), emitter.get());
  EXPECT_TRUE(emitter->effects().empty());
  ASSERT_EQ(hooks.world.size(), 1u);
  EXPECT_EQ(hooks.world[0], spawned);
  // It stays where it was made when the emitter moves on.
  emitter->setLocalPosition(50, 0, 50);
  D3DXVECTOR3 at;
  spawned->getWorldPosition(&at);
  EXPECT_EQ(at, D3DXVECTOR3(10, 0, 20));
}

TEST_F(EmitterTest, SpawnBoxIsTheFirstRealBoxUpTheParents) {
  boost::intrusive_ptr<enDummyEffect> tiny(new enDummyEffect, false);
  tiny->BoundingBox->setCorners(D3DXVECTOR3(-0.2f, 0, -0.2f), D3DXVECTOR3(0.2f, 0.3f, 0.2f));
  boost::intrusive_ptr<enDummyEffect> real(new enDummyEffect, false);
  real->BoundingBox->setCorners(D3DXVECTOR3(-3, 0, -3), D3DXVECTOR3(3, 2, 3));
  // The chain runs from the emitter to tiny to real, so the search has to pass over the nearest
  // parent.
  tiny->lua_setParent(real.get());

  auto emitter = makeEmitter();
  enBoundingBox* own = emitter->BoundingBox;
  emitter->lua_setParent(tiny.get());
  emitter->apiUpdate(0.25f);
  ASSERT_EQ(spawns.size(), 1u);
  // Compares pointers: during the spawn the emitter points at the ancestor's own box, not at a
  // copy.
  EXPECT_EQ(spawns[0].box, real->BoundingBox);
  // The emitter's own pointer must be back after the update, or it would go on referring to a box
  // that belongs to another node.
  EXPECT_EQ(emitter->BoundingBox, own);
  // Its own box was not chosen and is left alone.
  EXPECT_EQ(own->Maximum, D3DXVECTOR3(0, 0, 0));
}

TEST_F(EmitterTest, WithoutARealBoxTheFixedBoxIsUsed) {
  struct Case {
    const char* name;
    bool tinyParent;
  };
  const Case cases[] = {{.name = "no parent", .tinyParent = false},
                        {.name = "only tiny boxes", .tinyParent = true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spawns.clear();
    boost::intrusive_ptr<enDummyEffect> parent(new enDummyEffect, false);
    parent->BoundingBox->setCorners(D3DXVECTOR3(-0.5f, 0, 0), D3DXVECTOR3(0.5f, 0.5f, 0));
    auto emitter = makeEmitter();
    if (c.tinyParent) emitter->lua_setParent(parent.get());
    enBoundingBox* own = emitter->BoundingBox;
    emitter->apiUpdate(0.25f);
    ASSERT_EQ(spawns.size(), 1u);
    // Here the emitter's own box is overwritten with the fixed extent, and the change stays after
    // the update.
    EXPECT_EQ(spawns[0].box, own);
    EXPECT_EQ(emitter->BoundingBox, own);
    EXPECT_EQ(own->Minimum, D3DXVECTOR3(-100, 0, -100));
    EXPECT_EQ(own->Maximum, D3DXVECTOR3(100, 10, 100));
    EXPECT_EQ(own->Centre, D3DXVECTOR3(0, 5, 0));
    // Half the diagonal of a 200 by 10 by 200 box, about 141.5.
    EXPECT_FLOAT_EQ(own->Radius, std::sqrt(100.0f * 100.0f + 5.0f * 5.0f + 100.0f * 100.0f));
    // The parent's box is untouched.
    EXPECT_EQ(parent->BoundingBox->Maximum, D3DXVECTOR3(0.5f, 0.5f, 0));
  }
}

TEST_F(EmitterTest, BadRatesSpawnNothingAndHugeFramesAreCapped) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float rate, scale;
  };
  // Zero, negative and non-finite rates, then two finite factors whose product overflows a float
  // to infinity. The check therefore has to look at the product as well as the factors.
  const Case bad[] = {{.rate = 0, .scale = 1},        {.rate = -4, .scale = 1},
                      {.rate = nan, .scale = 1},      {.rate = inf, .scale = 1},
                      {.rate = 4, .scale = 0},        {.rate = 4, .scale = -1},
                      {.rate = 1e30f, .scale = 1e30f}};
  for (const Case& c : bad) {
    SCOPED_TRACE(testing::Message() << c.rate << " x " << c.scale);
    auto emitter = makeEmitter();
    emitter->mRate = c.rate;
    emitter->mRateScale = c.scale;
    EXPECT_EQ(emitter->apiUpdate(10.0f), 0u);
    EXPECT_TRUE(spawns.empty());
    // Time must not build up under a bad rate, or correcting the rate would release a burst.
    EXPECT_EQ(emitter->mAccumulator, 0.0f);
  }

  auto emitter = makeEmitter();
  // At four a second this frame asks for 4e9 effects. The cap limits the spawns, and the time left
  // must be under one period so that the backlog does not carry over into later frames.
  emitter->apiUpdate(1.0e9f);
  EXPECT_EQ(spawns.size(), enEffectsEmitter::kMaxSpawnsPerUpdate);
  EXPECT_LT(emitter->mAccumulator, 0.25f);
}

// The inner scope drops the emitter before the count is read. Once the world is cleared, spawns
// holds dead pointers, so only its size is used.
TEST_F(EmitterTest, ThousandFramesLeaveNothingBehind) {
  {
    auto emitter = makeEmitter();
    for (int i = 0; i < 1000; ++i) {
      emitter->apiUpdate(0.25f);
      // The world lets its effects go now and then.
      if (i % 100 == 99) hooks.clearWorld();
    }
    EXPECT_EQ(spawns.size(), 1000u);
  }
  hooks.clearWorld();
  EXPECT_EQ(LiveCounter::live, 0);
}

TEST_F(EmitterTest, ContainerPlacesOneGroundEffectPerPosition) {
  boost::intrusive_ptr<enSimpleEffectsContainer> container(new enSimpleEffectsContainer, false);
  std::list<enSimpleEffectsContainerData> list(3);
  const float xs[] = {0, 10, -8};
  const float zs[] = {4, -20, 2};
  int i = 0;
  for (enSimpleEffectsContainerData& d : list) {
    // The height of 999 is a decoy: the container must replace it with the land level plus 5.
    d.position = D3DXVECTOR3(xs[i], 999, zs[i]);
    ++i;
  }
  container->Initialize(&list);
  ASSERT_EQ(spawns.size(), 3u);
  for (i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(spawns[i].hadBlock);
    EXPECT_EQ(spawns[i].owner, container.get());
    EXPECT_EQ(spawns[i].effect->getType(), kContainerGroundEffectType);
    const float land = hooks.landLevel(xs[i], zs[i]);
    // With the sloped land the heights come to 2 + 5 = 7, 1 + 5 = 6 and -2.5 + 5 = 2.5.
    EXPECT_EQ(spawns[i].position, D3DXVECTOR3(xs[i], land + 5.0f, zs[i]));
  }
  // Unlike the emitter's spawns, these stay attached to the container.
  EXPECT_EQ(container->effects().size(), 3u);

  // A new list replaces the old effects; an empty one only clears.
  list.pop_back();
  container->Initialize(&list);
  // Two and not five, since the earlier three are removed before the new ones are made.
  EXPECT_EQ(container->effects().size(), 2u);
  spawns.clear();
  const std::list<enSimpleEffectsContainerData> empty;
  container->Initialize(&empty);
  EXPECT_TRUE(container->effects().empty());
  EXPECT_TRUE(spawns.empty());
  container->Initialize(&list);
  // A null list acts as an empty one. The container was filled again just before, so there is
  // something to clear.
  container->Initialize(nullptr);
  EXPECT_TRUE(container->effects().empty());
}

TEST_F(EmitterTest, ContainerRebuildsLeaveNothingBehind) {
  {
    boost::intrusive_ptr<enSimpleEffectsContainer> container(new enSimpleEffectsContainer, false);
    std::list<enSimpleEffectsContainerData> list(3);
    for (int i = 0; i < 1000; ++i) container->Initialize(&list);
    // Still three after 3000 effects were made; the last three go with the container when the
    // scope ends.
    EXPECT_EQ(container->effects().size(), 3u);
  }
  EXPECT_EQ(LiveCounter::live, 0);
}

TEST_F(EmitterTest, EmitterAndContainerDrawNothingButTakePart) {
  auto emitter = makeEmitter();
  boost::intrusive_ptr<enSimpleEffectsContainer> container(new enSimpleEffectsContainer, false);
  EXPECT_EQ(emitter->apiApplyEffect(), 0);
  EXPECT_EQ(container->apiApplyEffect(), 0);
  EXPECT_EQ(emitter->apiRenderEffect(), 0);
  EXPECT_EQ(container->apiRenderEffect(), 0);
  // Rendering queues the node's shading group even though there is nothing to draw, in the order
  // of the calls. The missing vertex buffer is what marks the group as empty.
  ASSERT_EQ(hooks.queued.size(), 2u);
  EXPECT_EQ(hooks.queued[0].first, &emitter->ShadingGroup);
  EXPECT_EQ(hooks.queued[1].first, &container->ShadingGroup);
  for (const auto& q : hooks.queued) {
    EXPECT_EQ(q.second, 0);
    EXPECT_EQ(q.first->vertexBuffer, nullptr);
  }
}

}  // namespace
