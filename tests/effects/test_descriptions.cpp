// The sprite, light, trajectory, emitter, geometry and sound descriptions
// against the facts their design states, and the types one description names
// in another against the class their user expects.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "filledtable.h"
#include "scene/node/transform.h"

namespace Windows {
namespace {

// Walks every type id from 0 up to kEffectTypeCount, so the result is in ascending order without
// duplicates, and is empty when no record has the class. The tests below pin its size, so adding
// or removing a record of a class means changing that class's count.
std::vector<int32_t> typesOfClass(int32_t effectClass) {
  std::vector<int32_t> out;
  for (int32_t t = 0; t < kEffectTypeCount; ++t) {
    if (rec(t).effectClass == effectClass) out.push_back(t);
  }
  return out;
}

// Compares the raw bytes, so it is stricter than comparing floats: 0.0 and -0.0 count as different
// here.
bool sameMaterial(const D3DMATERIAL8& a, const D3DMATERIAL8& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Descriptions, NamedTypesHaveTheClassTheirUserExpects) {
  // Child effects: a trajectory, two shock-wave sprites, the hand-built text
  // label (no description) and the trees' sway trajectory.
  const std::map<int32_t, int32_t> childClass{{234, kEffectClassTrajectory},
                                              {278, kEffectClassOrientedSprite},
                                              {388, kEffectClassOrientedSprite},
                                              {228, kEffectClassNone},
                                              {412, kEffectClassTrajectory}};
  int children = 0;
  for (int32_t t = 0; t < kEffectTypeCount; ++t) {
    const enEffectsCreationParameters& r = rec(t);
    for (const AdditionalEffectsInfo_tag& child : r.additionalEffects) {
      ++children;
      // Must come before the at() below: a child type that is not in the map ends the test here
      // with both type numbers, where at() would throw.
      ASSERT_TRUE(childClass.count(child.type)) << t << " adds " << child.type;
      EXPECT_EQ(rec(child.type).effectClass, childClass.at(child.type)) << t;
    }
    if (r.effectClass == kEffectClassEffectsEmitter) {
      EXPECT_EQ(rec(r.emittedEffectType).effectClass, kEffectClassOrientedSprite) << t;
    }
    // 0 means that no type is named. Without the test, rec(0) would be checked as if the record
    // had asked for it.
    if (r.fireSpotEffect1 != 0) {
      EXPECT_EQ(rec(r.fireSpotEffect1).effectClass, kEffectClassGeometry) << t;
      EXPECT_EQ(rec(r.fireSpotEffect1).usageType, 1) << t;
    }
    if (r.fireSpotEffect2 != 0) {
      EXPECT_EQ(rec(r.fireSpotEffect2).effectClass, kEffectClassGeometry) << t;
    }
    if (r.fireParticleEffect != 0) {
      EXPECT_EQ(rec(r.fireParticleEffect).effectClass, kEffectClassParticleSystem) << t;
    }
    // The casts give the braced list one element type, which the range-for needs to deduce it. Set
    // 0 is allowed, and both ends of 0 to 95 are included.
    for (int32_t set : {int32_t(r.scriptSet), int32_t(r.boneScriptSet3), int32_t(r.boneScriptSet4),
                        int32_t(r.boneScriptSetOther)}) {
      EXPECT_TRUE(set >= 0 && set <= 95) << t << " script set " << set;
    }
  }
  // The sum is 17 over all records. A new child effect changes this count even when its type is
  // already in childClass.
  EXPECT_EQ(children, 3 + 1 + 13);  // particles, the country label, the trees
}

TEST(Descriptions, FireSpotAnchors) {
  std::set<int32_t> anchors, named;
  // Both sets come from one pass: kind 6 records are the anchors, and named gathers what geometry
  // records give as fireSpotEffect1. A spot named only by a record of another class would not be
  // counted.
  for (int32_t t : typesOfClass(kEffectClassGeometry)) {
    if (rec(t).geometryKind == 6) anchors.insert(t);
    if (rec(t).fireSpotEffect1 != 0) named.insert(rec(t).fireSpotEffect1);
  }
  EXPECT_EQ(anchors.size(), 17u);
  std::set<int32_t> unnamed;
  for (int32_t a : anchors) {
    if (!named.count(a)) unnamed.insert(a);
  }
  // With 17 anchors and these three unnamed, the other 14 each have at least one user. The exact
  // comparison fails both when one of the three gains a user and when another anchor loses its
  // last one.
  EXPECT_EQ(unnamed, (std::set<int32_t>{108, 109, 208}));
}

TEST(SpriteDescriptions, CurvesAndLook) {
  const std::vector<int32_t> sprites = typesOfClass(kEffectClassOrientedSprite);
  EXPECT_EQ(sprites.size(), 29u);
  std::set<int32_t> curved, animated;
  const enEffectsCreationParameters& d = filledTable().defaultRecord();
  for (int32_t t : sprites) {
    const enEffectsCreationParameters& r = rec(t);
    EXPECT_EQ(r.scriptSet, 0) << t;
    EXPECT_EQ(r.moveType, 0) << t;
    EXPECT_FALSE(r.resourceName.empty()) << t;
    // Works on a copy whose Emissive is replaced by the default one, so the byte comparison covers
    // every part of the material except Emissive, which a sprite may set freely.
    D3DMATERIAL8 look = r.material;
    look.Emissive = d.material.Emissive;
    EXPECT_TRUE(sameMaterial(look, d.material)) << t;
    // Has to stay above the continue: type 79 is animated but has no curves, so below it the
    // animated set would end up empty.
    if (r.animatedTexture) animated.insert(t);
    if (r.interpolators.empty()) continue;
    curved.insert(t);
    // Stops the test before the fixed indices 0 to 2 are read from a shorter list.
    ASSERT_EQ(r.interpolators.size(), 3u) << t;
    EXPECT_EQ(r.interpolators[0].targetMember, kMemberScaleX) << t;
    EXPECT_EQ(r.interpolators[1].targetMember, kMemberScaleY) << t;
    // The order of the curves is part of the check: scale X, scale Y, then the fade. Only 293
    // fades through the ambient alpha.
    EXPECT_EQ(r.interpolators[2].targetMember, t == 293 ? kMemberAmbientAlpha : kMemberTransparency)
        << t;
    for (size_t i = 0; i < 3; ++i) {
      const enInterpolator& c = r.interpolators[i].curve;
      EXPECT_EQ(c.mAbsolute, 0) << t;
      // The condition groups as (t == 289 && i == 0), so 1 is expected for the scale X curve of
      // 289 alone and 0 for every other curve.
      EXPECT_EQ(c.mReplayPlacement, t == 289 && i == 0 ? 1 : 0) << t << " curve " << i;
      EXPECT_TRUE(c.isValidCurve()) << t << " curve " << i;
    }
  }
  EXPECT_EQ(curved, (std::set<int32_t>{278, 286, 289, 291, 293, 388, 395, 404, 405, 406, 407}));
  EXPECT_EQ(animated, (std::set<int32_t>{79}));
  EXPECT_EQ(rec(395).interpolators[2].curve.mKeys[4].time, 10.0f);
  EXPECT_EQ(rec(395).lifeTime, 4.0f);
}

TEST(SpriteDescriptions, Aiming) {
  const enOrientedSpriteEffectCreationParameters& arrow = rec(106).orientedSprite;
  EXPECT_EQ(arrow.width, 8.0f);
  EXPECT_EQ(arrow.height, 0.0f);
  EXPECT_EQ(arrow.bindToTarget, 1);
  EXPECT_EQ(arrow.localPositionType, 9);
  EXPECT_EQ(arrow.followOwnerRotation, 0);
  const enOrientedSpriteEffectCreationParameters& strategic = rec(383).orientedSprite;
  EXPECT_EQ(strategic.width, 0.0f);
  EXPECT_EQ(strategic.height, 0.0f);
  EXPECT_EQ(strategic.orientAxis.x, 0.7f);
  EXPECT_EQ(strategic.orientAxis.z, -0.7f);
  EXPECT_EQ(rec(80).orientedSprite.localPositionType, 20);
  EXPECT_EQ(rec(77).orientedSprite.localPositionType, 15);
  const auto& label = rec(227).additionalEffects;
  ASSERT_EQ(label.size(), 1u);
  EXPECT_EQ(label[0].type, 228);
  const enEffectParameters zero{};
  // Comparing the whole struct with a zeroed one also covers fields added to it later, with no
  // change here.
  EXPECT_EQ(std::memcmp(&label[0].params, &zero, sizeof zero), 0);
}

TEST(LightDescriptions, CurvesAndLife) {
  const std::vector<int32_t> lights = typesOfClass(kEffectClassLightSource);
  EXPECT_EQ(lights.size(), 23u);
  for (int32_t t : lights) {
    const enLightDescription& l = rec(t).light;
    EXPECT_EQ(l.lifeTime, t == 50 ? 0.45f : 1000.0f) << t;
    EXPECT_EQ(rec(t).activityType, t == 48 ? 0 : 3) << t;
    // Pointers let one loop check all four curves without copying them.
    for (const enInterpolator* c : {&l.rangeCurve, &l.redCurve, &l.greenCurve, &l.blueCurve}) {
      EXPECT_EQ(c->mAbsolute, 1) << t;
      EXPECT_EQ(c->mReplayPlacement, 0) << t;
      EXPECT_TRUE(c->mKeyCount >= 2 && c->mKeyCount <= 4) << t;
    }
    EXPECT_TRUE(rec(t).interpolators.empty() && rec(t).additionalEffects.empty()) << t;
  }
  // Light 49 has no blue at all; 203 flickers; 266's red keys stay as given.
  const enInterpolator& blue = rec(49).light.blueCurve;
  for (uint32_t i = 0; i < blue.mKeyCount; ++i) EXPECT_EQ(blue.mKeys[i].value, 0.0f);
  EXPECT_EQ(rec(203).light.rangeCurve.mKeys[1].time, 0.1f);
  EXPECT_EQ(rec(203).light.rangeCurve.mKeys[1].value, 0.1f);
  const enInterpolator& red = rec(266).light.redCurve;
  ASSERT_EQ(red.mKeyCount, 3u);
  // The key times are not ascending (0.8, 0.4, 1.0), so this pins their stored order: sorting the
  // keys while filling the table would put 0.4 first and fail here.
  EXPECT_EQ(red.mKeys[0].time, 0.8f);
  EXPECT_EQ(red.mKeys[1].time, 0.4f);
  EXPECT_EQ(red.mKeys[2].time, 1.0f);
}

TEST(TrajectoryDescriptions, KindsAndTheOneCurve) {
  const std::vector<int32_t> paths = typesOfClass(kEffectClassTrajectory);
  EXPECT_EQ(paths.size(), 43u);
  for (int32_t t : paths) {
    const enEffectsCreationParameters& r = rec(t);
    if (t == 269) {
      EXPECT_EQ(r.trajectory.trajectoryKind, 0);
    } else {
      // Together with the branch above, this leaves kind 0 to type 269 alone and lets no
      // trajectory have kind 1.
      EXPECT_GE(r.trajectory.trajectoryKind, 2) << t;
    }
    EXPECT_EQ(r.activityType, 3) << t;
    EXPECT_TRUE(r.additionalEffects.empty()) << t;
    EXPECT_EQ(r.interpolators.size(), t == 234 ? 1u : 0u) << t;
  }
  EXPECT_EQ(rec(58).trajectory.trajectoryKind, 19);
  EXPECT_EQ(rec(192).trajectory.oneIntervalPerFrame, 1);
  const InterpolatorInfo_tag& speed = rec(234).interpolators[0];
  EXPECT_EQ(speed.targetMember, kMemberTrajectorySpeed);
  EXPECT_EQ(speed.curve.mAbsolute, 0);
  EXPECT_EQ(speed.curve.mKeyCount, 4u);
  EXPECT_EQ(speed.curve.mKeys[1].value, 4.0f);
}

TEST(EmitterDescriptions, EmittedSprites) {
  std::map<int32_t, int32_t> emitted;
  for (int32_t t : typesOfClass(kEffectClassEffectsEmitter)) emitted[t] = rec(t).emittedEffectType;
  // Maps each emitter to the sprite it emits. The numbers follow no fixed offset: 396 emits 395,
  // but 403 emits 404. All six sprites are also in the curved set of CurvesAndLook.
  EXPECT_EQ(emitted, (std::map<int32_t, int32_t>{
                         {287, 286}, {290, 289}, {292, 291}, {294, 293}, {396, 395}, {403, 404}}));
  EXPECT_EQ(rec(294).effectsPerSecond, 50.0f);
  EXPECT_EQ(rec(396).activityType, 0);
  EXPECT_EQ(rec(403).activityType, 0);
  EXPECT_EQ(rec(290).activityType, 3);
  EXPECT_EQ(rec(287).localPositionType, 24);
  EXPECT_EQ(rec(287).localPosition.z, -10.0f);
}

TEST(GeometryDescriptions, KindsAndCommonFields) {
  const std::vector<int32_t> geometry = typesOfClass(kEffectClassGeometry);
  EXPECT_EQ(geometry.size(), 133u);
  std::map<int32_t, int> byKind;
  for (int32_t t : geometry) {
    const enEffectsCreationParameters& r = rec(t);
    ++byKind[r.geometryKind];
    EXPECT_TRUE(r.interpolators.empty()) << t;
    EXPECT_EQ(r.lifeTime, 1.0e10f) << t;
    const bool named = !r.resourceName.empty();
    // Checks both directions: kinds 6 and 8 and rings must have no resource name, and all other
    // geometry must have one.
    EXPECT_EQ(named, r.geometryKind != 6 && r.geometryKind != 8 && !r.isRing) << t;
  }
  // The counts add up to the 133 above, and a kind outside this map fails the comparison. The 17
  // of kind 6 are the anchors of FireSpotAnchors, the 8 of kind 8 the steps of RingsAndSteps.
  EXPECT_EQ(byKind, (std::map<int32_t, int>{{2, 58}, {4, 3}, {5, 47}, {6, 17}, {8, 8}}));
}

TEST(GeometryDescriptions, NamedFacts) {
  // The aircraft made under an owner: the models and values of 91 and 145.
  for (auto [made, model] : {std::pair{158, 91}, std::pair{159, 145}}) {
    const enEffectsCreationParameters& a = rec(made);
    const enEffectsCreationParameters& b = rec(model);
    EXPECT_EQ(a.resourceName, b.resourceName);
    EXPECT_EQ(a.scriptSet, b.scriptSet);
    EXPECT_EQ(a.moveType, b.moveType);
    EXPECT_EQ(a.fireSpotEffect1, b.fireSpotEffect1);
    EXPECT_EQ(a.boneScriptSet4, b.boneScriptSet4);
    EXPECT_TRUE(sameMaterial(a.material, b.material));
    // From here on the pair must differ: the copy has its own usage type and creation command,
    // while the model keeps 0 for both.
    EXPECT_EQ(a.usageType, 1);
    EXPECT_EQ(a.creationCommand, 11);
    EXPECT_EQ(b.usageType, 0);
    EXPECT_EQ(b.creationCommand, 0);
  }
  for (int32_t city : {148, 417, 418}) {
    EXPECT_EQ(rec(city).fireSpotEffect2, 229) << city;
    EXPECT_EQ(rec(city).ignoredByMouse, 1) << city;
  }
  // The two types share one resource name but move differently, so a resource name does not
  // identify a type.
  EXPECT_EQ(rec(427).resourceName, rec(319).resourceName);
  EXPECT_EQ(rec(427).scriptSet, 94);
  EXPECT_EQ(rec(427).geometryMoveType, 4);
  EXPECT_EQ(rec(319).geometryMoveType, 2);
  for (int32_t city : {230, 283, 284}) {
    EXPECT_EQ(rec(city).material.Diffuse.a, 0.0f) << city;
    EXPECT_EQ(rec(city).material.Ambient.a, 0.0f) << city;
    EXPECT_EQ(rec(city).material.Emissive.a, 1.0f) << city;
  }
  EXPECT_EQ(rec(229).materialType, 35u);
  // The f suffix matters: the stored float nearest 0.3 is not equal to the double 0.3, so a plain
  // 0.3 would fail.
  EXPECT_EQ(rec(229).material.Ambient.r, 0.3f);
  EXPECT_EQ(rec(229).material.Diffuse.r, 0.5f);
}

TEST(GeometryDescriptions, RingsAndSteps) {
  for (int32_t ring : {301, 374, 386}) {
    const enEffectsCreationParameters& r = rec(ring);
    EXPECT_EQ(r.isRing, 1) << ring;
    EXPECT_EQ(r.textureSkinName, "select.txs") << ring;
    EXPECT_EQ(r.ringWidth, 1.5f) << ring;
  }
  int steps = 0;
  for (int32_t t : typesOfClass(kEffectClassGeometry)) {
    const enEffectsCreationParameters& r = rec(t);
    // Geometry of any other kind must carry no fade keys, and skips the step checks.
    if (r.geometryKind != 8) {
      EXPECT_EQ(r.stepFadeKeyCount, 0u) << t;
      continue;
    }
    ++steps;
    EXPECT_EQ(r.activityType, 0) << t;
    EXPECT_EQ(r.materialType, 31u) << t;
    // Ends the test before key 2 is read if a record has fewer than three keys.
    ASSERT_EQ(r.stepFadeKeyCount, 3u) << t;
    EXPECT_EQ(r.stepFadeKeys[2].time, 60.0f) << t;
    EXPECT_EQ(r.stepFadeKeys[2].value, 0.0f) << t;
    // A step record has exactly one animation time when stepsOnAnimation is set, and none
    // otherwise.
    EXPECT_EQ(r.stepAnimationTimeCount, r.stepsOnAnimation ? 1u : 0u) << t;
  }
  EXPECT_EQ(steps, 8);
  EXPECT_EQ(rec(299).stepAnimationTimes[0], 8.0f);
  EXPECT_EQ(rec(401).stepAnimationTimes[0], 9.0f);
  EXPECT_EQ(rec(408).stepCentred, 1);
}

TEST(SoundDescriptions, TypesFilesAndFlags) {
  const std::vector<int32_t> sounds = typesOfClass(kEffectClassSound);
  ASSERT_EQ(sounds.size(), 320u);
  std::set<int32_t> expected;
  // 458 to 778 is 321 ids; leaving out 755 gives the 320 asserted above. 755 is a gap in the
  // range, checked below to have no class and no file.
  for (int32_t t = 458; t <= 778; ++t) {
    if (t != 755) expected.insert(t);
  }
  EXPECT_EQ(std::set<int32_t>(sounds.begin(), sounds.end()), expected);
  EXPECT_EQ(rec(755).effectClass, 0);
  EXPECT_TRUE(rec(755).resourceName.empty());

  std::map<int32_t, int> byType;
  std::set<int32_t> loopedNot3D;
  int looped = 0;
  for (int32_t t : sounds) {
    const enEffectsCreationParameters& r = rec(t);
    EXPECT_FALSE(r.resourceName.empty()) << t;
    ++byType[r.soundType];
    // Adds the flag itself, so the total equals the number of looped sounds only while the flag is
    // 0 or 1.
    looped += r.soundLooped;
    if (r.soundLooped && r.soundType != 0) loopedNot3D.insert(t);
    // The type follows from the id: 458 to 592 gives 135 of type 0, 593 to 777 without 755 gives
    // 184 of type 1, and 778 is the single type 2. These are the byType counts below.
    EXPECT_EQ(r.soundType, t <= 592 ? 0 : t == 778 ? 2 : 1) << t;
    // The rule runs one way only: 777 stops with its effect although it is not looped.
    if (r.soundLooped) {
      EXPECT_EQ(r.soundStopWithEffect, 1) << t;
    }
  }
  EXPECT_EQ(byType, (std::map<int32_t, int>{{0, 135}, {1, 184}, {2, 1}}));
  EXPECT_EQ(looped, 57);
  // So 56 of the 57 looped sounds have type 0, and the remaining one is 778.
  EXPECT_EQ(loopedNot3D, (std::set<int32_t>{778}));
  EXPECT_EQ(rec(647).resourceName, rec(777).resourceName);
  EXPECT_EQ(rec(647).soundStopWithEffect, 0);
  EXPECT_EQ(rec(777).soundStopWithEffect, 1);
  EXPECT_EQ(rec(553).soundLooped, 1);
  EXPECT_EQ(rec(576).resourceName, "seatransport_alien_out.wav");
  // One sum checks three fields: it is 0 when all of them are 0, provided none is negative.
  EXPECT_EQ(rec(576).soundLooped + rec(576).soundStopWithEffect + rec(576).soundType, 0);
}

}  // namespace
}  // namespace Windows
