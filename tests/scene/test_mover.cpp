// The path mover: straight legs, arcs of radius 30 at bends, long frames
// that cross a whole bend, the slope's speed and the paths it cannot drive.
#include <gtest/gtest.h>

#include <cmath>
#include <list>

#include "scene/move/mover.h"
#include "scene/node/scenehooks.h"
#include "scene/node/transform.h"

namespace {

using namespace Windows;

constexpr float kPi = 3.14159265f;

// Land of one normal everywhere, at height 0.
class SlopeHooks : public enSceneHooks {
 public:
  D3DXVECTOR3 landNormal(float, float) override { return normal; }
  D3DXVECTOR3 normal{0, 1, 0};
};

class Mover : public ::testing::Test {
 protected:
  void SetUp() override { setSceneHooks(&hooks); }
  void TearDown() override {
    if (mover) mover->Release();
    owner->Release();
    setSceneHooks(nullptr);
  }
  // A mover on the owner (standing at start) over the points.
  void drive(const D3DXVECTOR3& start, std::initializer_list<D3DXVECTOR3> points, float speed) {
    owner->setLocalPosition(&start);
    mover = new enMover;
    mover->setTransformOwner(owner);
    mover->Initialize(new std::list<D3DXVECTOR3>(points), speed);
  }
  D3DXVECTOR3 at() {
    D3DXVECTOR3 p;
    owner->getLocalPosition(&p);
    return p;
  }

  SlopeHooks hooks;
  enTransform* owner = new enTransform;
  enMover* mover = nullptr;
};

void expectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST_F(Mover, StraightPathMakesNoArcAndEndsInTheFrameOfArrival) {
  drive({0, 0, 0}, {{50, 0, 0}, {100, 0, 0}, {200, 0, 0}}, 100);
  EXPECT_EQ(mover->CornerFlag, 0);
  EXPECT_EQ(mover->apiUpdate(0.75f), 0u);
  expectNear(at(), {75, 0, 0});
  EXPECT_EQ(mover->RemainingArc, 0.0f);
  EXPECT_EQ(mover->apiUpdate(0.75f), 0u);
  expectNear(at(), {150, 0, 0});
  EXPECT_EQ(mover->RemainingArc, 0.0f);
  EXPECT_EQ(mover->apiUpdate(0.75f), kDeadResult);
  expectNear(at(), {200, 0, 0});
  EXPECT_EQ(mover->DeathFlag, 1);
  EXPECT_TRUE(mover->Path->empty());
}

TEST_F(Mover, RightAngleTakesAnArcOfRadiusThirty) {
  drive({0, 0, 0}, {{200, 0, 0}, {200, 0, -200}}, 10);
  EXPECT_EQ(mover->CornerFlag, 1);
  ASSERT_EQ(mover->apiUpdate(16.5f), 0u);
  expectNear(at(), {165, 0, 0});
  EXPECT_EQ(mover->RemainingArc, 0.0f);
  // Half a second to the arc's entry 30 before the corner, half a second on it.
  ASSERT_EQ(mover->apiUpdate(1.0f), 0u);
  EXPECT_NEAR(mover->TurnRadius, 30.0f, 1e-3f);
  expectNear(mover->TurnCentre, {170, 0, -30});
  expectNear(mover->TurnExit, {200, 0, -30});
  EXPECT_NEAR(mover->RemainingArc, 15 * kPi - 5, 1e-3f);
  const D3DXVECTOR3 fromCentre = at() - mover->TurnCentre;
  EXPECT_NEAR(D3DXVec3Length(&fromCentre), 30.0f, 1e-3f);
  EXPECT_GT(at().x, 170.0f);
  EXPECT_LT(at().z, 0.0f);
  // The rest of the arc (15 pi long) ends at the exit, 30 past the corner.
  ASSERT_EQ(mover->apiUpdate((15 * kPi - 5) / 10), 0u);
  expectNear(at(), {200, 0, -30}, 2e-3f);
  EXPECT_EQ(mover->RemainingArc, 0.0f);
  expectNear(mover->Direction, {0, 0, -1});
  EXPECT_EQ(mover->apiUpdate(17.5f), kDeadResult);
  expectNear(at(), {200, 0, -200});
}

TEST_F(Mover, TurnSenseFollowsTheSideOfTheBend) {
  struct Case {
    D3DXVECTOR3 next;
    float sense = 0;
    D3DXVECTOR3 centre;
  };
  for (const Case& c : {Case{.next = {200, 0, -200}, .sense = 1.0f, .centre = {170, 0, -30}},
                        Case{.next = {200, 0, 200}, .sense = -1.0f, .centre = {170, 0, 30}}}) {
    if (mover) mover->Release();
    drive({0, 0, 0}, {{200, 0, 0}, c.next}, 10);
    mover->apiUpdate(17.5f);
    EXPECT_EQ(mover->TurnSense, c.sense);
    expectNear(mover->TurnCentre, c.centre);
    // Along the arc the mover stays on its circle.
    mover->apiUpdate(1.0f);
    const D3DXVECTOR3 fromCentre = at() - mover->TurnCentre;
    EXPECT_NEAR(D3DXVec3Length(&fromCentre), 30.0f, 1e-3f);
  }
}

TEST_F(Mover, LongFrameCrossesTheWholeBendIntoTheNextLeg) {
  drive({0, 0, 0}, {{200, 0, 0}, {200, 0, -200}}, 10);
  mover->apiUpdate(16.5f);
  // 0.5 s to the entry, the arc, then 2 s along the next leg.
  EXPECT_EQ(mover->apiUpdate(0.5f + 15 * kPi / 10 + 2.0f), 0u);
  expectNear(at(), {200, 0, -50}, 2e-3f);
  EXPECT_EQ(mover->RemainingArc, 0.0f);
}

TEST_F(Mover, SlopeSlowsByTheFourthPowerOfTheNormalsHeight) {
  hooks.normal = D3DXVECTOR3(std::sqrt(1 - 0.81f), 0.9f, 0);
  drive({0, 0, 0}, {{1000, 0, 0}}, 100);
  EXPECT_EQ(mover->apiUpdate(1.0f), 0u);
  EXPECT_NEAR(mover->CurrentSpeed, 65.61f, 1e-3f);
  expectNear(at(), {65.61f, 0, 0});
}

TEST_F(Mover, PathsWithoutMovement) {
  // A single point is driven straight to.
  drive({0, 0, 0}, {{0, 0, -40}}, 20);
  EXPECT_EQ(mover->CornerFlag, 0);
  EXPECT_EQ(mover->apiUpdate(2.5f), kDeadResult);
  expectNear(at(), {0, 0, -40});
  mover->Release();
  // An empty path ends at once; the owner stays.
  drive({5, 0, 5}, {}, 20);
  EXPECT_EQ(mover->apiUpdate(1.0f), kDeadResult);
  expectNear(at(), {5, 0, 5});
  mover->Release();
  // Land standing on end gives no speed: the frame passes without progress.
  hooks.normal = D3DXVECTOR3(1, 0, 0);
  drive({5, 0, 5}, {{100, 0, 5}}, 20);
  EXPECT_EQ(mover->apiUpdate(1.0f), 0u);
  expectNear(at(), {5, 0, 5});
}

TEST_F(Mover, RepeatedPointPassesWithoutAnArcAndWithoutLosingTime) {
  drive({0, 0, 0}, {{100, 0, 0}, {100, 0, 0}, {100, 0, -100}}, 10);
  EXPECT_EQ(mover->apiUpdate(10.0f), 0u);
  expectNear(at(), {100, 0, 0});
  EXPECT_EQ(mover->apiUpdate(5.0f), 0u);
  EXPECT_EQ(mover->RemainingArc, 0.0f);
  expectNear(at(), {100, 0, -50});
  EXPECT_EQ(mover->apiUpdate(5.5f), kDeadResult);
  expectNear(at(), {100, 0, -100});
}

TEST_F(Mover, PathDoublingBackTurnsRoundAtTheEntry) {
  drive({0, 0, 0}, {{100, 0, 0}, {0, 0, 0}}, 10);
  EXPECT_EQ(mover->CornerFlag, 1);
  // 7 s reach the entry 30 before the far point; 1 s more goes back.
  EXPECT_EQ(mover->apiUpdate(8.0f), 0u);
  EXPECT_EQ(mover->RemainingArc, 0.0f);
  expectNear(at(), {60, 0, 0});
  const D3DXVECTOR3 p = at();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
}

}  // namespace
