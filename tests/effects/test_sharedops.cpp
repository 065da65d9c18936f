// The small operations the effect classes share: the timer, the render-state
// modifier, the description record's start state and copy, box corners, the
// sky's start values and the release helpers.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include "effects/control/rendermodifier.h"
#include "effects/control/timereffect.h"
#include "effects/geometry/sky.h"
#include "engine/base/timer.h"
#include "engine/device/device.h"
#include "rules/data/helpers.h"
#include "scene/node/boundingbox.h"
#include "scene/node/effectdescription.h"
#include "scene_fakes.h"

namespace {

using namespace Windows;
using scenetest::LiveCounter;
using scenetest::RecordingEffect;

// An update adds dt and, once the sum is above the period, takes off one period and one
// repetition. With dt 0.5 the sums run 0.5, 1.0, then 1.5, so updates 3, 5 and 7 each use up a
// repetition. With dt 5.0 the backlog grows, but one repetition goes per update, so it ends at the
// third.
TEST(TimerEffect, EndsInTheUpdateThatCompletesItsLastPeriod) {
  struct Case {
    float dt;
    int endsAtUpdate;  // 1-based
  };
  // Period 1.0, three repetitions; an elapsed time of exactly 1.0 is not a
  // period yet, and each update takes off one period at most.
  const Case cases[] = {{.dt = 0.5f, .endsAtUpdate = 7},
                        {.dt = 1.0f, .endsAtUpdate = 4},
                        {.dt = 0.25f, .endsAtUpdate = 13},
                        {.dt = 5.0f, .endsAtUpdate = 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    enTimerEffect timer(1.0f, 3, 7);
    EXPECT_EQ(timer.mTag, 7);
    int update = 0;
    uint32_t result = 0;
    // The cap of 100 turns a timer that never ends into a failed check instead of a hang.
    while (result == 0 && update < 100) {
      result = timer.apiUpdate(c.dt);
      ++update;
    }
    EXPECT_EQ(result, kDeadResult);
    EXPECT_EQ(update, c.endsAtUpdate);
    EXPECT_EQ(timer.mRepeats, 0);
  }

  // The sum has reached the period but not passed it, so neither the repetitions nor the elapsed
  // time are reduced yet.
  enTimerEffect exact(1.0f, 3);
  EXPECT_EQ(exact.apiUpdate(1.0f), 0u);
  EXPECT_EQ(exact.mRepeats, 3);
  EXPECT_FLOAT_EQ(exact.mElapsed, 1.0f);
  // The node's own update does not run: its age stays.
  EXPECT_EQ(exact.Age, 0.0f);
}

TEST(TimerEffect, WithoutRepetitionsItRunsOn) {
  enTimerEffect timer(0.1f, 0);
  // Each step is five times the period, so a count that went below zero or ended the effect at
  // zero would show up at once. ASSERT stops at the first wrong update instead of reporting up to
  // a thousand.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(timer.apiUpdate(0.5f), 0u);
  EXPECT_EQ(timer.mRepeats, 0);
  EXPECT_EQ(timer.apiApplyEffect(), 0);
  EXPECT_EQ(timer.apiRenderEffect(), 0);
}

TEST(RenderModifier, SecondApplicationSetsNothingAndCountsEveryStateRedundant) {
  enDevice device;
  enRenderModifierEffect modifier;
  ASSERT_TRUE(modifier.addRenderState(8, 2));    // fill mode: wireframe
  ASSERT_TRUE(modifier.addRenderState(27, 1));   // alpha blending on
  // The arguments are stage, state and value; the second entry for stage 1 below is read back as
  // stageState(1, 2) == 6.
  ASSERT_TRUE(modifier.addStageState(0, 1, 5));  // colour operation
  ASSERT_TRUE(modifier.addStageState(1, 4, 3));
  ASSERT_TRUE(modifier.addStageState(1, 2, 6));
  // Adding a stage state does not raise the stage count, so it is set by hand. Stages 0 and 1 are
  // in use, hence 2.
  modifier.mStageCount = 2;

  modifier.applyStates(device);
  const enDeviceStatistics first = device.statistics();
  EXPECT_EQ(first.renderStatesSet, 2u);
  EXPECT_EQ(first.renderStatesSkipped, 0u);
  EXPECT_EQ(first.stageStatesSet, 3u);
  EXPECT_EQ(first.stageStatesSkipped, 0u);
  EXPECT_EQ(device.renderState(8), 2u);
  EXPECT_EQ(device.stageState(1, 2), 6u);

  // The device's counters add up over both calls. The values are already in place, so the set
  // counts stay at 2 and 3 while the skipped counts rise from 0 to 2 and 3.
  modifier.applyStates(device);
  const enDeviceStatistics second = device.statistics();
  EXPECT_EQ(second.renderStatesSet, 2u);
  EXPECT_EQ(second.renderStatesSkipped, 2u);
  EXPECT_EQ(second.stageStatesSet, 3u);
  EXPECT_EQ(second.stageStatesSkipped, 3u);
}

TEST(RenderModifier, StagesBeyondTheCountAndFullListsAreLeftOut) {
  enDevice device;
  enRenderModifierEffect modifier;
  modifier.addRenderState(8, 2);
  modifier.addStageState(0, 1, 5);  // stage count stays 0
  modifier.applyStates(device);
  EXPECT_EQ(device.statistics().renderStatesSet, 1u);
  EXPECT_EQ(device.statistics().stageStatesSet, 0u);

  // One slot is already taken by state 8, so the loop starts at 1 and adds kMaxStates - 1 more.
  // That fills the list exactly, and the next add must be refused.
  for (uint32_t i = 1; i < enRenderModifierEffect::kMaxStates; ++i)
    EXPECT_TRUE(modifier.addRenderState(i, 1));
  EXPECT_FALSE(modifier.addRenderState(99, 1));
  EXPECT_FALSE(modifier.addStageState(enRenderModifierEffect::kMaxStages, 1, 1));
  // Counts past the arrays are read as full arrays.
  modifier.mRenderStateCount = 1000;
  // Raising this count also brings in the state added to stage 0 earlier, which the first
  // application left out.
  modifier.mStageCount = 1000;
  modifier.mStages[0].count = 1000;
  modifier.applyStates(device);
  // The total is 1 for both applications together: the single stage state that was added. The
  // unfilled slots exposed by the raised counts add nothing to it.
  EXPECT_EQ(device.statistics().stageStatesSet, 1u);
  // Without an engine there is no device to apply to.
  EXPECT_EQ(modifier.apiApplyEffect(), 0);
  EXPECT_EQ(modifier.apiRenderEffect(), 0);
}

TEST(DescriptionRecord, StartsEmptyWithCurvesInTheirStartState) {
  const enEffectsCreationParameters d;
  EXPECT_TRUE(d.resourceName.empty());
  EXPECT_TRUE(d.textureSkinName.empty());
  EXPECT_TRUE(d.additionalEffects.empty());
  EXPECT_TRUE(d.interpolators.empty());
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The four curves are visited through pointers, so the checks read the objects inside the record
  // and not copies of them.
  for (const enInterpolator* curve :
       {&d.light.rangeCurve, &d.light.redCurve, &d.light.greenCurve, &d.light.blueCurve}) {
    EXPECT_EQ(curve->mModeWords[0], 2);
    EXPECT_EQ(curve->mModeWords[1], 2);
    EXPECT_EQ(curve->mStartPlacement, identity);
    EXPECT_EQ(curve->mKeyCount, 0u);
    EXPECT_EQ(curve->mAbsolute, 0);
    EXPECT_EQ(curve->mTarget, nullptr);
    EXPECT_EQ(curve->mTime, 0.0f);
  }
}

TEST(DescriptionRecord, CopyIsMemberWiseAndCurvesKeepTheirIdentity) {
  enEffectsCreationParameters source;
  source.resourceName = "smoke.txs";
  source.textureSkinName = "skin";
  source.effectClass = kEffectClassEffectsEmitter;
  source.emittedEffectType = EN_EFFECT_TYPE{42};
  source.effectsPerSecond = 2.5f;
  source.light.redCurve.mKeyCount = 2;
  source.light.redCurve.mKeys[1] = {1.0f, 0.5f};
  source.light.lifeTime = 3;
  AdditionalEffectsInfo_tag extra;
  extra.type = EN_EFFECT_TYPE{9};
  extra.params.radius = 4;
  // Two equal entries make the length of the copied list checkable as well as its content.
  source.additionalEffects = {extra, extra};
  InterpolatorInfo_tag info;
  info.targetMember = kMemberScaleX;
  info.curve.mKeyCount = 3;
  source.interpolators = {info};

  // The target starts with a name and five additional effects of its own. Assignment has to
  // replace them, so the list must shrink from 5 to 2 and not be appended to.
  enEffectsCreationParameters copy;
  copy.resourceName = "old";
  copy.additionalEffects.resize(5);
  copy = source;
  EXPECT_EQ(copy.resourceName, "smoke.txs");
  EXPECT_EQ(copy.textureSkinName, "skin");
  EXPECT_EQ(copy.effectClass, kEffectClassEffectsEmitter);
  EXPECT_EQ(copy.emittedEffectType, 42);
  EXPECT_EQ(copy.effectsPerSecond, 2.5f);
  EXPECT_EQ(copy.light.redCurve.mKeyCount, 2u);
  EXPECT_EQ(copy.light.redCurve.mKeys[1].value, 0.5f);
  EXPECT_EQ(copy.light.lifeTime, 3.0f);
  ASSERT_EQ(copy.additionalEffects.size(), 2u);
  EXPECT_EQ(copy.additionalEffects[1].type, 9);
  EXPECT_EQ(copy.additionalEffects[1].params.radius, 4.0f);
  ASSERT_EQ(copy.interpolators.size(), 1u);
  EXPECT_EQ(copy.interpolators[0].targetMember, kMemberScaleX);
  EXPECT_EQ(copy.interpolators[0].curve.mKeyCount, 3u);

  // Each curve is an object of its own: changing the copy leaves the source.
  EXPECT_NE(&copy.light.redCurve, &source.light.redCurve);
  // One change is to a curve held directly in the record and one to a curve inside a vector, so
  // both kinds of storage are shown to be separate.
  copy.light.redCurve.mKeys[1].value = 9;
  copy.interpolators[0].curve.mKeyCount = 7;
  EXPECT_EQ(source.light.redCurve.mKeys[1].value, 0.5f);
  EXPECT_EQ(source.interpolators[0].curve.mKeyCount, 3u);
}

TEST(BoundingBox, CornersByIndexAndOtherIndexesLeaveTheVector) {
  enBoundingBox box;
  box.setCorners(D3DXVECTOR3(-1, -2, -3), D3DXVECTOR3(4, 5, 6));
  // Corners 0 to 3 lie on the upper y and 4 to 7 on the lower. Within each four, x and z go
  // max/max, max/min, min/min, min/max, so corner k + 4 is directly below corner k.
  const D3DXVECTOR3 expected[8] = {{4, 5, 6},  {4, 5, -3},  {-1, 5, -3},  {-1, 5, 6},
                                   {4, -2, 6}, {4, -2, -3}, {-1, -2, -3}, {-1, -2, 6}};
  for (unsigned long k = 0; k < 8; ++k) {
    // No corner of this box is the origin, so a corner that was not written would fail the
    // comparison.
    D3DXVECTOR3 out(0, 0, 0);
    EXPECT_EQ(box.getPoint(&out, k), &out);
    EXPECT_EQ(out, expected[k]) << k;
  }
  // 8 is the first index past the corners, and 0xFFFFFFFF is what -1 becomes as a 32-bit unsigned
  // value. The call still returns the pointer it was given.
  for (unsigned long k : {8ul, 9ul, 0xFFFFFFFFul}) {
    D3DXVECTOR3 out(7, 7, 7);
    EXPECT_EQ(box.getPoint(&out, k), &out);
    EXPECT_EQ(out, D3DXVECTOR3(7, 7, 7)) << k;
  }
}

TEST(Sky, StartValuesAndReleaseOfItsGeometry) {
  const float white[4] = {1, 1, 1, 1};
  auto* sky = new enSky;
  EXPECT_EQ(sky->getClassID(), ENCLASS_GEOMETRY);
  EXPECT_EQ(sky->SkinNationality, 1);
  EXPECT_EQ(sky->LastProjectedPosition, D3DXVECTOR3(1000000.0f, 1000000.0f, 1000000.0f));
  EXPECT_EQ(sky->mesh(), nullptr);
  EXPECT_EQ(sky->sourceVertices(), nullptr);
  EXPECT_EQ(sky->apiApplyEffect(), 0);

  // The mesh and source vertices are null until this call succeeds, so the test stops here on
  // failure.
  ASSERT_TRUE(sky->InitializeAsRing(10, 1, 2, "sky.txs", white));
  enStaticMesh* mesh = sky->mesh();
  enVertexBuffer* source = sky->sourceVertices();
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(source, nullptr);
  // The test's own references keep both objects alive after the sky is gone, so their counts can
  // still be read.
  mesh->AddRef();
  source->AddRef();
  // The counts are taken after the AddRef calls and compared by difference, so the test does not
  // depend on how many references the sky's set-up took.
  const uint32_t meshRefs = mesh->mRefCount;
  const uint32_t sourceRefs = source->mRefCount;
  sky->Release();
  EXPECT_EQ(mesh->mRefCount, meshRefs - 1);
  EXPECT_EQ(source->mRefCount, sourceRefs - 1);
  mesh->Release();
  source->Release();
}

// Counts its destructions in order.
struct Tracked {
  ~Tracked() { order().push_back(id); }
  // The list is shared by all Tracked objects and lasts for the whole run, so a test must clear it
  // before counting.
  static std::vector<int>& order() {
    static std::vector<int> o;
    return o;
  }
  int id = 0;
};

TEST(ReleaseHelpers, DeleteAndDeleteArrayNullThePointer) {
  enEffect* effect = new RecordingEffect;
  // Read after the object was created, so its deletion must bring the count to one less.
  const int live = LiveCounter::live;
  SAFE_DELETE(effect);  // through the virtual destructor
  EXPECT_EQ(effect, nullptr);
  EXPECT_EQ(LiveCounter::live, live - 1);
  SAFE_DELETE(effect);  // a null pointer is left alone

  Tracked::order().clear();
  Tracked* array = new Tracked[3];
  // new[] can only default-construct the elements, so the ids are filled in afterwards. delete[]
  // destroys in reverse order of construction, which gives 2, 1, 0.
  for (int i = 0; i < 3; ++i) array[i].id = i;
  SAFE_DELETE_ARRAY(array);
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(Tracked::order(), (std::vector<int>{2, 1, 0}));
}

TEST(ReleaseHelpers, ReleaseOfAnObjectHeldTwiceOnlyLowersItsCount) {
  enTimer timer;
  // This is the time a release is expected to stamp into mLastUse when an engine timer is set;
  // without one the stamp stays 0.
  enTimer::m_lastFrameTime = 12.5f;
  struct Case {
    bool withTimer;
    float stamp;
  };
  for (const Case& c :
       {Case{.withTimer = false, .stamp = 0.0f}, Case{.withTimer = true, .stamp = 12.5f}}) {
    SCOPED_TRACE(c.withTimer);
    setEngineTimer(c.withTimer ? &timer : nullptr);
    const int live = LiveCounter::live;
    auto* held = new RecordingEffect;
    held->AddRef();
    // Cleared after the AddRef, so a 12.5 found later can only have come from the release.
    held->mLastUse = 0;
    // One pointer per reference: each release nulls just the pointer it is given, and held stays
    // usable for reading the count in between. The parentheses around the name below stop a
    // function-like macro from expanding, so the template is called.
    enDummyEffect* first = held;
    enDummyEffect* second = held;
    // The template (the Direct3D emulation's macro of the name is defined too).
    (SAFE_RELEASE)(first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(held->mRefCount, 1u);
    EXPECT_EQ(held->mLastUse, c.stamp);
    (SAFE_RELEASE)(second);
    EXPECT_EQ(second, nullptr);
    // live was read before the object was created, so equality means the second release destroyed
    // it.
    EXPECT_EQ(LiveCounter::live, live);
  }
  // The timer is a local object, so the engine must stop pointing at it before the test returns.
  // The static frame time is reset too, so that 12.5 does not carry over into other tests.
  setEngineTimer(nullptr);
  enTimer::resetStatics();
}

}  // namespace
