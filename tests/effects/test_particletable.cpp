// The particle-system descriptions against the rules that hold across all
// 132 sub-emitters, the reference rows and the placement of each type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "filledtable.h"

namespace Windows {
namespace {

// Holds the particle-system rows of the effect table to fixed counts, sets and limits. The rows
// are picked by effect class and flattened into one list of sub-emitters in use, which tally and
// where then query by a field or a condition. Nothing is simulated, and the table is only read.
// Floats are compared exactly on purpose, since they are constants that must match to the last
// bit. A deliberate change to a row therefore means changing the expected numbers here as well.
struct Sub {
  int32_t type = 0;
  uint32_t index = 0;  // from 0
  // Points into the row that rec gives for the type; it owns nothing.
  const enParticleSubEmitter* s = nullptr;
};

std::vector<int32_t> particleTypes() {
  std::vector<int32_t> out;
  for (int32_t t = 0; t < kEffectTypeCount; ++t) {
    if (rec(t).effectClass == kEffectClassParticleSystem) out.push_back(t);
  }
  return out;
}

// Ordered by type, then by index. Blocks beyond subEmitterCount are left out, so the totals count
// only sub-emitters in use.
std::vector<Sub> allSubs() {
  std::vector<Sub> out;
  for (int32_t t : particleTypes()) {
    const enParticleEmitter& e = rec(t).particleEmitter;
    for (uint32_t i = 0; i < e.subEmitterCount; ++i) out.push_back({t, i, &e.subEmitters[i]});
  }
  return out;
}

// Counts how often each value of a field occurs. A value that does not occur has no entry, so
// comparing the whole map also rules out unexpected values.
template <typename F>
auto tally(F field) {
  // Inside decltype the call is not evaluated; it only names the type of the field, and no list is
  // built or indexed.
  std::map<decltype(field(*allSubs()[0].s)), int> out;
  for (const Sub& sub : allSubs()) ++out[field(*sub.s)];
  return out;
}

// (type, sub-emitter number from 1) of the sub-emitters where pred holds.
template <typename F>
std::set<std::pair<int32_t, uint32_t>> where(F pred) {
  std::set<std::pair<int32_t, uint32_t>> out;
  for (const Sub& sub : allSubs()) {
    if (pred(*sub.s)) out.insert({sub.type, sub.index + 1});
  }
  return out;
}

// Exact comparison, without a tolerance. A negative zero still equals zero.
bool vecIs(const D3DXVECTOR3& v, float x, float y, float z) {
  return v.x == x && v.y == y && v.z == z;
}

TEST(ParticleTable, TypesAndSubEmitterCounts) {
  EXPECT_EQ(particleTypes().size(), 67u);
  std::map<uint32_t, int> bySize;
  // A default sub-emitter, which the blocks after the last one in use must match byte for byte.
  const enParticleSubEmitter empty{};
  for (int32_t t : particleTypes()) {
    const enEffectsCreationParameters& r = rec(t);
    EXPECT_EQ(r.lifeTime, 1.0e10f) << t;
    EXPECT_EQ(r.scriptSet, 0) << t;
    EXPECT_EQ(r.moveType, 0) << t;
    EXPECT_EQ(r.materialType, 1u) << t;
    EXPECT_TRUE(r.interpolators.empty()) << t;
    const enParticleEmitter& e = r.particleEmitter;
    ++bySize[e.subEmitterCount];
    for (uint32_t i = e.subEmitterCount; i < enParticleEmitter::kMaxSubEmitters; ++i) {
      EXPECT_EQ(std::memcmp(&e.subEmitters[i], &empty, sizeof empty), 0) << t << " block " << i;
    }
  }
  // The sizes agree with the other totals: 30 + 21 + 9 + 2 + 5 = 67 types, and 30 + 42 + 27 + 8 +
  // 25 = 132 sub-emitters.
  EXPECT_EQ(bySize, (std::map<uint32_t, int>{{1, 30}, {2, 21}, {3, 9}, {4, 2}, {5, 5}}));
  EXPECT_EQ(allSubs().size(), 132u);
}

TEST(ParticleTable, Placement) {
  struct Case {
    int32_t type = 0;
    int32_t localPositionType = 0;
    D3DXVECTOR3 localPosition{};
  };
  // Types placed in a way of their own. A field left out here keeps its default, so type 4 must
  // have position type 9 and no offset, while type 382 has position type 0 and an offset of 5
  // upwards.
  const Case exceptions[] = {
      {.type = 4, .localPositionType = 9},       {.type = 67, .localPositionType = 9},
      {.type = 130, .localPositionType = 9},     {.type = 111, .localPositionType = 20},
      {.type = 197, .localPositionType = 14},    {.type = 267, .localPositionType = 25},
      {.type = 416, .localPositionType = 23},    {.type = 382, .localPosition = {0, 5, 0}},
      {.type = 398, .localPosition = {0, 5, 0}}, {.type = 399, .localPosition = {0, 5, 0}},
      {.type = 400, .localPosition = {0, 5, 0}}, {.type = 272, .localPosition = {0, 15, 0}},
  };
  std::map<int32_t, Case> expected;
  for (const Case& c : exceptions) expected[c.type] = c;
  for (int32_t t : particleTypes()) {
    // A type without an exception must have position type 0 and no offset. Asking count first
    // keeps operator[] from adding entries for such types.
    const Case want = expected.count(t) ? expected[t] : Case{.type = t};
    EXPECT_EQ(rec(t).localPositionType, want.localPositionType) << t;
    const D3DXVECTOR3& p = rec(t).localPosition;
    EXPECT_TRUE(vecIs(p, want.localPosition.x, want.localPosition.y, want.localPosition.z)) << t;
  }
}

TEST(ParticleTable, MaterialsSortBiasAndRates) {
  // 81 + 51 makes 132, so these two materials cover the whole list.
  EXPECT_EQ(tally([](const enParticleSubEmitter& s) { return s.materialType; }),
            (std::map<EN_MATERIAL_TYPE, int>{{7, 81}, {18, 51}}));
  // The counts again add up to 132: 4 + 64 + 36 + 17 + 7 + 4.
  EXPECT_EQ(tally([](const enParticleSubEmitter& s) { return s.sortBias; }),
            (std::map<int32_t, int>{{0, 4}, {1, 64}, {2, 36}, {3, 17}, {4, 7}, {5, 4}}));

  int bursts = 0;
  for (const Sub& sub : allSubs()) {
    const float rate = sub.s->emissionRate;
    // These three rely on a single burst particle: at 0.0001 per second the next would be due
    // after 10000 seconds.
    const bool nearlyNone = sub.type == 398 || sub.type == 399 || sub.type == 400;
    if (nearlyNone) {
      EXPECT_EQ(rate, 0.0001f) << sub.type;
      EXPECT_EQ(sub.s->burstCount, 1u) << sub.type;
    } else if (rate == 0.001f) {
      // A rate of exactly 0.001 marks a sub-emitter that lives by its burst. Any other rate must
      // lie between 5 and 2000, so nothing falls between the two groups.
      ++bursts;
    } else {
      EXPECT_TRUE(rate >= 5 && rate <= 2000) << sub.type << " " << rate;
    }
    EXPECT_LE(sub.s->burstCount, 400u) << sub.type;
  }
  EXPECT_EQ(bursts, 63);
}

TEST(ParticleTable, RangesOfTheValues) {
  struct Case {
    const char* field;
    // The lambdas below capture nothing, so they convert to plain function pointers.
    float (*get)(const enParticleSubEmitter&);
    float lo, hi;
  };
  const Case cases[] = {
      {"emissionRate (continuous)",
       [](const enParticleSubEmitter& s) {
         // Burst rates are replaced by 5, the lower limit, so they cannot pull the minimum of the
         // continuous ones down.
         return s.emissionRate > 0.001f ? s.emissionRate : 5.0f;
       },
       5, 2000},
      {"burstCount", [](const enParticleSubEmitter& s) { return float(s.burstCount); }, 0, 400},
      {"lifeTime", [](const enParticleSubEmitter& s) { return s.lifeTime; }, 0.025f, 100},
      {"size", [](const enParticleSubEmitter& s) { return s.size; }, 0.5f, 40},
      {"speed1", [](const enParticleSubEmitter& s) { return s.speed1; }, -15, 200},
      {"speed2", [](const enParticleSubEmitter& s) { return s.speed2; }, 0, 400},
      {"spin", [](const enParticleSubEmitter& s) { return s.spin; }, -4, 5},
  };
  for (const Case& c : cases) {
    // Starting from the infinities lets the first sub-emitter set both ends.
    float lo = INFINITY, hi = -INFINITY;
    for (const Sub& sub : allSubs()) {
      lo = std::fmin(lo, c.get(*sub.s));
      hi = std::fmax(hi, c.get(*sub.s));
    }
    // Equality, not a mere bound: some sub-emitter must reach each limit, so the limits stay tight
    // when the table changes.
    EXPECT_EQ(lo, c.lo) << c.field;
    EXPECT_EQ(hi, c.hi) << c.field;
  }
}

TEST(ParticleTable, VariationsAnglesAndSpin) {
  // Membership is exact. The table has to hold the float nearest to a tenth; a value that came
  // from arithmetic and is off by one bit fails.
  const std::set<float> steps{0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1};
  // 3.14, 3.1415 and 3.1415927 are three different floats here, and each is accepted only as
  // written.
  const std::set<float> angles{0, 1, 1.5707964f, 2, 3.14f, 3.1415f, 3.1415927f};
  for (const Sub& sub : allSubs()) {
    const enParticleSubEmitter& s = *sub.s;
    for (float v : {s.lifeTimeVariation, s.startAngleVariation, s.sizeVariation, s.speed1Variation,
                    s.speed2Variation, s.spinVariation}) {
      EXPECT_TRUE(steps.count(v)) << sub.type << " " << v;
    }
    EXPECT_TRUE(angles.count(s.startAngle)) << sub.type << " " << s.startAngle;
    EXPECT_TRUE(s.randomSpinSign == 0 || s.randomSpinSign == 1) << sub.type;
  }
  const auto lifeVariations =
      tally([](const enParticleSubEmitter& s) { return s.lifeTimeVariation; });
  // at throws if no sub-emitter has the value. 65 and 46 make 111, which leaves 21 with another
  // step.
  EXPECT_EQ(lifeVariations.at(0.2f), 65);
  EXPECT_EQ(lifeVariations.at(0.0f), 46);
  EXPECT_EQ(tally([](const enParticleSubEmitter& s) { return s.randomSpinSign; }),
            (std::map<uint32_t, int>{{0, 11}, {1, 121}}));
  EXPECT_EQ(tally([](const enParticleSubEmitter& s) { return s.speed2FollowsSpeed1; }),
            (std::map<uint32_t, int>{{0, 124}, {1, 8}}));
}

TEST(ParticleTable, Directions) {
  int diagonal = 0, fullTurnExact = 0;
  for (const Sub& sub : allSubs()) {
    const enParticleSubEmitter& s = *sub.s;
    const D3DXVECTOR3& d1 = s.direction1;
    const D3DXVECTOR3& d2 = s.direction2;
    // This direction is not of unit length: the root of 0.49 + 0.49 is about 0.99.
    if (vecIs(d1, 0, -0.7f, -0.7f)) ++diagonal;
    EXPECT_TRUE(vecIs(d1, 0, 1, 0) || vecIs(d1, 0, 0, -1) || vecIs(d1, 0, 0, 1) ||
                vecIs(d1, 0, -1, 0) || vecIs(d1, 0, -0.7f, -0.7f))
        << sub.type;
    EXPECT_TRUE(vecIs(d2, 0, 0, 1) || vecIs(d2, 0, 1, 0) || vecIs(d2, -1, 0, 0) ||
                vecIs(d2, 1, 0, 0) || vecIs(d2, 0, 0, 0))
        << sub.type;
    EXPECT_EQ(s.spreadAngleMin, 0.0f) << sub.type;
    // The float nearest to a full turn is told apart from the shorter 6.28, which is why the two
    // are listed separately below.
    if (s.spreadAngleMax == 6.2831855f) ++fullTurnExact;
    EXPECT_TRUE(s.spreadAngleMax == 0 || s.spreadAngleMax == 6.28f ||
                s.spreadAngleMax == 6.2831855f)
        << sub.type;
  }
  EXPECT_EQ(diagonal, 1);
  EXPECT_EQ(fullTurnExact, 1);
}

TEST(ParticleTable, ModesAndSurfaces) {
  using Set = std::set<std::pair<int32_t, uint32_t>>;
  // 76 + 49 + 7 makes 132, and the seven in mode 2 are the ones named next.
  EXPECT_EQ(tally([](const enParticleSubEmitter& s) { return s.directionMode; }),
            (std::map<uint32_t, int>{{0, 76}, {1, 49}, {2, 7}}));
  EXPECT_EQ(where([](const enParticleSubEmitter& s) { return s.directionMode == 2; }),
            (Set{{232, 1}, {398, 1}, {399, 1}, {400, 1}, {257, 2}, {272, 2}, {277, 2}}));
  // The listed sub-emitters must all be in mode 1 or another nonzero mode; the next check rules
  // out mode 2.
  EXPECT_EQ(where([](const enParticleSubEmitter& s) { return s.coordinateMode != 0; }),
            (Set{{232, 1}, {232, 2}, {246, 1}, {246, 2}, {237, 1}, {241, 1}, {430, 3}}));
  EXPECT_EQ(tally([](const enParticleSubEmitter& s) { return s.coordinateMode; }).count(2), 0u);
  struct Case {
    uint32_t surface = 0;
    Set subs;
  };
  // The pairs are type and sub-emitter number from 1, as where returns them, not the index from 0
  // held in Sub.
  const Case cases[] = {
      {.surface = 2, .subs = {{232, 1}, {235, 1}, {236, 1}, {238, 1}}},
      {.surface = 3, .subs = {{257, 2}, {272, 2}, {277, 2}}},
      {.surface = 4, .subs = {{241, 1}}},
      {.surface = 5, .subs = {{256, 1}, {256, 3}}},
  };
  size_t nonZero = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(where([&](const enParticleSubEmitter& s) { return s.emittingSurface == c.surface; }),
              c.subs)
        << c.surface;
    nonZero += c.subs.size();
  }
  // The four sets hold 4 + 3 + 1 + 2 = 10 sub-emitters. If just as many have a nonzero surface, no
  // surface outside these four values is in use.
  EXPECT_EQ(where([](const enParticleSubEmitter& s) { return s.emittingSurface != 0; }).size(),
            nonZero);
}

// Values the particle system divides by or draws sizes from.
TEST(ParticleTable, ShapesAndSpeedsTheParticleSystemCanUse) {
  for (const Sub& sub : allSubs()) {
    const enParticleSubEmitter& s = *sub.s;
    if (s.speed2FollowsSpeed1 == 1) {
      // Only zero is ruled out, because speeds may be negative; the table goes down to -15.
      EXPECT_NE(s.speed1, 0.0f) << sub.type;
    }
    switch (s.emittingSurface) {
      case 2:  // ball and sphere surface: radius e.x
      case 3:
        EXPECT_GT(s.emitterExtent.x, 0.0f) << sub.type;
        break;
      case 4:  // helix: a turn every e.z
        // Either sign will do here, unlike the radius and the sizes, which must be positive.
        EXPECT_NE(s.emitterExtent.z, 0.0f) << sub.type;
        break;
      case 5:  // line: the particle's size from e.x to e.y
        EXPECT_GT(s.emitterExtent.x, 0.0f) << sub.type;
        EXPECT_GT(s.emitterExtent.y, 0.0f) << sub.type;
        break;
      default:
        break;
    }
    EXPECT_GT(s.lifeTime, 0.0f) << sub.type;
  }
}

TEST(ParticleTable, TracksEndAtTime1) {
  for (const Sub& sub : allSubs()) {
    const enParticleSubEmitter& s = *sub.s;
    // The names are there for the failure messages and for the one exception below.
    const std::pair<const char*, const enTimedBehaviorKey*> tracks[] = {
        {"size", s.sizeTrack},   {"speed1", s.speed1Track}, {"speed2", s.speed2Track},
        {"lift", s.liftTrack},   {"spin", s.spinTrack},     {"red", s.redTrack},
        {"green", s.greenTrack}, {"blue", s.blueTrack},     {"alpha", s.alphaTrack}};
    for (const auto& [name, keys] : tracks) {
      // Keys in use run up to the first at time 1; the rest are zero.
      uint32_t n = 0;
      while (n < enParticleSubEmitter::kTrackKeys && keys[n].time < 1) ++n;
      // The loop checks n before it reads a key, so a track without a key at time 1 ends with n at
      // kTrackKeys. Stopping here keeps the next line from reading past the array.
      ASSERT_LT(n, enParticleSubEmitter::kTrackKeys) << sub.type << " " << name;
      EXPECT_EQ(keys[n].time, 1.0f) << sub.type << " " << name;
      // Turns the index of the last key into a count. With times 0, 0.5, 1 the loop stops at 2,
      // and three keys are in use.
      ++n;
      EXPECT_GE(n, 2u) << sub.type << " " << name;
      EXPECT_LE(n, 5u) << sub.type << " " << name;
      for (uint32_t i = n; i < enParticleSubEmitter::kTrackKeys; ++i) {
        EXPECT_TRUE(keys[i].time == 0 && keys[i].value == 0) << sub.type << " " << name;
      }
      // name is a char pointer, so the std::string makes this compare text and not addresses. The
      // first sub-emitter of type 232 has index 0 here, though where would report it as 1.
      const bool lateStart = sub.type == 232 && sub.index == 0 && name == std::string("size");
      EXPECT_EQ(keys[0].time, lateStart ? 0.1f : 0.0f) << sub.type << " " << name;
    }
  }
}

TEST(ParticleTable, ReferenceRows) {
  // Single values from different columns, so that a shifted or swapped field shows up even where
  // the counts and limits above still hold.
  const enParticleSubEmitter& smoke = rec(4).particleEmitter.subEmitters[0];
  EXPECT_STREQ(smoke.textureName, "smoke.dds");
  EXPECT_EQ(smoke.emissionRate, 6.0f);
  EXPECT_TRUE(vecIs(smoke.emitterCenter, 0, -5, 0));
  EXPECT_EQ(smoke.spinTrack[3].value, 3.0f);
  EXPECT_EQ(smoke.alphaTrack[2].time, 0.7f);
  // Index 2 is the third sub-emitter of the type.
  const enParticleSubEmitter& debris = rec(37).particleEmitter.subEmitters[2];
  EXPECT_STREQ(debris.textureName, "explosion_debris.tga");
  EXPECT_EQ(debris.burstCount, 5u);
  EXPECT_EQ(debris.size, 7.5f);
  EXPECT_EQ(debris.liftTrack[0].value, -30.0f);
  const enParticleSubEmitter& ball = rec(232).particleEmitter.subEmitters[0];
  EXPECT_EQ(ball.burstCount, 120u);
  EXPECT_EQ(ball.sizeTrack[0].time, 0.1f);
  EXPECT_EQ(ball.sizeTrack[1].value, 4.5f);
  EXPECT_TRUE(vecIs(ball.emitterExtent, 22, 22, 22));
  EXPECT_EQ(rec(232).particleEmitter.subEmitters[1].emissionRate, 30.0f);
}

TEST(ParticleTable, ChildEffects) {
  struct Case {
    int32_t type = 0;
    int32_t child = 0;
    float speed = 0;
  };
  const Case cases[] = {{.type = 232, .child = 234, .speed = 5},
                        {.type = 273, .child = 278},
                        {.type = 387, .child = 388}};
  std::set<int32_t> withChildren;
  for (const Case& c : cases) {
    const auto& list = rec(c.type).additionalEffects;
    // Has to stop the test on failure, since the next line reads the first entry.
    ASSERT_EQ(list.size(), 1u) << c.type;
    EXPECT_EQ(list[0].type, c.child) << c.type;
    enEffectParameters want;
    want.speed = c.speed;
    // Compares the whole block of parameters, so anything besides speed that differs from its
    // default fails too.
    EXPECT_EQ(std::memcmp(&list[0].params, &want, sizeof want), 0) << c.type;
    withChildren.insert(c.type);
  }
  // Particle types outside the three cases must not have children at all.
  for (int32_t t : particleTypes()) {
    if (!withChildren.count(t)) {
      EXPECT_TRUE(rec(t).additionalEffects.empty()) << t;
    }
  }
}

}  // namespace
}  // namespace Windows
