// The effects factory: the "ShowAI" label, the detached attack arrow, the
// scratch record of caller descriptions, owners and holders, the types and
// class codes it refuses, and the path mover of type 7.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/factory/effectsfactory.h"
#include "effects_hooks.h"
#include "engine/core/engine.h"
#include "platform/settings/profile.h"
#include "scene/move/mover.h"
#include "scene_fakes.h"
#include "settings_env.h"

namespace {

using namespace Windows;
using scenetest::FakeHooks;
using scenetest::LiveCounter;
using scenetest::RecordingEffect;

// The tests make their own factories and put recorder() in place of the real builders, by type or
// by class. What a builder was given is then read from built, and what was handed to the world
// from hooks.
class FactoryTest : public testenv::SettingsTest {
 protected:
  FactoryTest() { setSceneHooks(&hooks); }
  ~FactoryTest() override {
    // The world's references are dropped while the hooks are still installed; the members
    // themselves go only after this body.
    hooks.clearWorld();
    setSceneHooks(nullptr);
  }

  // A builder that makes a recording effect hung on the owner, as the effect
  // classes do, and remembers what it was given.
  enEffectBuilder recorder() {
    // The builder captures the fixture, so a factory that holds it must not be used after the
    // test. The factories here are locals or are deleted within the test.
    return [this](enTableEffectsFactory&, EN_EFFECT_TYPE type, const enEffectsCreationParameters& d,
                  enTransform* owner, enEffectParameters* params) -> enEffect* {
      // The resource name is copied, since a caller may change its description later. The block is
      // kept as an address, so a test can tell whether the caller's own block was passed on.
      built.push_back({static_cast<int>(type), owner, d.resourceName, params});
      auto* e = new RecordingEffect;
      if (owner) e->setTransformOwner(owner);
      return e;
    };
  }

  struct Built {
    int type;
    enTransform* owner;
    std::string resource;
    enEffectParameters* params;
  };
  FakeHooks hooks;
  std::vector<Built> built;
};

bool inList(enTransform& node, enEffect* e) {
  const auto& list = node.effects();
  return std::find(list.begin(), list.end(), e) != list.end();
}

TEST_F(FactoryTest, ShowAIIsReadAtTheFirstRequestOnly) {
  enVelkorProfile::WriteInt("Misc", "ShowAI", 0);
  enTransform owner;
  {
    // This factory meets 0 at its first request and keeps to it: writing 1 afterwards still gives
    // null. Only a new factory picks up the 1, and that one goes on making labels after 0 is
    // written back.
    enTableEffectsFactory factory;
    factory.setTypeBuilder(EN_EFFECT_TYPE{kShowAILabelEffectType}, recorder());
    EXPECT_EQ(factory.apiAddEffect(EN_EFFECT_TYPE{75}, &owner, nullptr), nullptr);
    enVelkorProfile::WriteInt("Misc", "ShowAI", 1);
    EXPECT_EQ(factory.apiAddEffect(EN_EFFECT_TYPE{75}, &owner, nullptr), nullptr);
    // The builder was not even called, so nothing was made and then thrown away.
    EXPECT_TRUE(built.empty());
    EXPECT_TRUE(owner.effects().empty());
  }
  enTableEffectsFactory factory;  // the next run reads 1
  factory.setTypeBuilder(EN_EFFECT_TYPE{kShowAILabelEffectType}, recorder());
  enEffect* label = factory.apiAddEffect(EN_EFFECT_TYPE{75}, &owner, nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getType(), 75);
  EXPECT_TRUE(inList(owner, label));
  enVelkorProfile::WriteInt("Misc", "ShowAI", 0);
  EXPECT_NE(factory.apiAddEffect(EN_EFFECT_TYPE{75}, &owner, nullptr), nullptr);
}

TEST_F(FactoryTest, AttackArrowIsHandedToTheWorld) {
  enTableEffectsFactory factory;
  factory.setTypeBuilder(EN_EFFECT_TYPE{kAttackArrowEffectType}, recorder());
  const int before = LiveCounter::live;
  {
    enTransform owner;
    owner.setLocalPosition(5, 0, 0);
    // Null here does not mean that nothing was made: the arrow exists, and only the world's list
    // leads to it.
    EXPECT_EQ(factory.apiAddEffect(EN_EFFECT_TYPE{106}, &owner, nullptr), nullptr);
    ASSERT_EQ(hooks.world.size(), 1u);
    auto* arrow = dynamic_cast<enEffect*>(hooks.world[0]);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getType(), 106);
    EXPECT_TRUE(owner.effects().empty());
    EXPECT_EQ(arrow->getTransformOwner(), nullptr);
    D3DXVECTOR3 p;
    // The arrow has no owner any more, yet stands at the owner's x of 5, so the place was carried
    // over when it was detached.
    EXPECT_EQ(arrow->getWorldPosition(&p)->x, 5);  // keeps its place
    EXPECT_EQ(arrow->mRefCount, 1u);               // the world's
  }
  // The owner is gone by now and the arrow lives on; clearing the world drops its last reference.
  EXPECT_EQ(LiveCounter::live, before + 1);
  hooks.clearWorld();
  EXPECT_EQ(LiveCounter::live, before);
  // Without an owner no one could hold the arrow: it is not left behind.
  EXPECT_EQ(factory.apiAddEffect(EN_EFFECT_TYPE{106}, nullptr, nullptr), nullptr);
  EXPECT_EQ(LiveCounter::live, before);
}

TEST_F(FactoryTest, CallerDescriptionsShareTheScratchType) {
  enTableEffectsFactory factory;
  enEffectsCreationParameters first, second;
  // A record of the table serves as a valid starting point; the two descriptions then differ only
  // in their resource name.
  ASSERT_TRUE(factory.getEffectDescription(EN_EFFECT_TYPE{383}, &first));
  ASSERT_NE(first.effectClass, kEffectClassNone);
  factory.setClassBuilder(first.effectClass, recorder());
  second = first;
  first.resourceName = "first.dds";
  second.resourceName = "second.dds";
  // CreateEffect() takes a description instead of a type and stores it in the scratch record, from
  // which the effect gets its type. The second call overwrites the first, so afterwards the type
  // of a leads to the description of b.
  enEffect* a = factory.CreateEffect(&first, nullptr, nullptr);
  enEffect* b = factory.CreateEffect(&second, nullptr, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->getType(), kScratchEffectType);
  EXPECT_EQ(b->getType(), kScratchEffectType);
  ASSERT_EQ(built.size(), 2u);
  EXPECT_EQ(built[0].resource, "first.dds");
  EXPECT_EQ(built[1].resource, "second.dds");
  enEffectsCreationParameters scratch;
  factory.getEffectDescription(EN_EFFECT_TYPE{kScratchEffectType}, &scratch);
  EXPECT_EQ(scratch.resourceName, "second.dds");
  // Made without an owner, so both references are the test's to release.
  a->Release();
  b->Release();
}

TEST_F(FactoryTest, OwnersHoldersAndTheCallersReference) {
  enTableEffectsFactory factory;
  const EN_EFFECT_TYPE type{383};
  factory.setClassBuilder(factory.getEffectClassType(type), recorder());
  enEffectParameters block{};
  block.speed = 3;

  enEffect* loose = factory.apiAddEffect(type, nullptr, &block);
  ASSERT_NE(loose, nullptr);
  // Without an owner the single reference passes to the caller, who must release it.
  EXPECT_EQ(loose->mRefCount, 1u);
  EXPECT_EQ(loose->getTransformOwner(), nullptr);
  EXPECT_EQ(built[0].params, &block);
  loose->Release();

  enTransform owner, bone;
  // With an effect host in the owner's command, the host takes the owner's place: the builder is
  // given the bone, and the effects land in the bone's list instead of the owner's.
  owner.CurrentCommand.EffectHost = &bone;
  enEffect* first = factory.apiAddEffect(type, &owner, nullptr);
  enEffect* second = factory.apiAddEffect(type, &owner, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(built.back().owner, &bone);
  EXPECT_TRUE(owner.effects().empty());
  ASSERT_EQ(bone.effects().size(), 2u);
  // New effects go to the front of the list, so the order is second, first.
  EXPECT_EQ(bone.effects().front(), second);
  EXPECT_EQ(bone.effects().back(), first);
  // The caller gets a plain pointer here and must not release it, unlike the loose effect above.
  EXPECT_EQ(first->mRefCount, 1u);  // the list's only
  // The bone is declared after the owner and goes first, so the owner must not point at it any
  // longer.
  owner.CurrentCommand.EffectHost = nullptr;
}

TEST_F(FactoryTest, TypesAndClassesWithoutAnEffect) {
  enTableEffectsFactory factory;
  enTransform owner;
  // Registered so that a refused type which still got as far as this class's builder would show up
  // in built at the end.
  factory.setClassBuilder(kEffectClassGeometry, recorder());
  for (int type : {-1, 1780, 100000}) {
    EXPECT_EQ(factory.apiAddEffect(EN_EFFECT_TYPE{type}, &owner, nullptr), nullptr);
    EXPECT_EQ(factory.getEffectClassType(EN_EFFECT_TYPE{type}), 0);
    EXPECT_EQ(factory.getEffectUsageType(EN_EFFECT_TYPE{type}), 0);
    enEffectsCreationParameters d;
    EXPECT_FALSE(factory.getEffectDescription(EN_EFFECT_TYPE{type}, &d));
    EXPECT_FALSE(factory.setEffectDescription(EN_EFFECT_TYPE{type}, &d));
  }
  int told = 0;
  // Each matching line adds one. Every type gets five calls, 15 in all, but only the three
  // creations report; the lookups fail silently through their return value.
  for (const std::string& line : testenv::takeLines())
    told += line.find("outside the effect table") != std::string::npos;
  EXPECT_EQ(told, 3);  // one line per refused creation

  LogCapture log;
  EXPECT_EQ(factory.apiAddEffect(EN_EFFECT_TYPE{779}, &owner, nullptr), nullptr);  // class 0
  EXPECT_TRUE(log.Has("Unknown effect type!!! time to crash..."));
  // A second capture, so that the report just checked for class 0 is not taken for one about the
  // sound.
  LogCapture quiet;
  // A class whose builder is not registered makes nothing, without a report.
  const int sound = 500;
  ASSERT_EQ(factory.getEffectClassType(EN_EFFECT_TYPE{sound}), kEffectClassSound);
  EXPECT_EQ(factory.apiAddEffect(EN_EFFECT_TYPE{sound}, &owner, nullptr), nullptr);
  EXPECT_FALSE(quiet.Has("Unknown effect type"));
  EXPECT_TRUE(owner.effects().empty());
  EXPECT_TRUE(built.empty());
}

TEST_F(FactoryTest, LookupsReadAndWriteTheTable) {
  enTableEffectsFactory factory;
  EXPECT_EQ(factory.getEffectUsageType(EN_EFFECT_TYPE{5}), kUsageBullet);
  EXPECT_EQ(factory.getEffectUsageType(EN_EFFECT_TYPE{229}), kUsageVegetation);
  EXPECT_EQ(factory.getEffectClassType(EN_EFFECT_TYPE{458}), kEffectClassSound);

  enEffectsCreationParameters d;
  factory.getEffectDescription(EN_EFFECT_TYPE{1000}, &d);
  d.effectClass = kEffectClassGeometry;
  d.resourceName = "ours.smd";
  EXPECT_TRUE(factory.setEffectDescription(EN_EFFECT_TYPE{1000}, &d));
  EXPECT_EQ(factory.getEffectClassType(EN_EFFECT_TYPE{1000}), kEffectClassGeometry);
  // Changed after the call to show that the table holds a copy: reading it back gives the name as
  // it was when set.
  d.resourceName = "changed";
  enEffectsCreationParameters back;
  factory.getEffectDescription(EN_EFFECT_TYPE{1000}, &back);
  EXPECT_EQ(back.resourceName, "ours.smd");

  // The curves of an effect's description are added to it.
  int curved = -1;
  // Stops at the first type with at least two curves. If there were none, curved would stay -1 and
  // the assertion below would end the test before it was used as a type.
  for (int t = 0; t < kEffectTypeCount && curved < 0; ++t) {
    const auto* r = factory.table().GetEffectDescription(EN_EFFECT_TYPE{t});
    if (r->interpolators.size() >= 2) curved = t;
  }
  ASSERT_GE(curved, 0);
  RecordingEffect e;
  // The description is looked up by the effect's type, so the type has to be set before the curves
  // are added.
  e.setType(EN_EFFECT_TYPE{curved});
  factory.AddInterpolantsToEffect(0.0f, &e);
  EXPECT_EQ(e.Interpolators.size(),
            factory.table().GetEffectDescription(EN_EFFECT_TYPE{curved})->interpolators.size());
}

TEST_F(FactoryTest, NodesReachTheInstalledFactory) {
  effectstest::EffectsHooks effectsHooks;
  enTableEffectsFactory* factory = createEffectsFactory();
  // A second call returns the factory already installed instead of replacing it.
  EXPECT_EQ(createEffectsFactory(), factory);
  EXPECT_EQ(effectsFactory(), factory);
  factory->setClassBuilder(factory->getEffectClassType(EN_EFFECT_TYPE{383}), recorder());
  {
    enTransform node;
    const enAddResult made = node.apiAddEffect(EN_EFFECT_TYPE{383}, nullptr);
    ASSERT_EQ(node.effects().size(), 1u);
    // The node's result is the address of the new effect, cast to the result type.
    EXPECT_EQ(made, reinterpret_cast<enAddResult>(node.effects().front()));
  }
  deleteEffectsFactory();
  EXPECT_NE(effectsFactory(), factory);
  enTransform node;
  // With the factory deleted a node can still be asked for an effect; the request just adds
  // nothing.
  node.apiAddEffect(EN_EFFECT_TYPE{383}, nullptr);
  EXPECT_TRUE(node.effects().empty());
}

}  // namespace

namespace {

// Type 7 drives its owner along the points of its command while the
// engine's mover switch is on; with the switch off the table's trajectory
// class makes it.
TEST_F(FactoryTest, PathMoverFollowsTheEnginesSwitch) {
  enTableEffectsFactory factory;
  const EN_EFFECT_TYPE type{kPathMoverEffectType};
  // Catches the fallback: if the factory does not make a mover itself, the request reaches this
  // builder and leaves an entry in built.
  factory.setClassBuilder(factory.getEffectClassType(type), recorder());
  enTransform owner;
  owner.setLocalPosition(0, 7, 0);
  // The heights 3 and 4, like the owner's 7, differ from 0, so a path that kept any of them would
  // fail the checks below.
  const D3DXVECTOR3 points[2] = {{10, 3, 0}, {10, 4, -20}};
  owner.CurrentCommand.setPoints(points, nullptr, 2);
  enEffectParameters params;
  params.speed = 12.5f;

  struct Case {
    int mSwitch = 1;
    bool engine = true;
    bool mover = true;
  };
  // In turn: an engine with the switch at 1 gives a mover, no engine gives a mover as well, and an
  // engine with the switch at 0 leaves the type to the class builder.
  for (const Case& c : {Case{}, Case{.engine = false}, Case{.mSwitch = 0, .mover = false}}) {
    built.clear();
    // Destroyed at the end of each round, so the second case really runs without an engine.
    std::unique_ptr<enEngine> engine;
    if (c.engine) {
      engine = std::make_unique<enEngine>();
      engine->mMoverSwitch = c.mSwitch;
    }
    enEffect* e = factory.apiAddEffect(type, &owner, &params);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getType(), kPathMoverEffectType);
    EXPECT_TRUE(inList(owner, e));
    auto* mover = dynamic_cast<enMover*>(e);
    EXPECT_EQ(mover != nullptr, c.mover);
    // Exactly one of the two ways is taken: a mover with nothing recorded, or a recorded effect
    // that is no mover.
    EXPECT_EQ(built.empty(), c.mover);
    if (mover) {
      EXPECT_EQ(mover->getTransformOwner(), &owner);
      EXPECT_EQ(mover->BaseSpeed, 12.5f);
      ASSERT_NE(mover->Path, nullptr);
      ASSERT_EQ(mover->Path->size(), 2u);
      // The command's points flattened onto the ground.
      EXPECT_EQ(mover->Path->front(), D3DXVECTOR3(10, 0, 0));
      EXPECT_EQ(mover->Path->back(), D3DXVECTOR3(10, 0, -20));
      EXPECT_EQ(mover->CornerFlag, 1);
    }
    owner.apiRemoveEffect(e);
  }
  // Without an owner there is nothing to move.
  EXPECT_EQ(factory.apiAddEffect(type, nullptr, &params), nullptr);
}

}  // namespace
