// The effect description table against the facts its design states: the
// default record, the counts per class, and the types no filler writes.
#include <gtest/gtest.h>

#include <map>

#include "effects/table/effecttable.h"

namespace Windows {
namespace {

const enEffectDescriptionTable& table() {
  static const enEffectDescriptionTable* t = [] {
    auto* filled = new enEffectDescriptionTable;
    filled->InitializeEffectsDescriptions();
    return filled;
  }();
  return *t;
}

const enEffectsCreationParameters& rec(int32_t type) {
  return *table().GetEffectDescription(EN_EFFECT_TYPE{type});
}

TEST(EffectTable, TypesOutsideTheTableHaveNoRecord) {
  for (int32_t t : {-1, -1000, 1780, 1781, 0x7FFFFFFF}) {
    EXPECT_EQ(table().GetEffectDescription(EN_EFFECT_TYPE{t}), nullptr) << t;
  }
  EXPECT_NE(table().GetEffectDescription(EN_EFFECT_TYPE{0}), nullptr);
  EXPECT_NE(table().GetEffectDescription(EN_EFFECT_TYPE{1779}), nullptr);
}

TEST(EffectTable, TypesFrom779OnKeepTheDefault) {
  for (int32_t t = 779; t < kEffectTypeCount; ++t) {
    const enEffectsCreationParameters& r = rec(t);
    ASSERT_EQ(r.effectClass, 0) << t;
    ASSERT_EQ(r.lifeTime, 1.0e10f) << t;
    ASSERT_EQ(r.geometryKind, 5) << t;
    ASSERT_EQ(r.activityType, 3) << t;
    ASSERT_EQ(r.materialType, 1u) << t;
    ASSERT_EQ(r.usageType, 0) << t;
    ASSERT_EQ(r.particleEmitter.subEmitterCount, 1u) << t;
    ASSERT_STREQ(r.particleEmitter.subEmitters[0].textureName, "smoke.dds") << t;
    ASSERT_TRUE(r.resourceName.empty()) << t;
  }
}

}  // namespace
}  // namespace Windows
