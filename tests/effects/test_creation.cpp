// Effect creation by the engine's factory: the text labels, the strategic
// arrow from a caller's description, the first short update, the geometry
// creation steps (creation command, projectile activity, vegetation scale),
// a type without an effect class, and blocks or owners missing where a
// type needs them.
#include <gtest/gtest.h>

#include <cmath>

#include <boost/intrusive_ptr.hpp>

#include "effects/control/timereffect.h"
#include "effects/factory/aim.h"
#include "effects/factory/effectsfactory.h"
#include "effects/factory/textlabels.h"
#include "effects/geometry/geometryeffect.h"
#include "effects/sprites/orientedsprite.h"
#include "effects/trajectory/trajectory.h"
#include "effects_hooks.h"
#include "filledtable.h"
#include "geometry_fixture.h"
#include "logcapture.h"
#include "scene/camera/camera.h"
#include "scene/node/boundingbox.h"
#include "scene_fakes.h"

namespace {

using namespace Windows;
using geometrytest::SyntheticMap;

// Every test gets a fresh factory, an owner node to hang effects on and the synthetic map as scene
// hooks. The members are built in declaration order, so the effects' hooks are installed before
// the factory is made. The destructor body deletes the factory and clears the hooks while all
// members are still alive.
class Creation : public ::testing::Test {
 protected:
  Creation() : factory(createEffectsFactory()) {
    setSceneHooks(&map);
    // The box stands on the owner's origin, 4 high. At x = 50 the map is flat at height 10, so the
    // owner's position puts the box right on the ground.
    D3DXVECTOR3 lo(-2, 0, -3), hi(2, 4, 3);
    owner->BoundingBox->setCorners(lo, hi);
    owner->setLocalPosition(50, 10, -50);
  }
  ~Creation() override {
    deleteEffectsFactory();
    setSceneHooks(nullptr);
  }
  // The tests call Release only on effects made without an owner, not on those that come from here
  // with the fixture's owner.
  enEffect* add(int type, enEffectParameters* p = nullptr) {
    return factory->apiAddEffect(EN_EFFECT_TYPE{type}, owner.get(), p);
  }
  // The first type of the table whose description passes the test.
  template <class Pred>
  static int firstType(Pred pred) {
    // Scans upwards, so the lowest matching type wins. The result is -1 when nothing matches, and
    // callers must rule that out before passing it to rec(), which needs a type in range.
    for (int t = 0; t < kEffectTypeCount; ++t)
      if (pred(rec(t))) return t;
    return -1;
  }

  SyntheticMap map;
  effectstest::EffectsHooks effectsHooks;
  enTableEffectsFactory* factory;
  boost::intrusive_ptr<enTransform> owner{new enDummyEffect, false};
};

TEST_F(Creation, HitPointLabelTakesItsColourWordAndStandsAboveTheBox) {
  enEffectParameters p{};
  p.colorRed = 1;
  p.colorGreen = 0.5f;
  p.colorBlue = 0;
  // The cast gives null both when nothing was made and when the effect is of another class, so one
  // assertion covers both.
  auto* label = dynamic_cast<enTextEffect*>(add(78, &p));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getClassID(), ENCLASS_STRING);
  EXPECT_EQ(label->getTransformOwner(), owner.get());
  // 0.5 x 255 = 127.5 truncates to 127.
  EXPECT_EQ(label->colour(), 0xFF7F00u);
  // The emissive colour follows the truncated bytes, not the floats of the block: green comes back
  // as 127/255, about 0.498, instead of 0.5.
  const D3DCOLORVALUE c = label->emissive();
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 127.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 0.0f);
  EXPECT_FLOAT_EQ(c.a, 0.0f);
  D3DXVECTOR3 top, at;
  // The box itself is asked for its top, so the check holds only the 5 units of clearance and does
  // not depend on the box's size.
  owner->BoundingBox->getPositionByLocalPositionTypeLocal(&top, ENLOCALPOS_BBOX_TOP, nullptr);
  label->getLocalPosition(&at);
  EXPECT_FLOAT_EQ(at.x, top.x);
  EXPECT_FLOAT_EQ(at.y, top.y + 5.0f);
  EXPECT_FLOAT_EQ(at.z, top.z);
  EXPECT_STREQ(label->text(), "");

  // A colour out of range or not a number is held to 0..1 per channel.
  p.colorRed = 7e30f;
  p.colorGreen = -2;
  p.colorBlue = std::nanf("");
  auto* odd = dynamic_cast<enTextEffect*>(add(78, &p));
  ASSERT_NE(odd, nullptr);
  // Red 7e30 is held to 1 and gives FF, while -2 and the NaN both end as 0. The limit has to come
  // before the conversion, since casting a float that does not fit an integer is undefined in C++.
  EXPECT_EQ(odd->colour(), 0xFF0000u);

  // With no parameter block the colour word stays 0, and this type sits at a fixed offset from its
  // owner instead of above the box.
  auto* plain = dynamic_cast<enTextEffect*>(add(228));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->colour(), 0u);
  plain->getLocalPosition(&at);
  EXPECT_EQ(at, D3DXVECTOR3(0, 0, -1));
  // Without an owner a label hangs on nothing and belongs to the caller.
  enEffect* loose = factory->apiAddEffect(EN_EFFECT_TYPE{228}, nullptr, nullptr);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->getTransformOwner(), nullptr);
  loose->Release();
}

TEST_F(Creation, StrategicArrowReadsTheArrowFieldsOfItsDescription) {
  enEffectsCreationParameters d;
  // This fills a local copy, so the arrow fields can be changed freely before the copy itself is
  // handed to CreateEffect.
  ASSERT_TRUE(factory->getEffectDescription(EN_EFFECT_TYPE{383}, &d));
  d.arrowPosition = D3DXVECTOR3(10, 2, -20);
  d.arrowDirection = D3DXVECTOR3(0, 0, -1);
  d.arrowLength = 30;
  d.arrowValue = 4;
  auto* arrow = dynamic_cast<enOrientedSpriteEffect*>(factory->CreateEffect(&d, nullptr, nullptr));
  ASSERT_NE(arrow, nullptr);
  // An effect made straight from a description carries the scratch type, not the 383 that the
  // description was copied from.
  EXPECT_EQ(static_cast<int>(arrow->getType()), kScratchEffectType);
  D3DXVECTOR3 at;
  arrow->getLocalPosition(&at);
  EXPECT_EQ(at, d.arrowPosition);
  EXPECT_EQ(arrow->orientAxis, d.arrowDirection);
  // The arrow's length becomes the sprite's height and its value the width.
  EXPECT_FLOAT_EQ(arrow->height, 30);
  EXPECT_FLOAT_EQ(arrow->width, 4);
  arrow->Release();
}

TEST_F(Creation, EffectsUnderAnOwnerGetTheFirstShortUpdate) {
  const int sprite = firstType([](const enEffectsCreationParameters& d) {
    return d.effectClass == kEffectClassOrientedSprite && d.localPositionType == 0;
  });
  ASSERT_GE(sprite, 0);
  enEffect* held = add(sprite);
  ASSERT_NE(held, nullptr);
  // The factory has already run one update of 0.0001 by the time it returns. Without an owner that
  // step is left out and the age is exactly 0.
  EXPECT_FLOAT_EQ(held->Age, 0.0001f);
  enEffect* loose = factory->apiAddEffect(EN_EFFECT_TYPE{sprite}, nullptr, nullptr);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->Age, 0.0f);
  loose->Release();
}

TEST_F(Creation, GeometryRunsTheOwnersCommandUnderItsCreationCommand) {
  constexpr int kSet = 500, kCommand = 7;
  // The script's one step is a pause (type 18) of 10. The first update of 0.0001 cannot finish it,
  // so the command is still current when the test looks at it.
  scenetest::registerScript(kSet, kCommand, {{.type = 18, .wait = 1, .time = 10}}, 0);
  boost::intrusive_ptr<enTransform> target{new enDummyEffect, false};
  owner->CurrentCommand.Target = target.get();
  owner->CurrentCommand.Number = 7;
  const int marker = firstType([](const enEffectsCreationParameters& d) {
    return d.effectClass == kEffectClassGeometry && d.geometryKind == 5 && !d.isRing;
  });
  ASSERT_GE(marker, 0);
  // rec() refers to the table shared by the tests, so the script and command are set on a copy,
  // which then goes to this factory only through setEffectDescription.
  enEffectsCreationParameters d = rec(marker);
  d.scriptSet = EN_SCRIPTSET_TYPE{kSet};
  d.creationCommand = EN_COMMAND_TYPE{kCommand};
  factory->setEffectDescription(EN_EFFECT_TYPE{marker}, &d);
  enEffect* e = add(marker);
  ASSERT_NE(e, nullptr);
  // The command's type comes from the description, while its number and target are taken over from
  // the owner's current command. The host is the new effect itself.
  EXPECT_EQ(e->CurrentCommand.Type, kCommand);
  EXPECT_EQ(e->CurrentCommand.Number, 7);
  EXPECT_EQ(e->CurrentCommand.Target, target.get());
  EXPECT_EQ(e->CurrentCommand.EffectHost, e);
  EXPECT_FLOAT_EQ(e->Age, 0.0001f);
  // Made without an owner it runs nothing.
  enEffect* loose = factory->apiAddEffect(EN_EFFECT_TYPE{marker}, nullptr, nullptr);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->CurrentCommand.Type, 0);
  loose->Release();
  // The script sets are static and outlive the test, so the set is emptied here. The target is a
  // local that is released before the fixture's owner, so the owner's command lets go of it first.
  owner->removeAllEffects();
  owner->CurrentCommand.Target = nullptr;
  enTransform::ScriptSets[kSet].clear();
}

TEST_F(Creation, ProjectileGeometryIsActiveAndVegetationIsScaled) {
  const int shot = firstType([](const enEffectsCreationParameters& d) {
    return d.effectClass == kEffectClassGeometry && d.usageType == kUsageBullet &&
           d.geometryKind != 2;
  });
  if (shot >= 0) {
    enEffect* e = add(shot);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ActivityType, 1);
  }
  for (int type : {229, 304, 329, 427}) {
    ASSERT_EQ(rec(type).usageType, kUsageVegetation) << type;
    if (rec(type).geometryKind != 5) continue;  // a unit model: no mesh here
    // Only a range is promised for the scale, so each type is made twenty times. The three axes
    // must match exactly, or the plant would be stretched.
    for (int n = 0; n < 20; ++n) {
      enEffect* tree = add(type);
      ASSERT_NE(tree, nullptr);
      const float* s = tree->ShadingGroup.scale;
      EXPECT_GE(s[0], 0.85f);
      EXPECT_LE(s[0], 1.15f);
      EXPECT_EQ(s[1], s[0]);
      EXPECT_EQ(s[2], s[0]);
    }
  }
  const int plain = firstType([](const enEffectsCreationParameters& d) {
    return d.effectClass == kEffectClassGeometry && d.geometryKind == 5 && !d.isRing &&
           d.usageType == kUsageOrdinary;
  });
  ASSERT_GE(plain, 0);
  // Ordinary geometry of the same kind keeps a scale of exactly 1, which ties the variation to the
  // vegetation usage.
  EXPECT_EQ(add(plain)->ShadingGroup.scale[0], 1.0f);
}

TEST_F(Creation, AnAnchorIsADummyEffect) {
  const int anchor = firstType([](const enEffectsCreationParameters& d) {
    return d.effectClass == kEffectClassGeometry && d.geometryKind == 6;
  });
  // A table without an anchor is no error, so the test is skipped, not failed.
  if (anchor < 0) GTEST_SKIP() << "no anchor in the table";
  enEffect* e = add(anchor);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->getClassID(), ENCLASS_DUMMYEFFECT);
}

TEST_F(Creation, Type71GoesByItsClassCode) {
  LogCapture log;
  // The expected outcome is read from the table: a type with an effect class must give an effect,
  // one without must give null and a log line. The capture starts before the call so that it sees
  // that line.
  const bool known = rec(71).effectClass != kEffectClassNone;
  enEffect* e = add(71);
  EXPECT_EQ(e != nullptr, known);
  if (!known) {
    EXPECT_TRUE(log.Has("Unknown effect type"));
  }
}

}  // namespace

namespace {

TEST_F(Creation, PauseLastsTimePlusTheIndexWordTimesTheSpread) {
  // The index word is what a model numbers its bones with; the order's
  // number (hit points of a set-up) plays no part.
  owner->CurrentCommand.HexX = 3;
  owner->CurrentCommand.Number = 40;
  enEffectParameters p{};
  p.time = 1;
  p.timeSpread = 0.5f;
  auto* pause = dynamic_cast<enTimerEffect*>(add(18, &p));
  ASSERT_NE(pause, nullptr);
  // 1 + 3 x 0.5 = 2.5. Had the order's number 40 been used instead, the period would be 21.
  EXPECT_FLOAT_EQ(pause->mPeriod, 2.5f);
  EXPECT_EQ(pause->mRepeats, 1);
  EXPECT_EQ(pause->getTransformOwner(), nullptr);
  // Without a block or an owner: the assertion and nothing made.
  LogCapture log;
  EXPECT_EQ(add(18, nullptr), nullptr);
  EXPECT_EQ(factory->apiAddEffect(EN_EFFECT_TYPE{18}, nullptr, &p), nullptr);
  EXPECT_TRUE(log.Has("params && owner"));
}

TEST_F(Creation, FlightToAPoseWithoutSpeedFliesAt600) {
  enEffectParameters p{};
  // A speed of 0 counts as not given and is replaced by 600, while 5 passes through unchanged.
  for (const auto& [asked, flown] : {std::pair{0.0f, 600.0f}, std::pair{5.0f, 5.0f}}) {
    p.speed = asked;
    auto* flight = dynamic_cast<enTrajectoryEffect*>(add(64, &p));
    ASSERT_NE(flight, nullptr);
    EXPECT_FLOAT_EQ(flight->speed, flown);
  }
}

TEST_F(Creation, CameraFlightIsFasterTheFartherItGoes) {
  // A camera looking level: the centring point of a position is the
  // position at the camera's height.
  boost::intrusive_ptr<enCamera> camera(new enCamera, false);
  camera->setLocalPosition(0, 10, 0);
  enEffectParameters p{};
  for (const auto& [to, flown] :
       {std::pair{D3DXVECTOR3(400, 0, 0), 10.0f}, std::pair{D3DXVECTOR3(0, 0, 0), 5.0f}}) {
    // The destination is read from the camera's command during creation, so it must be set before
    // the call. Taken at the camera's height of 10, the two destinations are 400 and 0 away: the
    // first doubles the speed of 5 to 10, the second leaves it.
    camera->CurrentCommand.Destination = to;
    p.speed = 5;
    auto* flight = dynamic_cast<enTrajectoryEffect*>(
        factory->apiAddEffect(EN_EFFECT_TYPE{385}, camera.get(), &p));
    ASSERT_NE(flight, nullptr);
    EXPECT_NEAR(flight->speed, flown, 1e-3f);
  }
}

// A model's node holding one gun (bone type 8) at its own origin.
class GunHolder : public enDummyEffect {
 public:
  GunHolder() { gun->setTransformOwner(this); }
  // The body runs before the members are destroyed, so the gun is still there to be detached from
  // a holder that is going away.
  ~GunHolder() override { gun->setTransformOwner(nullptr); }
  enBoneTransform* lua_getBone(int role, int n) override {
    return role == 8 && n == 0 ? gun.get() : nullptr;
  }
  boost::intrusive_ptr<enBoneTransform> gun{new enBoneTransform, false};
};

TEST_F(Creation, HighAimOfATargetStraightAheadTiltsToWhicheverSideIsUpInTheWorld) {
  boost::intrusive_ptr<GunHolder> holder(new GunHolder, false);
  boost::intrusive_ptr<enTransform> target(new enDummyEffect, false);
  holder->CurrentCommand.Target = target.get();
  for (const bool upsideDown : {false, true}) {
    D3DXMATRIX pose;
    // Half a turn about z reverses x and y but leaves z alone. The target at (0, 0, 100) is
    // therefore straight ahead in both poses, and only the gun's idea of up changes.
    D3DXMatrixRotationZ(&pose, upsideDown ? 3.14159265f : 0.0f);
    holder->setLocalTransform(&pose);
    // Straight ahead of the gun in its own frame.
    const D3DXVECTOR3 ahead(0, 0, 100);
    target->setLocalPosition(ahead.x, ahead.y, ahead.z);
    const enTurn turn = gunAim(holder.get(), 0, 4.0f, true);
    EXPECT_EQ(turn.hangOn, holder->gun.get());
    // The aim is the end matrix's third row, tilted by 3.14 / 2.
    const D3DXVECTOR3 aim(turn.end._31, turn.end._32, turn.end._33);
    D3DXVECTOR3 world;
    // The aim is in the holder's frame, so the pose carries it into the world. A tilt of 3.14 / 2
    // leaves it almost exactly vertical, hence the limit of 0.99.
    D3DXVec3TransformNormal(&world, &aim, &pose);
    EXPECT_GT(world.y, 0.99f) << (upsideDown ? "upside down" : "upright");
    // In the gun's own frame the aim's y is near 1 when upright and near -1 when upside down, so
    // only its size is compared.
    EXPECT_NEAR(std::fabs(aim.y), 1.0f, 1e-3f);
  }
  holder->CurrentCommand.Target = nullptr;
}

}  // namespace
