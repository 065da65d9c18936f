// Interpolators: curve values, base factors, start times and restoring.
#include <gtest/gtest.h>

#include "scene_fakes.h"

namespace scenetest {
namespace {

using InterpolatorTest = SceneTest;

// Checks how key curves drive float members of a scene node. A curve is built from time and value
// pairs, attached with a member id and a start time, and sampled by apiUpdate, which writes the
// result into the member. An absolute curve gives the value itself, otherwise it scales the value
// the member had before. Removing the instances or destroying the node puts that earlier value
// back.
enInterpolator curve(std::initializer_list<enInterpolator::Key> keys, int absolute) {
  enInterpolator c;
  c.mAbsolute = absolute;
  for (const auto& k : keys) c.mKeys[c.mKeyCount++] = k;
  return c;
}

TEST_F(InterpolatorTest, Values) {
  struct Case {
    const char* name;
    enInterpolator curve;
    float base = 1;
    float start = 0;
    float dt;
    float value;
  };
  // Time wraps at the last key, so 1.25 on a curve of length 1 samples 0.25 and gives 2.5. As a
  // factor, 5 at half time on a base of 4 gives 20. In the four-key curve, time 3 is halfway from
  // (2, 0) to (4, 4), hence 2.
  const Case cases[] = {
      {.name = "absolute quarter",
       .curve = curve({{0, 0}, {1, 10}}, 1),
       .dt = 0.25f,
       .value = 2.5f},
      {.name = "absolute next loop",
       .curve = curve({{0, 0}, {1, 10}}, 1),
       .dt = 1.25f,
       .value = 2.5f},
      {.name = "factor of the base",
       .curve = curve({{0, 0}, {1, 10}}, 0),
       .base = 4,
       .dt = 0.5f,
       .value = 20},
      {.name = "started mid-curve",
       .curve = curve({{0, 0}, {1, 10}}, 1),
       .start = 0.5f,
       .dt = 0,
       .value = 5},
      {.name = "third segment",
       .curve = curve({{0, 0}, {1, 10}, {2, 0}, {4, 4}}, 1),
       .dt = 3,
       .value = 2},
      {.name = "second segment",
       .curve = curve({{0, 0}, {1, 10}, {2, 0}, {4, 4}}, 1),
       .dt = 1.5f,
       .value = 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enTransform n;
    n.setTransparency(c.base);
    enInterpolator copy = c.curve;
    // The start time is an offset into the curve, so with 0.5 even an update of 0 writes the
    // mid-curve value.
    n.AddInterpolatorInstance(&copy, kMemberTransparency, c.start);
    n.apiUpdate(c.dt);
    EXPECT_NEAR(n.getTransparency(), c.value, 1e-4f);
    n.destroyInterpolators();
    EXPECT_FLOAT_EQ(n.getTransparency(), c.base);
  }
}

TEST_F(InterpolatorTest, DestroyingTheNodeRestoresEveryMember) {
  // The member lives outside the node here, so the restore can be seen after
  // the node is gone.
  struct Outside : enTransform {
    // Maps a member id to the float to be driven; id 9 is claimed here and other ids fall through
    // to the base class.
    float* interpolatedMember(unsigned long m) override {
      return m == 9 ? value : enTransform::interpolatedMember(m);
    }
    float* value = nullptr;
  };
  float value = 3;
  auto* n = new Outside;
  n->value = &value;
  enInterpolator c = curve({{0, 1}, {1, 2}}, 1);
  n->AddInterpolatorInstance(&c, 9, 0);
  n->AddInterpolatorInstance(&c, kMemberScaleY, 0);
  n->apiUpdate(0.5f);
  EXPECT_FLOAT_EQ(value, 1.5f);
  EXPECT_FLOAT_EQ(n->ShadingGroup.scale[1], 1.5f);
  // Drops the last reference without calling destroyInterpolators first, so the restore has to
  // come from the node's destruction.
  n->Release();
  EXPECT_FLOAT_EQ(value, 3);
}

TEST_F(InterpolatorTest, AmbientAlphaIsAMemberOfEveryNode) {
  enTransform n;
  n.ShadingGroup.material.Ambient.a = 0.5f;
  n.ShadingGroup.material.Emissive.a = 1;
  enInterpolator c = curve({{0, 1}, {2, 0}}, 0);
  // Halfway through, the factor is 0.5, so 0.5 becomes 0.25; the emissive alpha must stay
  // untouched.
  n.AddInterpolatorInstance(&c, kMemberAmbientAlpha, 0);
  n.apiUpdate(1);
  EXPECT_FLOAT_EQ(n.ShadingGroup.material.Ambient.a, 0.25f);
  EXPECT_FLOAT_EQ(n.ShadingGroup.material.Emissive.a, 1);
  n.destroyInterpolators();
  EXPECT_FLOAT_EQ(n.ShadingGroup.material.Ambient.a, 0.5f);
}

TEST_F(InterpolatorTest, FactoryCurvesAreAddedWithTheEffect) {
  enTransform n;
  n.lua_addSimpleEffect(kCurved);
  enEffect* e = n.apiFindEffect(EN_EFFECT_TYPE{kCurved}, 0);
  ASSERT_EQ(e->Interpolators.size(), 1u);
  // Updating the parent also advances the child's curve, which the test never attached itself.
  n.apiUpdate(0.5f);
  EXPECT_FLOAT_EQ(e->getTransparency(), 0.25f);
}

TEST_F(InterpolatorTest, BadCurvesAreRefused) {
  LogCapture log;
  enTransform n;
  // A single key spans no time, and two keys at time 0 leave a segment of zero length to
  // interpolate over.
  enInterpolator one = curve({{0, 1}}, 1);
  enInterpolator flat = curve({{0, 1}, {0, 2}}, 1);
  n.AddInterpolatorInstance(&one, kMemberTransparency, 0);
  n.AddInterpolatorInstance(&flat, kMemberTransparency, 0);
  EXPECT_TRUE(n.Interpolators.empty());
  EXPECT_TRUE(log.Has("isValidCurve"));
}

// A replaying instance puts its node back at its starting placement relative
// to its parent at every loop.
TEST_F(InterpolatorTest, ReplayReturnsToTheStartingPlacement) {
  auto* parent = new RecordingEffect;
  parent->setLocalPosition(100, 0, 0);
  auto* n = new RecordingEffect;
  n->setTransformOwner(parent);
  parent->apiAddEffect(n);
  n->setLocalPosition(1, 0, 0);
  // The curve stays at 1, so only the replay can have a visible effect.
  enInterpolator c = curve({{0, 1}, {1, 1}}, 1);
  c.mReplayPlacement = 1;
  // The instance must be added while the node still sits at 1 under its parent, because this is
  // the placement it returns to.
  n->AddInterpolatorInstance(&c, kMemberTransparency, 0);
  n->apiAddEffect(EN_EFFECT_TYPE{15}, nullptr);  // flies free
  n->setLocalPosition(500, 0, 0);
  n->apiUpdate(0.5f);
  D3DXVECTOR3 p;
  EXPECT_FLOAT_EQ(n->getWorldPosition(&p)->x, 500);
  // The total of 1.25 passes the curve's end at 1. The node goes back to 100 + 1 in world space,
  // although it no longer has an owner.
  n->apiUpdate(0.75f);  // a new loop
  EXPECT_FLOAT_EQ(n->getWorldPosition(&p)->x, 101);
  EXPECT_EQ(n->getTransformOwner(), nullptr);
  EXPECT_TRUE(hooks.inWorld(n));
  hooks.clearWorld();
  n->Release();
  parent->Release();
}

}  // namespace
}  // namespace scenetest
