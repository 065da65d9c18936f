// The effect description table against the facts its design states: the
// default record, the record operations, counts per class, the types no
// filler writes and the usage types.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "filledtable.h"

namespace Windows {
namespace {

// Compares the filled effect description table with literal facts: its bounds, its default values,
// how many types have each class and usage, and how records copy. The reading tests share the
// filled table through filledTable() and rec(), so they must leave it unchanged. Tests that write
// work on records of their own or, for writes through the accessor, on a separate table they fill
// themselves. The counts are totals over the whole table, so a filler that gains, loses or
// reclassifies a type has to be matched by new numbers here.
TEST(EffectTable, TypesOutsideTheTableHaveNoRecord) {
  // Nothing fills this table, so the lookup has to refuse a bad type whether or not the
  // descriptions were set up.
  enEffectDescriptionTable writable;
  // Both sides of the range are tried, just outside it and at the two extremes of a 32-bit
  // integer, where index arithmetic would overflow.
  for (int32_t type : {-1, -1000, 1780, 1781, 0x7FFFFFFF, static_cast<int32_t>(0x80000000)}) {
    EXPECT_EQ(filledTable().GetEffectDescription(EN_EFFECT_TYPE{type}), nullptr) << type;
    EXPECT_EQ(writable.GetEffectDescription(EN_EFFECT_TYPE{type}), nullptr) << type;
  }
  // The first and last valid types, which pin the range to 0 through 1779.
  EXPECT_NE(filledTable().GetEffectDescription(EN_EFFECT_TYPE{0}), nullptr);
  EXPECT_NE(filledTable().GetEffectDescription(EN_EFFECT_TYPE{1779}), nullptr);
}

// The values a type has when no filler touches it. Fillers build on them, so a change here also
// changes each record that leaves the field alone.
TEST(EffectTable, DefaultRecord) {
  const enEffectsCreationParameters& d = filledTable().defaultRecord();
  EXPECT_EQ(d.effectClass, 0);
  EXPECT_EQ(d.materialType, 1u);
  EXPECT_EQ(d.lifeTime, 1.0e10f);
  EXPECT_EQ(d.geometryKind, 5);
  EXPECT_EQ(d.activityType, 3);
  EXPECT_EQ(d.material.Diffuse.a, 1.0f);
  EXPECT_EQ(d.material.Diffuse.r, 0.0f);
  EXPECT_EQ(d.material.Ambient.a, 1.0f);
  EXPECT_EQ(d.material.Specular.a, 0.0f);
  EXPECT_EQ(d.material.Emissive.r, 1.0f);
  EXPECT_EQ(d.material.Emissive.a, 1.0f);
  EXPECT_EQ(d.trajectory.trajectoryKind, 19);
  EXPECT_EQ(d.trajectory.cutMode, 0);
  EXPECT_EQ(d.boneScriptSetOther, 38);
  EXPECT_EQ(d.orientedSprite.orientAxis.x, 1.0f);
  EXPECT_EQ(d.orientedSprite.bindAxis.y, -1.0f);
  EXPECT_EQ(d.orientedSprite.width, 10.0f);
  EXPECT_EQ(d.orientedSprite.height, 10.0f);
  EXPECT_EQ(d.orientedSprite.followOwnerRotation, 1);
  EXPECT_EQ(d.light.rangeCurve.mKeyCount, 2u);
  EXPECT_EQ(d.light.rangeCurve.mKeys[1].value, 100.0f);
  EXPECT_EQ(d.light.blueCurve.mKeys[0].value, 1.0f);
  EXPECT_EQ(d.light.greenCurve.mAbsolute, 1);
  EXPECT_EQ(d.light.lifeTime, 0.0f);

  const enParticleEmitter& e = d.particleEmitter;
  // The count has to hold before the first block is read as a block in use.
  ASSERT_EQ(e.subEmitterCount, 1u);
  const enParticleSubEmitter& s = e.subEmitters[0];
  EXPECT_STREQ(s.textureName, "smoke.dds");
  EXPECT_EQ(s.sortBias, 1);
  EXPECT_EQ(s.materialType, 7u);
  EXPECT_EQ(s.lifeTimeVariation, 0.2f);
  EXPECT_EQ(s.direction1.z, 1.0f);
  EXPECT_EQ(s.alphaTrack[1].time, 1.0f);
  EXPECT_EQ(s.alphaTrack[1].value, 1.0f);
  EXPECT_EQ(s.liftTrack[0].value, 0.0f);
  EXPECT_EQ(s.liftTrack[1].time, 1.0f);
  // The nine other blocks stay empty.
  const enParticleSubEmitter empty{};
  // The comparison covers whole blocks byte by byte, so a stray write to any field of an unused
  // block shows up.
  for (uint32_t i = 1; i < enParticleEmitter::kMaxSubEmitters; ++i) {
    EXPECT_EQ(std::memcmp(&e.subEmitters[i], &empty, sizeof empty), 0) << i;
  }
}

// Plain blocks are compared as bytes with the default record, while strings and lists are checked
// for being empty, since their bytes hold pointers and say nothing about equality. The assertions
// end the test at the first type that differs, which keeps one bad filler loop from printing a
// failure per type.
TEST(EffectTable, TypesFrom779OnEqualTheDefault) {
  const enEffectsCreationParameters& d = filledTable().defaultRecord();
  for (int32_t t = 779; t < kEffectTypeCount; ++t) {
    const enEffectsCreationParameters& r = rec(t);
    ASSERT_EQ(r.effectClass, 0) << t;
    ASSERT_EQ(r.lifeTime, 1.0e10f) << t;
    ASSERT_EQ(r.geometryKind, 5) << t;
    ASSERT_EQ(r.activityType, 3) << t;
    ASSERT_EQ(r.usageType, 0) << t;
    ASSERT_EQ(std::memcmp(&r.material, &d.material, sizeof d.material), 0) << t;
    ASSERT_EQ(std::memcmp(&r.particleEmitter, &d.particleEmitter, sizeof d.particleEmitter), 0)
        << t;
    ASSERT_EQ(std::memcmp(&r.orientedSprite, &d.orientedSprite, sizeof d.orientedSprite), 0) << t;
    ASSERT_EQ(r.trajectory.trajectoryKind, 19) << t;
    ASSERT_EQ(r.light.rangeCurve.mKeys[0].value, 100.0f) << t;
    ASSERT_TRUE(r.resourceName.empty() && r.textureSkinName.empty()) << t;
    ASSERT_TRUE(r.additionalEffects.empty() && r.interpolators.empty()) << t;
  }
}

TEST(EffectTable, CountsPerClass) {
  std::map<int32_t, int> counts;
  int typed = 0;
  for (int32_t t = 0; t < kEffectTypeCount; ++t) {
    const int32_t c = rec(t).effectClass;
    // Class 0 means no filler gave the type a class, so it counts as untyped.
    if (c == 0) continue;
    ++typed;
    ++counts[c];
    EXPECT_TRUE(t >= 2 && t <= 778) << t;
  }
  // The class counts below add up to this: 67 + 29 + 23 + 43 + 133 + 320 + 6 = 621.
  EXPECT_EQ(typed, 621);
  const std::map<int32_t, int> expected{{3, 67},  {1, 29},  {4, 23}, {5, 43},
                                        {2, 133}, {8, 320}, {9, 6}};
  // Comparing whole maps also catches a class code that is not listed, which would appear as an
  // extra key.
  EXPECT_EQ(counts, expected);
}

// The default record has activity type 3, so a particle system that still shows 3 has a filler
// that forgot to set it.
TEST(EffectTable, NoParticleSystemKeepsActivityType3) {
  int zero = 0;
  for (int32_t t = 0; t < kEffectTypeCount; ++t) {
    const enEffectsCreationParameters& r = rec(t);
    if (r.effectClass != kEffectClassParticleSystem) continue;
    EXPECT_NE(r.activityType, 3) << t;
    EXPECT_TRUE(r.activityType == 2 || r.activityType == 0) << t;
    if (r.activityType == 0) ++zero;
  }
  EXPECT_EQ(zero, 6);  // 134, 387, 398, 399, 400 and 411
}

TEST(EffectTable, UsageTypes) {
  std::map<int32_t, int> byUsage;
  // Indexing the map creates a missing count at zero, so the first type of each usage needs no
  // special case.
  for (int32_t t = 0; t < kEffectTypeCount; ++t) ++byUsage[rec(t).usageType];
  EXPECT_EQ(byUsage[1], 28);
  // One type, a run of 26 and one more: 1 + 26 + 1 = 28.
  EXPECT_EQ(byUsage[2], 28);  // 229, 304 to 329 and 427
  // The 56 is 28 + 28. Any usage value other than 0, 1 or 2 would make this count fall short.
  EXPECT_EQ(byUsage[0], kEffectTypeCount - 56);
  // Type 5 is built by hand: only its usage type is set.
  EXPECT_EQ(rec(5).usageType, 1);
  EXPECT_EQ(rec(5).effectClass, 0);
  EXPECT_EQ(rec(229).usageType, 2);
  // The first type after the run that ends at 329, which guards against a loop running one too
  // far.
  EXPECT_EQ(rec(330).usageType, 0);
}

TEST(EffectRecord, ColourSettersTakeTheAlphaFirst) {
  enEffectsCreationParameters r;
  // The arguments run alpha, red, green, blue: 0.5 lands in a and the 1 in r. Reading them as red
  // first would put 0.5 in r.
  r.setMaterialEmissiveColor(0.5f, 1, 0, 0);
  EXPECT_EQ(r.material.Emissive.r, 1.0f);
  EXPECT_EQ(r.material.Emissive.g, 0.0f);
  EXPECT_EQ(r.material.Emissive.b, 0.0f);
  EXPECT_EQ(r.material.Emissive.a, 0.5f);
  r.setMaterialDiffuseColor(0.25f, 0.1f, 0.2f, 0.3f);
  EXPECT_EQ(r.material.Diffuse.a, 0.25f);
  EXPECT_EQ(r.material.Diffuse.b, 0.3f);
  r.setMaterialAmbientColor(0, 1, 1, 1);
  EXPECT_EQ(r.material.Ambient.a, 0.0f);
  EXPECT_EQ(r.material.Ambient.g, 1.0f);
}

// A bare record is all zeros and differs from the table's default record, which has for example
// lifeTime 1e10, geometryKind 5 and activityType 3. Code that builds a record by hand gets none of
// those defaults.
TEST(EffectRecord, ANewRecordIsEmpty) {
  const enEffectsCreationParameters r;
  EXPECT_EQ(r.effectClass, 0);
  EXPECT_EQ(r.lifeTime, 0.0f);
  EXPECT_EQ(r.geometryKind, 0);
  EXPECT_EQ(r.activityType, 0);
  EXPECT_EQ(r.particleEmitter.subEmitterCount, 0u);
  EXPECT_EQ(r.particleEmitter.subEmitters[0].textureName[0], '\0');
  EXPECT_EQ(r.material.Emissive.a, 0.0f);
  EXPECT_TRUE(r.resourceName.empty() && r.additionalEffects.empty() && r.interpolators.empty());
}

TEST(EffectRecord, ACopyOwnsItsLists) {
  // No single record is relied on for both kinds of list, so the source combines two.
  enEffectsCreationParameters source = rec(232);  // a child effect
  source.interpolators = rec(278).interpolators;  // and three curves
  enEffectsCreationParameters copy;
  // Assigns over an existing record, so it is the assignment operator that is tested here and not
  // the copy constructor.
  copy = source;
  ASSERT_EQ(copy.additionalEffects.size(), 1u);
  ASSERT_EQ(copy.interpolators.size(), 3u);
  EXPECT_STREQ(copy.particleEmitter.subEmitters[1].textureName, "small_lightning.tga");

  // Edits an element, grows one list and empties the other, so sharing of either the elements or
  // the list storage would show in the source.
  copy.additionalEffects[0].params.speed = 99;
  copy.additionalEffects.push_back({EN_EFFECT_TYPE{7}, {}});
  copy.interpolators[0].curve.mKeys[0].value = 42;
  copy.interpolators.clear();
  copy.resourceName = "changed";
  EXPECT_EQ(source.additionalEffects.size(), 1u);
  EXPECT_EQ(source.additionalEffects[0].params.speed, 5.0f);
  ASSERT_EQ(source.interpolators.size(), 3u);
  EXPECT_EQ(source.interpolators[0].curve.mKeys[0].value, 0.1f);
  EXPECT_TRUE(source.resourceName.empty());
  // The table itself is untouched.
  EXPECT_EQ(rec(232).additionalEffects[0].params.speed, 5.0f);
}

TEST(EffectTable, WritesThroughTheAccessorStayInTheirSlot) {
  enEffectDescriptionTable t;
  t.InitializeEffectsDescriptions();
  // The scratch type is slot 780, the number the checks below use.
  enEffectsCreationParameters* scratch = t.GetEffectDescription(EN_EFFECT_TYPE{kScratchEffectType});
  ASSERT_NE(scratch, nullptr);
  *scratch = *t.GetEffectDescription(EN_EFFECT_TYPE{383});
  scratch->orientedSprite.width = 12;
  EXPECT_EQ(t.GetEffectDescription(EN_EFFECT_TYPE{780})->effectClass, kEffectClassOrientedSprite);
  // Record 383 was copied into the scratch slot, so the width of 12 must not reach it.
  EXPECT_EQ(t.GetEffectDescription(EN_EFFECT_TYPE{383})->orientedSprite.width, 0.0f);
  EXPECT_EQ(t.GetEffectDescription(EN_EFFECT_TYPE{781})->effectClass, 0);
  // Filling again restores every slot.
  t.InitializeEffectsDescriptions();
  EXPECT_EQ(t.GetEffectDescription(EN_EFFECT_TYPE{780})->effectClass, 0);
}

}  // namespace
}  // namespace Windows
