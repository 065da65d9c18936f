// The camera's tracker types with scripted draws: viewpoints around the
// actor, keeping distance, the waits and dropping the nodes.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/camera/camera.h"
#include "scene_fakes.h"

namespace {

using namespace scenetest;

// Puts a camera at (0, 150, 0) and an actor at (300, 0, 400), and runs the camera's tracker types
// through add.
class CameraTracker : public SceneTest {
 protected:
  CameraTracker() {
    actor = new enDummyEffect;
    actor->setLocalPosition(300, 0, 400);
    camera->setLocalPosition(0, 150, 0);
  }
  ~CameraTracker() override {
    // Type 439 makes the camera drop the nodes it tracks. That has to come before the fixture
    // gives up its own reference to the actor.
    camera->apiAddEffect(EN_EFFECT_TYPE{439}, nullptr);
    actor->Release();
  }
  enAddResult add(int type) { return camera->apiAddEffect(EN_EFFECT_TYPE{type}, nullptr); }

  boost::intrusive_ptr<enCamera> camera{new enCamera, false};
  enDummyEffect* actor = nullptr;
};

TEST_F(CameraTracker, ViewpointAroundTheTargetFliesThere) {
  camera->CurrentCommand.Target = actor;
  ScriptedRandom random({1});  // offset (150, 100, -50)
  add(435);
  EXPECT_EQ(camera->actor(), actor);
  ASSERT_EQ(factory.types(), std::vector<int>{64});
  // The target stands at y 0, so the height is the offset's 100 alone.
  EXPECT_NEAR(camera->CurrentCommand.Destination.y, 100, 1e-3);
  D3DXVECTOR3 d = camera->CurrentCommand.Destination - D3DXVECTOR3(300, 0, 400);
  // Only the length is compared, about 187, which leaves the direction of the offset round the
  // target open.
  EXPECT_NEAR(D3DXVec3Length(&d), std::sqrt(150.0f * 150 + 100 * 100 + 50 * 50), 1e-2);
  // Without a target nothing happens and nothing is drawn.
  camera->CurrentCommand.Target = nullptr;
  add(435);
  // Still the one draw from the first call: a missing target must be noticed before drawing.
  EXPECT_EQ(random.draws, 1u);
}

TEST_F(CameraTracker, KeepDistanceOnlyOnEvenDraws) {
  camera->CurrentCommand.Target = actor;
  {
    // Kept in its own block, so this script of draws ends before the next one begins.
    ScriptedRandom random({0});
    add(435);
  }
  // Marker values that show whether an odd draw leaves the shared tracker state alone.
  keepDistanceParallelRatio = 0.25f;
  actorDistance = 7;
  {
    ScriptedRandom odd({1});
    add(441);
    EXPECT_EQ(camera->mKeepDistance, 0);
    EXPECT_EQ(keepDistanceParallelRatio, 0.25f);
    EXPECT_EQ(actorDistance, 7);
  }
  // The even 0 turns distance keeping on, and the second draw, 2, settles the ratio.
  ScriptedRandom even({0, 2});
  add(441);
  EXPECT_EQ(camera->mKeepDistance, 1);
  EXPECT_EQ(keepDistanceParallelRatio, 1.5f);
  D3DXVECTOR3 eye;
  camera->getWorldPosition(&eye);
  D3DXVECTOR3 d = eye - D3DXVECTOR3(300, 0, 400);
  // The distance is measured from where the camera stands at that moment, replacing the marker 7.
  EXPECT_NEAR(actorDistance, D3DXVec3Length(&d), 1e-3);
  EXPECT_EQ(actorPrevPos, D3DXVECTOR3(300, 0, 400));
}

TEST_F(CameraTracker, WaitsAndDropping) {
  // Both types only report what to wait for, so the result is checked and not a created effect.
  EXPECT_EQ(add(444), kWaitTargetIdle);
  EXPECT_EQ(add(445), kWaitTargetBullet);
  camera->CurrentCommand.Executor = actor;
  add(443);
  EXPECT_EQ(camera->lookAtTarget(), actor);
  EXPECT_EQ(camera->mLookAtOn, 1);
  add(439);
  EXPECT_EQ(camera->lookAtTarget(), nullptr);
  EXPECT_EQ(camera->mTracker, 0);
}

}  // namespace
