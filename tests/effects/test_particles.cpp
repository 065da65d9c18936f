// Particle systems: slot estimates and the "PSCap" limits, bursts, intensity,
// the removal code, rebirth, direction and coordinate modes, tracks, sorting,
// the quads' corners, and determinism under a seeded random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "effects/factory/effectsfactory.h"
#include "effects/particles/particlesystem.h"
#include "effects_hooks.h"
#include "engine/device/buffers.h"
#include "glow_fixture.h"
#include "logcapture.h"
#include "scene/node/boundingbox.h"

namespace {

using namespace Windows;
using glowtest::emitterOf;
using glowtest::stillSubEmitter;
using PS = enSimpleParticleSystemEffect;

// Runs particle systems in fixed time steps and reads their slots, groups and vertex buffers
// directly. A system is made from an emitter description, which sizes its slots; apiUpdate then
// ages and emits particles, and apiRenderEffect writes the quads and queues the groups. The
// intensity cap, the capture settings and the scene's random source are shared by all systems, so
// the fixture sets a known cap and seed before a test and puts the cap and capture mode back
// afterwards. Systems in the list are released in TearDown, while the hooks still exist.
class ParticleTest : public ::testing::Test {
 protected:
  ParticleTest() {
    PS::setIntensityCap(1.0f);
    seedSceneRand(7);
  }
  ~ParticleTest() override {
    PS::setIntensityCap(1.0f);
    PS::captureMode = 0;
  }
  // The slots are sized in Initialize, so a test that needs another intensity cap must set it
  // before calling this. The returned system belongs to the list; a test must not release it as
  // well.
  PS* make(const enParticleEmitter& e) {
    auto* ps = new PS;
    ps->Initialize(&e);
    systems.push_back(ps);
    return ps;
  }
  // Sub-emitters share one slot array, each with its own run from firstSlot. Only that run is
  // counted, and a slot is alive while its dead field is 0.
  static uint32_t alive(const PS& ps, uint32_t sub = 0) {
    const enParticleSubEmitterState& s = ps.state().subEmitterStates[sub];
    uint32_t n = 0;
    for (uint32_t j = 0; j < s.slotsUsed; ++j) n += ps.slots()[s.firstSlot + j].dead == 0;
    return n;
  }
  void TearDown() override {
    for (PS* ps : systems) ps->Release();
  }

  glowtest::GlowHooks hooks;
  std::vector<PS*> systems;
};

TEST_F(ParticleTest, SlotsFollowRateLifeBurstAndCap) {
  struct Case {
    float cap, rate, life, variation;
    uint32_t burst, slots;
  };
  // Where the rate adds next to nothing, the estimate is the burst plus ten: 40 gives 50 and 5
  // gives 15. The third case is the first with half the cap: half of 131 is 65.5, which becomes
  // 66. The last would need a billion slots and stops at the limit.
  const Case cases[] = {
      {.cap = 1, .rate = 100, .life = 1, .variation = 0.2f, .burst = 0, .slots = 131},
      {.cap = 1, .rate = 0.001f, .life = 1, .variation = 0, .burst = 40, .slots = 50},
      {.cap = 0.5f, .rate = 100, .life = 1, .variation = 0.2f, .burst = 0, .slots = 66},
      {.cap = 1, .rate = 0, .life = 1, .variation = 0, .burst = 5, .slots = 15},
      {.cap = 1,
       .rate = 1e9f,
       .life = 1,
       .variation = 0,
       .burst = 0,
       .slots = PS::kMaxSubEmitterSlots},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    PS::setIntensityCap(c.cap);
    enParticleSubEmitter d = stillSubEmitter(c.rate, c.life, c.burst);
    d.lifeTimeVariation = c.variation;
    // Two equal sub-emitters show that the runs lie back to back: the second starts where the
    // first one's slots end.
    PS* ps = make(emitterOf({d, d}));
    EXPECT_EQ(ps->state().subEmitterStates[0].slotsUsed, c.slots);
    EXPECT_EQ(ps->state().subEmitterStates[1].firstSlot, c.slots);
    EXPECT_EQ(ps->state().slotCount, 2 * c.slots);
    ASSERT_NE(ps->vertices(), nullptr);
    // A slot needs four vertices and six of the index buffer's size. With two sub-emitters that
    // makes 8 and 12 times c.slots.
    EXPECT_EQ(ps->vertices()->vertexCount(), 8 * c.slots);
    EXPECT_EQ(ps->indexBuffer->GetSize(), 12 * c.slots);
    EXPECT_TRUE(ps->indexBuffer->sequential());
  }
}

TEST_F(ParticleTest, IntensityCapSettingIsKeptWithinLimits) {
  struct Case {
    float in, out;
  };
  // The limits are 0 and 4. NaN needs a case of its own because it compares false with every
  // number, so a plain pair of comparisons could let it through; it has to come out as 0.
  const Case cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 0}, {-1, 0}, {0, 0}, {0.5f, 0.5f}, {4, 4}, {9, 4},
      {std::numeric_limits<float>::infinity(), 4}};
  for (const Case& c : cases) {
    PS::setIntensityCap(c.in);
    EXPECT_EQ(PS::intensityCap, c.out) << c.in;
  }
}

TEST_F(ParticleTest, HugeSubEmitterIsCappedWithALogLine) {
  LogCapture log;
  // 1e12 per second over a life of 100 asks for 1e14 slots. That does not fit a uint32_t, and
  // converting such a float is undefined, so the limit has to apply before the conversion.
  make(emitterOf({stillSubEmitter(1e12f, 100, 0)}));
  EXPECT_TRUE(log.Has("slots"));
}

TEST_F(ParticleTest, BurstComesInTheFirstUpdateThenNothingForLong) {
  // A rate of 0.001 means one particle in 1000 seconds, so in the ten seconds run here only the
  // burst shows. The life of 100 keeps those 40 from dying meanwhile.
  PS* ps = make(emitterOf({stillSubEmitter(0.001f, 100, 40)}));
  EXPECT_EQ(ps->apiUpdate(1.0f / 60), 0u);
  EXPECT_EQ(alive(*ps), 40u);
  for (int i = 0; i < 600; ++i) ps->apiUpdate(1.0f / 60);
  EXPECT_EQ(alive(*ps), 40u);
}

TEST_F(ParticleTest, ZeroRateNeverEmits) {
  // With a rate of 0 even the burst of 5 stays away, although slots are set aside for it.
  PS* ps = make(emitterOf({stillSubEmitter(0, 1, 5)}));
  for (int i = 0; i < 60; ++i) ps->apiUpdate(1.0f / 60);
  EXPECT_EQ(alive(*ps), 0u);
  // A rate of 0 has no finite time between births, and arithmetic on infinities can end in NaN,
  // which would then stay in the clock.
  EXPECT_FALSE(std::isnan(ps->state().subEmitterStates[0].emissionClock));
}

TEST_F(ParticleTest, IntensityScalesEmissionBelowTheCap) {
  struct Case {
    float intensity;
    uint32_t born;  // in one second at 100 per second
  };
  // The fixture's cap is 1, so an intensity of 2 emits no more than 1 does.
  const Case cases[] = {{0.5f, 50}, {1.0f, 100}, {2.0f, 100}, {0.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intensity);
    PS* ps = make(emitterOf({stillSubEmitter(100, 10, 0), stillSubEmitter(100, 10, 0)}));
    float value = c.intensity;
    ps->SetIntensity(&value);
    for (int i = 0; i < 100; ++i) ps->apiUpdate(0.01f);
    // A life of 10 outlasts the second that is run, so the number alive equals the number born.
    // One particle of slack allows for rounding in 100 steps of 0.01.
    EXPECT_NEAR(alive(*ps, 0), c.born, 1u);
    EXPECT_NEAR(alive(*ps, 1), c.born, 1u);
  }
}

TEST_F(ParticleTest, DieWhenEmptyReportsRemovalOnceNoneLivedOrWasBorn) {
  // 0.0625 and 0.25 are exact in binary, so four steps reach the life without rounding and the
  // number of updates can be checked exactly.
  PS* ps = make(emitterOf({stillSubEmitter(0.001f, 0.25f, 3)}));
  EXPECT_EQ(ps->apiUpdate(0.0625f), 0u);
  // Set only after the first update, so that the burst has already been born.
  ps->addParticleFlags(PS::kStopEmitting | PS::kDieWhenEmpty);
  int updates = 0;
  uint32_t result = 0;
  // The limit of 100 keeps the loop finite should the removal code never come.
  while (result == 0 && updates < 100) {
    result = ps->apiUpdate(0.0625f);
    ++updates;
  }
  EXPECT_EQ(result, kDeadResult);
  // The fourth finds them alive (and ends them), the fifth finds none.
  EXPECT_EQ(updates, 5);
  // Stopping alone (bit 0) never removes the effect.
  PS* stopped = make(emitterOf({stillSubEmitter(0.001f, 0.05f, 3)}));
  stopped->addParticleFlags(PS::kStopEmitting);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(stopped->apiUpdate(0.01f), 0u);
  EXPECT_EQ(alive(*stopped), 0u);
}

TEST_F(ParticleTest, ParticleDyingAsOneIsDueIsRebornInItsSlot) {
  // Ten per second with a life of 0.1: the second update ends the first particle just when the
  // next one is due.
  PS* ps = make(emitterOf({stillSubEmitter(10, 0.1f, 0)}));
  ps->apiUpdate(0.1f);
  ASSERT_EQ(ps->slots()[0].dead, 0u);
  EXPECT_EQ(ps->slots()[1].dead, 1u);
  ps->apiUpdate(0.1f);
  EXPECT_EQ(ps->slots()[0].dead, 0u);
  // Age 0 shows a new particle in slot 0, not the old one living on; slot 1 staying dead shows
  // that no second slot was taken.
  EXPECT_EQ(ps->slots()[0].age, 0.0f);
  EXPECT_EQ(ps->slots()[1].dead, 1u);
}

TEST_F(ParticleTest, ImplosionReachesTheBirthPointAsTheParticleDies) {
  enParticleSubEmitter d = stillSubEmitter(0.001f, 1, 30);
  d.directionMode = 2;
  d.emittingSurface = 2;  // ball
  d.emitterExtent = D3DXVECTOR3(22, 22, 22);
  d.speed1 = 5;
  enTransform owner;
  owner.setLocalPosition(5, 0, 5);
  const enParticleEmitter e = emitterOf({d});
  auto* ps = new PS;
  // The owner is attached before Initialize, an order that make does not offer, so the system is
  // added to the list by hand.
  ps->setTransformOwner(&owner);
  ps->Initialize(&e);
  systems.push_back(ps);
  const float dt = 1.0f / 60;
  ps->apiUpdate(dt);
  float farthest = 0;
  for (uint32_t j = 0; j < 30; ++j) {
    const D3DXVECTOR3 off = ps->slots()[j].position - D3DXVECTOR3(5, 0, 5);
    farthest = std::max(farthest, D3DXVec3Length(&off));
  }
  // Makes sure the particles really start far out; otherwise the distance check near their death
  // would prove nothing.
  EXPECT_GT(farthest, 5.0f);
  // The last update each particle lives through: one frame's motion away.
  for (int i = 1; i < 59; ++i) ps->apiUpdate(dt);
  ASSERT_EQ(alive(*ps), 30u);
  for (uint32_t j = 0; j < 30; ++j) {
    const D3DXVECTOR3 off = ps->slots()[j].position - D3DXVECTOR3(5, 0, 5);
    // Crossing at most the radius of 22 in a life of 60 frames is at most 22 / 60, about 0.37, per
    // frame.
    EXPECT_LT(D3DXVec3Length(&off), 22.0f / 60 + 1e-3f) << j;
  }
  for (int i = 0; i < 3; ++i) ps->apiUpdate(dt);
  EXPECT_EQ(alive(*ps), 0u);
}

TEST_F(ParticleTest, RelativeParticlesFollowTheNodeWorldOnesStay) {
  for (uint32_t mode : {1u, 0u}) {
    SCOPED_TRACE(mode);
    enParticleSubEmitter d = stillSubEmitter(0.001f, 10, 1);
    d.coordinateMode = mode;
    PS* ps = make(emitterOf({d}));
    ps->apiUpdate(0.01f);
    // The node moves only after the particle was born at the origin, which is what separates the
    // two modes.
    ps->setLocalPosition(10, 0, 0);
    ps->apiUpdate(0.01f);
    ps->apiRenderEffect();
    const enShadingGroup& g = ps->state().subEmitterStates[0].shadingGroup;
    const D3DXVECTOR3& p = ps->slots()[0].position;
    D3DXVECTOR3 shown;
    // The group's projectionMatrix takes the stored position to the place where it is shown: it
    // adds the node's 10 in mode 1 and leaves the point alone in mode 0.
    D3DXVec3TransformCoord(&shown, &p, static_cast<const D3DXMATRIX*>(&g.projectionMatrix));
    EXPECT_FLOAT_EQ(shown.x, mode == 1 ? 10.0f : 0.0f);
    // The box always holds world points.
    EXPECT_FLOAT_EQ(ps->state().subEmitterStates[0].box->Centre.x, mode == 1 ? 10.0f : 0.0f);
  }
}

TEST_F(ParticleTest, TrackBeforeItsFirstKeyExtendsTheLine) {
  enParticleSubEmitter d = stillSubEmitter(0.001f, 1, 1);
  d.sizeTrack[0] = {0.1f, 2.0f};
  d.sizeTrack[1] = {1.0f, 1.0f};
  PS* ps = make(emitterOf({d}));
  // A step of 0 still emits the burst, and the newborn particle reads its track at time 0, before
  // the first key at 0.1.
  ps->apiUpdate(0.0f);
  // The line through both keys falls by 1 over 0.9, so going back 0.1 from the first key gives 2 +
  // 0.1 / 0.9, about 2.11.
  EXPECT_NEAR(ps->slots()[0].halfSize, 2.0f + 0.1f / 0.9f, 1e-5f);
}

TEST_F(ParticleTest, MissingTextureGivesWholeTextureCorners) {
  PS* ps = make(emitterOf({stillSubEmitter(0.001f, 1, 1)}));
  ps->apiUpdate(0.01f);
  // Texture corners in the order top left, top right, bottom right, bottom left.
  const float whole[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  EXPECT_EQ(std::memcmp(ps->slots()[0].corners, whole, sizeof whole), 0);
}

TEST_F(ParticleTest, BiasedSubEmittersSortAtTheEffectCentre) {
  // b and empty are copied before a gets its bias, so they start out without it.
  enParticleSubEmitter a = stillSubEmitter(0.001f, 10, 1), b = a, empty = a;
  a.sortBias = 2;
  b.sortBias = 4;
  b.emitterCenter = D3DXVECTOR3(0, 6, 0);
  empty.burstCount = 0;
  PS* ps = make(emitterOf({a, b, empty}));
  ps->apiUpdate(0.01f);
  ps->apiRenderEffect();
  const auto& s = ps->state().subEmitterStates;
  for (int i = 0; i < 2; ++i) {
    const D3DMATRIX& w = s[i].shadingGroup.worldMatrix;
    EXPECT_FLOAT_EQ(w._41, ps->BoundingBox->Centre.x);
    // The two particles sit at heights 0 and 6, and the centre of the effect's box lies halfway.
    // Both groups get this point, not their own centre, so only the bias orders them.
    EXPECT_FLOAT_EQ(w._42, 3.0f);
    EXPECT_FLOAT_EQ(w._43, ps->BoundingBox->Centre.z);
  }
  EXPECT_EQ(s[0].shadingGroup.depthBias, -2.0f);
  EXPECT_EQ(s[1].shadingGroup.depthBias, -4.0f);
  // Both live groups are queued, the empty one is not; the node's own group
  // goes last, only for its effects.
  ASSERT_EQ(hooks.queued.size(), 3u);
  EXPECT_EQ(hooks.queued[0].first, &s[0].shadingGroup);
  EXPECT_EQ(hooks.queued[1].first, &s[1].shadingGroup);
  EXPECT_EQ(hooks.queued[2].first, &ps->ShadingGroup);
  EXPECT_EQ(hooks.queued[2].second, 0);
  // Packed from the buffer's start in sub-emitter order.
  EXPECT_EQ(s[1].shadingGroup.startIndex, 4u);
  // A particle counts as one primitive. The first group's quad takes entries 0 to 3, hence the
  // start at 4.
  EXPECT_EQ(s[1].shadingGroup.primitiveCount, 1u);
}

TEST_F(ParticleTest, CornersTurnWithTheAngleAndStretchInCapture) {
  PS* ps = make(emitterOf({stillSubEmitter(0.001f, 10, 1)}));
  ps->apiUpdate(0.01f);
  enSimpleParticle& p = ps->particles[0];
  p.angle = 1.5707964f;
  p.halfSize = 1;
  struct Case {
    float factor;
    float corners[4][2];
  };
  // At a quarter turn, stretching before turning would lengthen y. The second case doubles x
  // alone, so the factor applies after the turn.
  const Case cases[] = {{1, {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}},
                        {2, {{-2, 1}, {2, 1}, {2, -1}, {-2, -1}}}};
  for (const Case& c : cases) {
    enParticleVertex v[4];
    ASSERT_EQ(ps->writeQuads(0, v, c.factor), 1u);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(v[k].offset[0], c.corners[k][0], 1e-6f) << k;
      EXPECT_NEAR(v[k].offset[1], c.corners[k][1], 1e-6f) << k;
    }
  }
  // Capture mode takes the factor from the viewport and the capture value.
  hooks.hasCamera = true;
  // 200 / 100 gives the factor 2, so the first corner lands at -2 as in the second case above.
  hooks.view.width = 200;
  hooks.view.height = 100;
  PS::captureMode = 1;
  PS::captureProjection = PS::kCaptureFieldOfView;
  ps->apiRenderEffect();
  unsigned char* bytes = nullptr;
  ps->vertices()->apiLock(&bytes);
  EXPECT_NEAR(reinterpret_cast<enParticleVertex*>(bytes)[0].offset[0], -2.0f, 1e-5f);
  ps->vertices()->apiUnlock(0);
}

TEST_F(ParticleTest, FactoryMadeSystemBurstsInItsCreationUnlessSwitchedOff) {
  effectstest::EffectsHooks effectsHooks;
  enTableEffectsFactory& factory = *createEffectsFactory();
  enEffectsCreationParameters d;
  factory.getEffectDescription(EN_EFFECT_TYPE{127}, &d);
  // One sub-emitter with a tiny rate leaves the burst of 7 as the only source of particles.
  d.particleEmitter.subEmitters[0].burstCount = 7;
  d.particleEmitter.subEmitters[0].emissionRate = 0.001f;
  d.particleEmitter.subEmitterCount = 1;
  enDummyEffect owner;
  {
    enEffect* e = factory.CreateEffect(&d, &owner, nullptr);
    auto* ps = dynamic_cast<PS*>(e);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getClassID(), ENCLASS_PARTICLESYSTEM);
    // No update is called here, so the burst must have come from one inside CreateEffect.
    EXPECT_EQ(alive(*ps), 7u);
    e->Release();
  }
  PS::setIntensityCap(0.0f);
  // With the cap at 0 the factory returns null instead of an effect that could emit nothing.
  EXPECT_EQ(factory.CreateEffect(&d, &owner, nullptr), nullptr);
  deleteEffectsFactory();
}

// 600 frames of type 127: every frame's vertex data, hashed.
uint64_t runType127(uint32_t seed) {
  // Seeding comes before the system is set up, so a run does not depend on random numbers drawn
  // earlier.
  seedSceneRand(seed);
  enEffectsCreationParameters d;
  enTableEffectsFactory factory;
  EXPECT_TRUE(factory.getEffectDescription(EN_EFFECT_TYPE{127}, &d));
  EXPECT_EQ(d.effectClass, kEffectClassParticleSystem);
  auto* ps = new PS;
  ps->Initialize(&d.particleEmitter);
  uint64_t hash = 1469598103934665603ull;
  for (int frame = 0; frame < 600; ++frame) {
    // Half a unit per frame, so the node's motion takes part in the vertex data.
    ps->setLocalPosition(static_cast<float>(frame) * 0.5f, 0, 0);
    ps->apiUpdate(1.0f / 60);
    ps->apiRenderEffect();
    unsigned char* bytes = nullptr;
    ps->vertices()->apiLock(&bytes);
    // The written part: the vertex ranges of the sub-emitters.
    for (uint32_t i = 0; i < ps->subEmitterCount(); ++i) {
      const enShadingGroup& g = ps->state().subEmitterStates[i].shadingGroup;
      // Only the ranges named by the groups are hashed. Bytes beyond them are not written for this
      // frame and could differ between equal runs.
      const unsigned char* from = bytes + size_t{g.minIndex} * sizeof(enParticleVertex);
      for (size_t k = 0; k < size_t{g.vertexCount} * sizeof(enParticleVertex); ++k)
        hash = (hash ^ from[k]) * 1099511628211ull;
    }
    ps->vertices()->apiUnlock(0);
  }
  ps->Release();
  return hash;
}

TEST_F(ParticleTest, SeededRunsGiveIdenticalVertexData) {
  const uint64_t first = runType127(1234);
  EXPECT_EQ(runType127(1234), first);
  // Another seed must change the hash; otherwise equal hashes would say nothing about the data.
  EXPECT_NE(runType127(4321), first);
}

}  // namespace
