// The effect node: its state at birth and its removal by its holder in the
// update in which its life ends.
#include <gtest/gtest.h>

#include "scene_fakes.h"

namespace scenetest {
namespace {

using EffectNodeTest = SceneTest;

// Checks an effect's initial state and how a holder drops a child whose life has run out.
// PlainEffect stubs the apply and render calls, and its counter member lets a test see whether
// instances were really destroyed. A child is handed to the holder, updated through it, then
// looked for in the holder's list.
class PlainEffect : public enEffect {
 public:
  int apiApplyEffect() override { return 0; }
  int apiRenderEffect() override { return 0; }
  LiveCounter counter;
};

TEST_F(EffectNodeTest, BornAsAPlainNodeWithTwoEmptyBoxes) {
  PlainEffect e;
  EXPECT_EQ(e.getClassID(), ENCLASS_TRANSFORM);
  EXPECT_EQ(e.getType(), 0);
  EXPECT_EQ(e.Age, 0);
  EXPECT_EQ(e.LifeTime, kNeverDies);
  EXPECT_EQ(e.mRefCount, 1u);
  EXPECT_EQ(e.getTransformOwner(), nullptr);
  for (enBoundingBox* box : {e.BoundingBox, e.MergedBoundingBox}) {
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getClassID(), ENCLASS_BOUNDINGBOX);
    EXPECT_EQ(box->Radius, 0);
    EXPECT_EQ(box->DebugGeometry, nullptr);
  }
  EXPECT_EQ(e.BoundingBox->getTransformOwner(), &e);
  EXPECT_EQ(e.MergedBoundingBox->getTransformOwner(), nullptr);
}

TEST_F(EffectNodeTest, ChildWhoseLifeEndsLeavesInTheSamePass) {
  const int before = LiveCounter::live;
  enTransform holder;
  struct Case {
    float lifeTime;
    bool gone;
  };
  // After a step of 0.5 a life of exactly 0.5 already counts as over, while 0.75 leaves the child
  // in place.
  for (const Case& c : {Case{.lifeTime = 0.5f, .gone = true}, Case{.lifeTime = 0.25f, .gone = true},
                        Case{.lifeTime = 0.75f, .gone = false}}) {
    auto* child = new PlainEffect;
    child->LifeTime = c.lifeTime;
    child->setTransformOwner(&holder);
    holder.apiAddEffect(child);
    // Drops the creator's reference, so the holder alone keeps the child alive.
    child->Release();
    EXPECT_EQ(holder.apiUpdate(0.5f), 0u);
    EXPECT_EQ(holder.effects().empty(), c.gone);
    holder.removeAllEffects();
  }
  holder.apiUpdate(0);
  EXPECT_EQ(LiveCounter::live, before);
}

}  // namespace
}  // namespace scenetest
