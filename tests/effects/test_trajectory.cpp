// The trajectory effect on a synthetic map: end points and cuts at the
// target, path shapes and motion, moves, turns, recoil, spins and rocking,
// bad input, target lifetime, determinism and the factory's class code 5.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "effects/factory/effectsfactory.h"
#include "effects/trajectory/trajectory.h"
#include "effects/trajectory/trajectorybuilder.h"
#include "effects_hooks.h"
#include "scene/base/random.h"
#include "scene/node/boundingbox.h"
#include "scene/node/scenehooks.h"

namespace {

using namespace Windows;

// Land at height 10 for x below 200, then the sea (floor -5, level 0); the
// levels carry the map's 0.2 as enMap's do.
class TrajectoryMap : public enSceneHooks {
 public:
  static constexpr float kCoast = 200;
  float ground(float x) const { return x < kCoast ? 10.0f : -5.0f; }
  // Over the sea the answers differ: this one gives the floor, -4.8, while landLevel and fallLevel
  // stop at the water and give 0.2. On land all three give 10.2. So an expected height shows which
  // level a path has to use.
  float landGeometryLevel(float x, float) override { return ground(x) + 0.2f; }
  float landLevel(float x, float) override { return std::max(ground(x), 0.0f) + 0.2f; }
  float fallLevel(float x, float z) override { return landLevel(x, z); }
  float mapWaterLevel() override { return 0; }
};

using Effect = boost::intrusive_ptr<enTrajectoryEffect>;

Effect newTrajectory() {
  return Effect(new enTrajectoryEffect, false);
}

enTrajectoryDescription kind(int32_t k, int32_t orientation = 4, int32_t interpolation = 1) {
  enTrajectoryDescription d;
  d.trajectoryKind = k;
  d.orientationMode = orientation;
  d.pathInterpolation = interpolation;
  return d;
}

D3DXVECTOR3 positionOf(enTransform& node) {
  D3DXVECTOR3 p;
  node.getWorldPosition(&p);
  return p;
}

bool finite(const D3DXVECTOR3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Updates until the effect reports its end; the number of frames taken, or
// -1 when it did not end within limit frames.
int runToEnd(enTrajectoryEffect& e, float dt, int limit = 10000) {
  // Frames count from 1, so a path that ends on its first update gives 1. The limit keeps an
  // effect without an end from hanging the test.
  for (int frame = 1; frame <= limit; ++frame)
    if (e.apiUpdatePosition(dt) != 0) return frame;
  return -1;
}

class TrajectoryTest : public ::testing::Test {
 protected:
  TrajectoryTest() {
    // Heights come from the map through the scene hooks and random values from the seeded source,
    // so both are put in place before a test sets up an effect.
    setSceneHooks(&map);
    seedSceneRand(1);
    owner.OrientationMode = 4;  // flies: keeps its height when turned
  }
  // This body runs before the members are destroyed, so the hooks let go of the map while it still
  // exists.
  ~TrajectoryTest() override { setSceneHooks(nullptr); }

  // A target node at p with a box of half size r round its origin.
  static void placeTarget(enTransform& t, const D3DXVECTOR3& p, float r) {
    t.setLocalPosition(&p);
    t.BoundingBox->setCorners(D3DXVECTOR3(-r, -r, -r), D3DXVECTOR3(r, r, r));
  }

  TrajectoryMap map;
  enTransform owner;
};

// ---- End point and cut ---------------------------------------------------------

TEST_F(TrajectoryTest, ThreePointRuleForAPathOfOneGivenPoint) {
  owner.setLocalPosition(0, 50, 0);
  const D3DXVECTOR3 given(40, 50, 0), direction(0, 0, 1);
  Effect e = newTrajectory();
  // One given point becomes a path of three: the start, the given point and the same point again.
  // The given direction belongs to the end, so it is found at index 2.
  e->Initialize(nullptr, nullptr, 100, 0, kind(kTrajectoryFromPoints, 1, 0), &owner, nullptr,
                &given, 1, 0, &direction);
  ASSERT_EQ(e->pointCount, 3u);
  EXPECT_EQ(e->points[2].position.x, 40);
  EXPECT_EQ(e->intervalLimit, 1u);  // the last interval has no length
  ASSERT_GE(e->pointDirections.size(), 3u);
  EXPECT_EQ(e->pointDirections[2].z, 1);
  ASSERT_GT(runToEnd(*e, 0.1f), 0);
  EXPECT_NEAR(positionOf(owner).x, 40, 1e-4);
}

TEST_F(TrajectoryTest, APathOfNoGivenPointsEndsAtOnce) {
  owner.setLocalPosition(10, 50, 0);
  owner.CurrentCommand.setPoints(nullptr, nullptr, 0);
  Effect e = newTrajectory();
  e->Initialize(nullptr, nullptr, 100, 0, kind(kTrajectoryFromPoints, 1, 0), &owner, nullptr,
                owner.CurrentCommand.Points, owner.CurrentCommand.PointCount, 0, nullptr);
  // The limit of one frame asks for the end on the very first update. The owner must stay at x 10,
  // and a path length of 0 must not turn its position into NaN.
  EXPECT_EQ(runToEnd(*e, 0.05f, 1), 1);
  EXPECT_TRUE(finite(positionOf(owner)));
  EXPECT_NEAR(positionOf(owner).x, 10, 1e-5);
}

TEST_F(TrajectoryTest, TargetPointModeTwoEndsOnTheLandNeverBelowTheWater) {
  enDummyEffect target;
  placeTarget(target, D3DXVECTOR3(300, -5, 0), 5);  // over the sea
  enTrajectoryDescription d = kind(kTrajectoryPointedLine);
  d.targetPointMode = 2;
  // The end may fall anywhere across the target's box, so it is checked against the range 295 to
  // 305, over 20 rounds. The height is fixed: 0.2 from the water level, not -4.8 from the sea
  // floor.
  for (int round = 0; round < 20; ++round) {
    Effect e = newTrajectory();
    e->Initialize(nullptr, nullptr, 100, 10, d, &owner, &target, nullptr, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(e->endPosition.y, 0.2f);
    EXPECT_GE(e->endPosition.x, 295);
    EXPECT_LE(e->endPosition.x, 305);
  }
}

TEST_F(TrajectoryTest, SurfaceKindsOfTheCut) {
  // Surface kind 0 stands for a hit on the target, 1 for land and 2 for water. A hit outranks the
  // surface below it, as the case over the sea shows. With cutMode 0 the target is passed over and
  // the land counts.
  struct Case {
    const char* name;
    D3DXVECTOR3 end;
    bool withTarget;
    int32_t cutMode;
    int32_t surface;
  } cases[] = {
      {.name = "land, no target",
       .end = {100, 10.2f, 0},
       .withTarget = false,
       .cutMode = 2,
       .surface = 1},
      {.name = "water, no target",
       .end = {300, 0, 0},
       .withTarget = false,
       .cutMode = 2,
       .surface = 2},
      {.name = "water, target hit",
       .end = {300, 0.1f, 0},
       .withTarget = true,
       .cutMode = 2,
       .surface = 0},
      {.name = "land, target hit",
       .end = {150, 10.2f, 0},
       .withTarget = true,
       .cutMode = 2,
       .surface = 0},
      {.name = "land, cut mode 0",
       .end = {150, 10.2f, 0},
       .withTarget = true,
       .cutMode = 0,
       .surface = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner.setLocalPosition(0, 10.2f, 0);
    // -1 is none of the expected kinds, so a value left over from the case before cannot pass for
    // a fresh one.
    owner.CurrentCommand.SurfaceKind = -1;
    enDummyEffect target;
    placeTarget(target, c.end, 3);
    enTrajectoryDescription d = kind(kTrajectoryPointedLine);
    d.cutMode = c.cutMode;
    Effect e = newTrajectory();
    e->Initialize(nullptr, &c.end, 100, 10, d, &owner, c.withTarget ? &target : nullptr, nullptr, 0,
                  0, nullptr);
    EXPECT_EQ(owner.CurrentCommand.SurfaceKind, c.surface);
    if (c.surface == 0) {
      // Cut on the box's near face.
      EXPECT_NEAR(e->points[e->pointCount - 1].position.x, c.end.x - 3, 1e-3);
    }
  }
}

TEST_F(TrajectoryTest, ACutOnlyShortensThePathWithinOneHundredUnitsOfItsEnd) {
  // A path of given points along x to 100, then along z to 200; the
  // target's box stands on the first leg or near the end.
  std::vector<D3DXVECTOR3> given;
  // Five points along x and ten along z make 15, each 20 units from the next. With the owner's
  // start in front the uncut path has 16.
  for (int x = 20; x <= 100; x += 20) given.emplace_back(static_cast<float>(x), 50, 0);
  for (int z = 20; z <= 200; z += 20) given.emplace_back(100, 50, static_cast<float>(z));
  struct Case {
    D3DXVECTOR3 box;
    bool cut;
  } cases[] = {{.box = {50, 50, 0}, .cut = false}, {.box = {100, 50, 150}, .cut = true}};
  // The path crosses the first box too, but that box lies about 206 units from the end, so it cuts
  // nothing. The second stands 50 units before the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    owner.setLocalPosition(0, 50, 0);
    enDummyEffect target;
    placeTarget(target, c.box, 5);
    enTrajectoryDescription d = kind(kTrajectoryFromPoints, 4, 1);
    d.cutMode = 2;
    Effect e = newTrajectory();
    e->Initialize(nullptr, nullptr, 100, 0, d, &owner, &target, given.data(),
                  static_cast<unsigned long>(given.size()), 0, nullptr);
    if (c.cut) {
      EXPECT_EQ(owner.CurrentCommand.SurfaceKind, 0);
      // Each segment from z = 200 down to the one ending at 160 meets the
      // box's far face; the nearest to the start is kept.
      EXPECT_NEAR(e->points[e->pointCount - 1].position.z, 155, 1e-3);
      // points[0] is the start, so points[i] comes from given[i - 1]. The count drops from 16 to
      // 14; the last point, points[13], stands in for given[12] at z 160 and has moved to 155.
      EXPECT_EQ(given[e->pointCount - 2].z, 160);
      EXPECT_EQ(e->points.size(), given.size() + 2);  // the array keeps its size
    } else {
      EXPECT_EQ(owner.CurrentCommand.SurfaceKind, 1);
      EXPECT_EQ(e->pointCount, given.size() + 1);
    }
  }
}

// ---- Shapes ---------------------------------------------------------------------

TEST_F(TrajectoryTest, EqualStepShapes) {
  // The step field is not the spacing of the points. A step of 3 on 10 units gives three intervals
  // of 3.33 and stays 3. A step of 6 or of 0 gives three points, 5 apart, and the field becomes a
  // third of the length, 3.33.
  struct Case {
    int32_t kind;
    float step;
    std::vector<float> xs;  // expected point x
    float newStep;
  } cases[] = {
      {.kind = kTrajectoryPointedLine,
       .step = 3,
       .xs = {0, 10 / 3.0f, 20 / 3.0f, 10},
       .newStep = 3},
      {.kind = kTrajectoryPointedLine, .step = 6, .xs = {0, 5, 10}, .newStep = 10 / 3.0f},
      {.kind = kTrajectoryPointedLine, .step = 0, .xs = {0, 5, 10}, .newStep = 10 / 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    owner.setLocalPosition(0, 0, 0);
    const D3DXVECTOR3 end(10, 0, 0);
    Effect e = newTrajectory();
    e->Initialize(nullptr, &end, 10, c.step, kind(c.kind), &owner, nullptr, nullptr, 0, 0, nullptr);
    ASSERT_EQ(e->pointCount, c.xs.size());
    for (size_t i = 0; i < c.xs.size(); ++i) EXPECT_NEAR(e->points[i].position.x, c.xs[i], 1e-4);
    EXPECT_NEAR(e->step, c.newStep, 1e-5);
  }
}

TEST_F(TrajectoryTest, ParabolaHeightsAndTheLevelArc) {
  owner.setLocalPosition(0, 0, 0);
  const D3DXVECTOR3 end(100, 0, 0);
  Effect e = newTrajectory();
  e->Initialize(nullptr, &end, 50, 10, kind(kTrajectoryParabola), &owner, nullptr, nullptr, 0, 0,
                nullptr);
  // Point i stands at i x (11 - i), with 11 the number of points: 1 x 10 = 10, 2 x 9 = 18, 5 x 6 =
  // 30. The product would leave the last point at 10 x 1 = 10, but that point is the end itself,
  // at height 0.
  const float heights[] = {0, 10, 18, 24, 28, 30, 30, 28, 24, 18, 0};
  ASSERT_EQ(e->pointCount, 11u);
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(e->points[i].position.y, heights[i], 1e-3) << i;

  // The end's height of 40 is dropped and the arc stays level with the start. The bulge has the
  // parabola's size, 5 x 6 = 30 at point 5, but goes sideways instead of up.
  const D3DXVECTOR3 high(100, 40, 0);
  Effect arc = newTrajectory();
  arc->Initialize(nullptr, &high, 50, 10, kind(kTrajectoryLevelArc), &owner, nullptr, nullptr, 0, 0,
                  nullptr);
  EXPECT_EQ(arc->endPosition.y, 0);
  for (uint32_t i = 0; i < arc->pointCount; ++i) EXPECT_EQ(arc->points[i].position.y, 0);
  // The bulge lies to the right of the travel along +x: towards -z.
  EXPECT_NEAR(arc->points[5].position.z, -30, 1e-3);
}

TEST_F(TrajectoryTest, ZigZagAmplitudeWrapsAtOneHundred) {
  // The amplitudes fit an eighth of the length, cut to a whole number and taken modulo 100: 40 / 8
  // = 5, 7.9 / 8 falls below 1 and gives 0, and 800 / 8 = 100 wraps to 0.
  struct Case {
    float distance;
    float amplitude;
  } cases[] = {{.distance = 40, .amplitude = 5},
               {.distance = 7.9f, .amplitude = 0},
               {.distance = 800, .amplitude = 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    owner.setLocalPosition(0, 50, 0);
    const D3DXVECTOR3 end(c.distance, 50, 0);
    Effect e = newTrajectory();
    e->Initialize(nullptr, &end, 10, 0, kind(kTrajectoryZigZag), &owner, nullptr, nullptr, 0, 0,
                  nullptr);
    ASSERT_GE(e->pointCount, 5u);
    ASSERT_LE(e->pointCount, 8u);
    // The swing may go to either side, hence the absolute value. The loop stops before the last
    // point, which is the end and not part of the swing; the first point is already off the line.
    for (uint32_t i = 0; i + 1 < e->pointCount; ++i)
      EXPECT_NEAR(std::fabs(e->points[i].position.z), c.amplitude, 1e-4);
  }
}

TEST_F(TrajectoryTest, SmoothFlyPathEndsBesideTheEndOnTheSideTheOwnerFaces) {
  // Flying along +x while facing a little to -z (its right).
  owner.setLocalOrientation(0.5f, 0, -1, 0, 1, 0);
  owner.setLocalPosition(0, 50, 0);
  const D3DXVECTOR3 end(100, 50, 0);
  Effect e = newTrajectory();
  e->Initialize(nullptr, &end, 10, 0, kind(kTrajectorySmoothFly, 4, 2), &owner, nullptr, nullptr, 0,
                0, nullptr);
  // The path has just two points, its start and its end. Because the owner's facing leans to -z,
  // the end is set 20 units to that side of the one asked for.
  ASSERT_EQ(e->pointCount, 2u);
  EXPECT_NEAR(e->points[1].position.x, 100, 1e-4);
  EXPECT_NEAR(e->points[1].position.z, -20, 1e-4);
}

// ---- Path motion ----------------------------------------------------------------

TEST_F(TrajectoryTest, SurplusProgressIsCarriedOverScaledByTheLengths) {
  owner.setLocalPosition(0, 50, 0);
  const D3DXVECTOR3 given[] = {{10, 50, 0}, {15, 50, 0}};
  Effect e = newTrajectory();
  e->Initialize(nullptr, nullptr, 10, 0, kind(kTrajectoryFromPoints, 4, 1), &owner, nullptr, given,
                2, 0, nullptr);
  EXPECT_EQ(e->apiUpdatePosition(0.5f), 0);
  EXPECT_NEAR(e->lerpValue, 0.5f, 1e-6);
  // At 10 units a second the first interval, 10 long, gains 0.9 and reaches 1.4. The surplus of
  // 0.4 is worth 4 units, which is 0.4 x 10 / 5 = 0.8 of the next interval, so the owner stands at
  // 10 + 4 = 14.
  EXPECT_EQ(e->apiUpdatePosition(0.9f), 0);
  EXPECT_EQ(e->currentInterval, 1u);
  EXPECT_NEAR(e->lerpValue, 0.8f, 1e-5);
  EXPECT_NEAR(positionOf(owner).x, 14, 1e-4);
}

TEST_F(TrajectoryTest, OneIntervalPerFramePassesFiveIntervalsInFourFrames) {
  owner.setLocalPosition(0, 50, 0);
  const D3DXVECTOR3 given[] = {{10, 50, 0}, {20, 50, 0}, {30, 50, 0}, {40, 50, 0}};
  enTrajectoryDescription d = kind(kTrajectoryFromPoints, 4, 1);
  d.oneIntervalPerFrame = 1;
  Effect e = newTrajectory();
  // One frame at this speed is worth 100000 units against a path of 40. With oneIntervalPerFrame
  // set, a frame still passes no more than one stretch of 10, so the end at x 40 takes four
  // frames.
  e->Initialize(nullptr, nullptr, 1e6f, 0, d, &owner, nullptr, given, 4, 0, nullptr);
  EXPECT_EQ(runToEnd(*e, 0.1f), 4);
  EXPECT_NEAR(positionOf(owner).x, 40, 1e-4);
}

TEST_F(TrajectoryTest, ALandUnitOnAParabolaStaysOnTheLand) {
  owner.OrientationMode = 1;
  owner.setLocalPosition(0, 10.2f, 0);
  const D3DXVECTOR3 end(100, 10.2f, 0);
  Effect e = newTrajectory();
  e->Initialize(nullptr, &end, 50, 10, kind(kTrajectoryParabola, 1, 0), &owner, nullptr, nullptr, 0,
                0, nullptr);
  // The points of the path arch above the ground, but the owner in orientation mode 1 takes its
  // height from the land, 10.2 all the way to the coast.
  for (int frame = 0; frame < 10; ++frame) {
    e->apiUpdatePosition(0.1f);
    EXPECT_FLOAT_EQ(positionOf(owner).y, 10.2f);
  }
}

TEST_F(TrajectoryTest, SmoothFlyPathClimbsTowardsItsCruisingHeight) {
  // 40 above the land, heading level: k = 0.25, so it climbs by lim each frame.
  owner.setLocalPosition(0, 50.2f, 0);
  const D3DXVECTOR3 end(150, 50.2f, 0);
  owner.setLocalOrientation(1, 0, 0, 0, 1, 0);
  Effect e = newTrajectory();
  e->Initialize(nullptr, &end, 10, 0, kind(kTrajectorySmoothFly, 1, 2), &owner, nullptr, nullptr, 0,
                0, nullptr);
  const D3DXVECTOR3 before = positionOf(owner);
  e->apiUpdatePosition(0.1f);
  const D3DXVECTOR3 after = positionOf(owner);
  // The distance flown is measured in the plane from the two positions, since the climb depends on
  // it. At speed 10 a frame of 0.1 covers about 1 unit, so the owner rises by about 0.25 x 1 x 0.5
  // = 0.125.
  const float flown = std::hypot(after.x - before.x, after.z - before.z);
  EXPECT_NEAR(after.y, before.y + 0.25f * flown * 0.5f, 1e-4);
}

TEST_F(TrajectoryTest, AHomingShotFollowsItsTargetAndSurvivesItsDestruction) {
  owner.setLocalPosition(0, 50, 0);
  auto* target = new enDummyEffect;
  placeTarget(*target, D3DXVECTOR3(100, 50, 0), 2);
  owner.CurrentCommand.Target = target;
  D3DXVECTOR3 aim;
  target->getWorldPosition(&aim);
  Effect e = newTrajectory();
  e->Initialize(nullptr, &aim, 50, 10, kind(kTrajectoryPointedLine, 1, 0), &owner, target, nullptr,
                0, 0, nullptr);
  // The command lets go of the target first. From here the shot has to follow the target through
  // its own hold on it, and the owner keeps no pointer to a node that is soon released.
  owner.CurrentCommand.Target = nullptr;
  e->apiUpdatePosition(0.1f);
  target->setLocalPosition(100, 50, 40);  // moves away
  e->apiUpdatePosition(0.1f);
  EXPECT_EQ(e->endPosition.z, 40);
  // The target dies and its last outside reference goes: the shot still
  // reads it safely and arrives where it was.
  target->setDeathFlag(1);
  // The test gives up its own reference here and must not touch the target below. The shot still
  // has to arrive at z 40, the target's last place.
  target->Release();
  EXPECT_GT(runToEnd(*e, 0.1f), 0);
  EXPECT_NEAR(positionOf(owner).z, 40, 1e-3);
}

int gCountedLive = 0;
struct CountedNode : enTransform {
  CountedNode() { ++gCountedLive; }
  ~CountedNode() override { --gCountedLive; }
};

TEST_F(TrajectoryTest, ATargetThatCarriesTheOwnerIsNotKeptAlive) {
  gCountedLive = 0;
  auto* self = new CountedNode;
  auto* e = new enTrajectoryEffect;
  // Owner and target are the same node, and the node's list will hold the effect. If the effect
  // held its target by a counted reference too, the two would keep each other alive and the count
  // would stay at 1.
  e->Initialize(nullptr, nullptr, 1, 0, kind(11), self, self, nullptr, 0, 0, nullptr);
  EXPECT_EQ(e->getTarget(), self);
  self->apiAddEffect(static_cast<enEffect*>(e));  // the list takes a reference
  e->Release();
  self->Release();
  EXPECT_EQ(gCountedLive, 0);
}

// ---- Moves and turns ---------------------------------------------------------------

// A turn of kind 16 from the owner's orientation to the target's, degrees apart.
TEST_F(TrajectoryTest, ATurnWithinCosine0999EndsOnItsFirstFrame) {
  // The cosine of 2 degrees is 0.99939, above the limit of 0.999; that of 3 degrees is 0.99863,
  // below it. The first turn counts as done at set-up, with lerpValue already 1.
  struct Case {
    float degrees;
    bool done;
  } cases[] = {{.degrees = 0, .done = true},
               {.degrees = 2.0f, .done = true},
               {.degrees = 3.0f, .done = false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    D3DXMATRIX rest;
    D3DXMatrixIdentity(&rest);
    owner.setLocalTransform(&rest);
    enDummyEffect target;
    D3DXMATRIX turned;
    D3DXMatrixRotationY(&turned, c.degrees * 3.14159265f / 180);
    target.setLocalTransform(&turned);
    Effect e = newTrajectory();
    e->Initialize(nullptr, nullptr, 0.1f, 0, kind(16), &owner, &target, nullptr, 0, 0, nullptr);
    EXPECT_EQ(e->lerpValue, c.done ? 1.0f : 0.0f);
    // The frame is so short that only a turn complete from the start can end on it.
    EXPECT_EQ(e->apiUpdatePosition(0.001f), c.done ? 1 : 0);
  }
}

TEST_F(TrajectoryTest, BoneRecoilGoesFourUnitsBackInATenthOfASecondAndReturns) {
  owner.setLocalOrientation(1, 0, 0, 0, 1, 0);  // forward along +x
  owner.setLocalPosition(5, 0, 0);
  Effect e = newTrajectory();
  e->Initialize(nullptr, nullptr, 0.2f, 4, kind(kTrajectoryBoneRecoil), &owner, nullptr, nullptr, 0,
                0, nullptr);
  // Two frames go out and two come back: x runs 5, 3, 1, 3, 5. The way is measured against the
  // forward axis, here +x, and only the frame that restores the start reports the end. In these
  // matrices row 4 is the position and row 3 the forward axis.
  EXPECT_EQ(e->apiUpdatePosition(0.05f), 0);
  EXPECT_NEAR(owner.LocalMatrix._41, 3, 1e-4);
  EXPECT_EQ(e->apiUpdatePosition(0.05f), 0);
  EXPECT_NEAR(owner.LocalMatrix._41, 1, 1e-4);
  EXPECT_EQ(e->apiUpdatePosition(0.05f), 0);
  EXPECT_NEAR(owner.LocalMatrix._41, 3, 1e-4);
  EXPECT_EQ(e->apiUpdatePosition(0.05f), 1);
  EXPECT_NEAR(owner.LocalMatrix._41, 5, 1e-4);
  EXPECT_NEAR(owner.LocalMatrix._11, 0, 1e-5);  // still facing +x
}

TEST_F(TrajectoryTest, StraightMovesAndTheirVerticalAcceleration) {
  // Kind 19 drops below its straight line step by step.
  owner.setLocalPosition(0, 100, 0);
  Effect e = newTrajectory();
  e->Initialize(nullptr, nullptr, 10, 20, kind(19, 0), &owner, nullptr, nullptr, 0, -100, nullptr);
  // The sums repeat the effect's own order: velocity first, then the offset from the new velocity.
  // The first frame gives -10 and -1, the second -20 and -3, and after ten frames the offset is
  // -55. The exact curve would give -50, so swapping the two lines breaks the match.
  float velocity = 0, offset = 0;
  for (int frame = 1; frame <= 10; ++frame) {
    velocity += -100 * 0.1f;
    offset += velocity * 0.1f;
    const int ended = e->apiUpdatePosition(0.1f);
    EXPECT_NEAR(owner.LocalMatrix._42, 100 + offset, 1e-3);
    EXPECT_NEAR(owner.LocalMatrix._43, std::min(frame * 1.0f, 20.0f), 1e-4);
    EXPECT_EQ(ended, 0);
  }
  // Kind 2 ignores the acceleration.
  owner.setLocalPosition(0, 100, 0);
  const D3DXVECTOR3 end(10, 100, 0);
  Effect flat = newTrajectory();
  flat->Initialize(nullptr, &end, 10, 0, kind(2, 0), &owner, nullptr, nullptr, 0, -100, nullptr);
  EXPECT_EQ(runToEnd(*flat, 0.25f), 4);
  EXPECT_FLOAT_EQ(owner.LocalMatrix._42, 100);
}

TEST_F(TrajectoryTest, LandingHeightsOfKinds26And28) {
  // Kind 26 comes down on the land level, which stops at the water. Kind 28 takes the bare ground
  // and adds the acceleration argument as a height: -4.8 + 1 = -3.8 over the sea and 10.2 + 0.5 =
  // 10.7 on land.
  struct Case {
    int32_t kind;
    float x;
    float acceleration;
    float height;
  } cases[] = {
      {.kind = 26, .x = 100, .acceleration = 0, .height = 10.2f},
      {.kind = 26, .x = 300, .acceleration = 0, .height = 0.2f},   // never below the water
      {.kind = 28, .x = 300, .acceleration = 1, .height = -3.8f},  // the sea floor + 0.2 + 1
      {.kind = 28, .x = 100, .acceleration = 0.5f, .height = 10.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    owner.setLocalPosition(c.x, 40, 0);
    Effect e = newTrajectory();
    e->Initialize(nullptr, nullptr, 20, 0, kind(c.kind, 0), &owner, nullptr, nullptr, 0,
                  c.acceleration, nullptr);
    EXPECT_FLOAT_EQ(e->endPosition.y, c.height);
    EXPECT_GT(runToEnd(*e, 0.1f), 0);
    EXPECT_NEAR(owner.LocalMatrix._42, c.height, 1e-4);
    EXPECT_EQ(owner.CurrentCommand.SurfaceKind, c.height <= 0.2f ? 2 : 1);
  }
}

TEST_F(TrajectoryTest, SideOnTurnPicksTheSideNearerTheHeading) {
  // The target lies along +x. That direction turned by +pi/2 about y gives W = -z, and by -pi/2 it
  // gives +z. For the upright heading W . F is 0 and W is kept; for the heading +z it is -1, so
  // the other side is taken.
  struct Case {
    const char* name;
    D3DXVECTOR3 forward;
    D3DXVECTOR3 endAxis;  // expected end forward
  } cases[] = {
      // W . F exactly 0: the +pi/2 turn, from +x to -z.
      {.name = "upright heading", .forward = {0, 1, 0}, .endAxis = {0, 0, -1}},
      // W (+pi/2) points away from the heading -x: the other side.
      {.name = "heading +z", .forward = {0, 0, 1}, .endAxis = {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner.setLocalOrientation(c.forward.x, c.forward.y, c.forward.z, 0, 0, -1);
    owner.setLocalPosition(0, 0, 0);
    enDummyEffect target;
    placeTarget(target, D3DXVECTOR3(10, 0, 0), 1);
    enTrajectoryDescription d = kind(11);
    d.cutMode = 4;
    Effect e = newTrajectory();
    e->Initialize(nullptr, nullptr, 1, 0, d, &owner, &target, nullptr, 0, 0, nullptr);
    EXPECT_NEAR(e->endMatrix._31, c.endAxis.x, 1e-4);
    EXPECT_NEAR(e->endMatrix._33, c.endAxis.z, 1e-4);
  }
}

TEST_F(TrajectoryTest, RockingStaysWithinItsLimits) {
  for (int32_t k : {30, 31}) {
    SCOPED_TRACE(k);
    Effect e = newTrajectory();
    e->Initialize(nullptr, nullptr, 0, 0, kind(k), &owner, nullptr, nullptr, 0, 0, nullptr);
    const float frame = 0.05f;
    // The rocking turns back at 0.05, but a frame may carry it a little past that. The allowance
    // is 0.055 x 0.03 x 40 x 0.05 = 0.0033, which makes the bound 0.0533; it grows with the frame
    // time.
    const float reach = 0.05f + 0.055f * 0.03f * 40 * frame;
    float largest = 0;
    for (int i = 0; i < 4000; ++i) {
      EXPECT_EQ(e->apiUpdatePosition(frame), 0);
      ASSERT_LE(std::fabs(e->currentPosition.x), reach);
      ASSERT_LE(std::fabs(e->currentPosition.z), reach);
      largest = std::max(largest, std::fabs(e->currentPosition.z));
    }
    EXPECT_GT(largest, 0.04f);  // it does rock out to its limits
    EXPECT_TRUE(
        finite(D3DXVECTOR3(owner.LocalMatrix._11, owner.LocalMatrix._22, owner.LocalMatrix._33)));
  }
}

TEST_F(TrajectoryTest, SpinsTumblesAndRockingNeverEnd) {
  for (int32_t k : {8, 9, 10, 29, 30}) {
    SCOPED_TRACE(k);
    Effect e = newTrajectory();
    e->Initialize(nullptr, nullptr, 2, 0, kind(k), &owner, nullptr, nullptr, 0, 0, nullptr);
    // 200 frames of 0.1 are 20 seconds. At speed 2 a spin has then gone through 40 radians, more
    // than six full turns, so completing a turn does not count as an end.
    EXPECT_EQ(runToEnd(*e, 0.1f, 200), -1);
  }
  // A spin about y turns the owner by speed x dt.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  owner.setLocalTransform(&identity);
  Effect spin = newTrajectory();
  spin->Initialize(nullptr, nullptr, 2, 0, kind(9), &owner, nullptr, nullptr, 0, 0, nullptr);
  spin->apiUpdatePosition(0.25f);
  EXPECT_NEAR(owner.LocalMatrix._11, std::cos(0.5f), 1e-5);
}

TEST_F(TrajectoryTest, DrivingFollowsTheLandAndFacesItsCourse) {
  owner.OrientationMode = 2;
  owner.setLocalPosition(150, 10.2f, 0);
  const D3DXVECTOR3 end(250, 0.2f, 0);
  Effect e = newTrajectory();
  e->Initialize(nullptr, &end, 50, 0, kind(kTrajectoryDrive, 0), &owner, nullptr, nullptr, 0, 0,
                nullptr);
  // The rate counts the drop of 10 as well: 2.01 s for the 100.5 units.
  const float distance = std::hypot(100.0f, 10.0f);
  e->apiUpdatePosition(0.5f);  // still on land
  // Half a second at speed 50 is 25 units of 100.5, which puts the owner at about x 174.9, before
  // the coast at 200. The straight line has dropped by about 2.5 there, yet the height stays that
  // of the land.
  EXPECT_NEAR(owner.LocalMatrix._41, 150 + 100 * (25 / distance), 1e-3);
  EXPECT_FLOAT_EQ(owner.LocalMatrix._42, 10.2f);
  EXPECT_NEAR(owner.LocalMatrix._31, 1, 1e-5);
  // These four frames follow the first, so the drive ends at 2.5 s. After three of them 2.0 s have
  // passed, which would be enough for 100 units but not for 100.5.
  EXPECT_EQ(runToEnd(*e, 0.5f), 4);
  EXPECT_FLOAT_EQ(owner.LocalMatrix._42, 0.2f);  // on the water
}

// ---- Bad input ---------------------------------------------------------------------

TEST_F(TrajectoryTest, KindsAboveThirtyTwoGetNoSetUpAndEndOnTheirFirstUpdate) {
  for (int32_t k : {33, 40, 1000, -1}) {
    SCOPED_TRACE(k);
    auto* e = new enTrajectoryEffect;
    e->Initialize(nullptr, nullptr, 10, 1, kind(k), &owner, nullptr, nullptr, 0, 0, nullptr);
    EXPECT_EQ(e->pointCount, 0u);
    owner.apiAddEffect(static_cast<enEffect*>(e));
    // The list now holds the only reference, so the update that drops the effect also destroys it,
    // and e must not be used after that.
    e->Release();
    owner.apiUpdate(0.1f);
    EXPECT_TRUE(owner.effects().empty());
  }
}

TEST_F(TrajectoryTest, DegenerateInputGivesNoNaN) {
  // The cases feed the formulas zeros: no horizontal length, no length at all, no speed or no
  // time. A path of no length ends once time passes, while a line or move with a way to go at
  // speed 0 stays open. Either way the numbers must stay finite.
  struct Case {
    const char* name;
    int32_t kind;
    D3DXVECTOR3 end;
    float speed;
    float step;
    float dt;
    bool ends;  // within 100 frames
  } cases[] = {
      {.name = "parabola straight up",
       .kind = kTrajectoryParabola,
       .end = {0, 80, 0},
       .speed = 10,
       .step = 5,
       .dt = 0.1f,
       .ends = true},
      {.name = "level arc straight up",
       .kind = kTrajectoryLevelArc,
       .end = {0, 80, 0},
       .speed = 10,
       .step = 5,
       .dt = 0.1f,
       .ends = true},
      {.name = "parabola of no length",
       .kind = kTrajectoryParabola,
       .end = {0, 50, 0},
       .speed = 10,
       .step = 5,
       .dt = 0.1f,
       .ends = true},
      {.name = "line of no length",
       .kind = kTrajectoryPointedLine,
       .end = {0, 50, 0},
       .speed = 10,
       .step = 5,
       .dt = 0.1f,
       .ends = true},
      {.name = "line of no length, no time",
       .kind = kTrajectoryPointedLine,
       .end = {0, 50, 0},
       .speed = 10,
       .step = 5,
       .dt = 0,
       .ends = false},
      {.name = "line at speed 0",
       .kind = kTrajectoryPointedLine,
       .end = {30, 50, 0},
       .speed = 0,
       .step = 5,
       .dt = 0.1f,
       .ends = false},
      {.name = "zig-zag of no length",
       .kind = kTrajectoryZigZag,
       .end = {0, 50, 0},
       .speed = 10,
       .step = 0,
       .dt = 0.1f,
       .ends = true},
      {.name = "smooth fly of no length",
       .kind = kTrajectorySmoothFly,
       .end = {0, 50, 0},
       .speed = 10,
       .step = 0,
       .dt = 0.1f,
       .ends = true},
      {.name = "move of no length at speed 0",
       .kind = 2,
       .end = {0, 50, 0},
       .speed = 0,
       .step = 0,
       .dt = 0.1f,
       .ends = true},
      {.name = "move at speed 0",
       .kind = 2,
       .end = {10, 50, 0},
       .speed = 0,
       .step = 0,
       .dt = 0.1f,
       .ends = false},
      {.name = "upright turn already upright",
       .kind = 24,
       .end = {},
       .speed = 1,
       .step = 0,
       .dt = 0,
       .ends = false},
      {.name = "recoil at speed 0",
       .kind = kTrajectoryBoneRecoil,
       .end = {},
       .speed = 0,
       .step = 4,
       .dt = 0.1f,
       .ends = true},
      {.name = "rotation at speed 0",
       .kind = 17,
       .end = {},
       .speed = 0,
       .step = 0,
       .dt = 0.1f,
       .ends = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Kind 17 gets an owner turned one radian away from the identity, so that there is a rotation
    // left to make; at speed 0 it must neither finish nor spoil the axes.
    if (c.kind == 17) D3DXMatrixRotationY(&identity, 1);
    owner.setLocalTransform(&identity);
    owner.setLocalPosition(0, 50, 0);
    Effect e = newTrajectory();
    e->Initialize(nullptr, &c.end, c.speed, c.step, kind(c.kind), &owner, nullptr, nullptr, 0, 0,
                  nullptr);
    const int frames = runToEnd(*e, c.dt, 100);
    EXPECT_EQ(frames > 0, c.ends);
    EXPECT_TRUE(finite(positionOf(owner)));
    EXPECT_TRUE(std::isfinite(e->lerpValue));
    EXPECT_TRUE(
        finite(D3DXVECTOR3(owner.LocalMatrix._31, owner.LocalMatrix._32, owner.LocalMatrix._33)));
  }
}

TEST_F(TrajectoryTest, AnEffectWithoutAnOwnerEndsOnItsFirstUpdate) {
  Effect e = newTrajectory();
  e->Initialize(nullptr, nullptr, 10, 1, kind(kTrajectoryPointedLine), nullptr, nullptr, nullptr, 0,
                0, nullptr);
  EXPECT_EQ(e->apiUpdate(0.1f), kDeadResult);
}

TEST_F(TrajectoryTest, TheTurnBetweenTwoMatrices) {
  D3DXMATRIX from, to;
  D3DXMatrixIdentity(&from);
  D3DXMatrixRotationY(&to, 1.0f);
  to._41 = 7;  // positions are dropped
  auto* e = new enTrajectoryEffect;
  e->Initialize(&from, &to, 0.5f);
  e->setTransformOwner(&owner);
  owner.apiAddEffect(static_cast<enEffect*>(e));
  e->Release();
  // The release leaves the list's reference, so e can still be read here. lerpSpeed is the speed
  // divided by the angle: 0.5 / 1 radian is half the turn per second, two seconds in all.
  EXPECT_NEAR(e->lerpSpeed, 0.5f, 1e-5);
  for (int i = 0; i < 19; ++i) owner.apiUpdate(0.1f);
  EXPECT_FALSE(owner.effects().empty());
  // 19 updates make 1.9 s, or 0.95 of the turn. This one is 0.11 and not 0.1, so that rounding in
  // the sum cannot leave the turn just short of 1.
  owner.apiUpdate(0.11f);
  EXPECT_TRUE(owner.effects().empty());
  EXPECT_NEAR(owner.LocalMatrix._31, std::sin(1.0f), 1e-4);
  // Identical forward axes: the turn ends on the first frame.
  Effect same = newTrajectory();
  same->Initialize(&from, &from, 0.5f);
  same->setTransformOwner(&owner);
  EXPECT_EQ(same->apiUpdatePosition(0.0001f), 1);
}

// ---- Determinism and creation ---------------------------------------------------------

std::vector<float> flightRecord(uint32_t seed) {
  seedSceneRand(seed);
  std::vector<float> out;
  enTransform node;
  node.OrientationMode = 4;
  const D3DXVECTOR3 end(150, 60, -30);
  // One node flies all four kinds in turn, drawing on the same seeded source, so the order of the
  // kinds is part of the result. Each gets 300 frames, five seconds, and adds the 16 numbers of
  // its final matrix: 64 floats in all.
  for (enTrajectoryDescription d : {kind(kTrajectoryZigZag, 2, 0), kind(29), kind(30), kind(31)}) {
    node.setLocalPosition(0, 50, 0);
    Effect e = newTrajectory();
    e->Initialize(nullptr, &end, 20, 0, d, &node, nullptr, nullptr, 0, 0, nullptr);
    for (int frame = 0; frame < 300; ++frame) e->apiUpdatePosition(1 / 60.0f);
    for (int k = 0; k < 16; ++k) out.push_back(node.LocalMatrix.m[k / 4][k % 4]);
  }
  return out;
}

TEST_F(TrajectoryTest, TheSeededSourceGivesIdenticalFlights) {
  const std::vector<float> first = flightRecord(42);
  // The comparison is exact, with no tolerance, because the same seed must repeat the same
  // arithmetic. The other seed shows that the flights really draw on the source.
  EXPECT_EQ(first, flightRecord(42));
  EXPECT_NE(first, flightRecord(43));
}

TEST_F(TrajectoryTest, TheFactoryBuildsClassFiveFromTheOwnersCommand) {
  effectstest::EffectsHooks effectsHooks;
  enTableEffectsFactory& factory = *createEffectsFactory();
  enDummyEffect target;
  placeTarget(target, D3DXVECTOR3(80, 50, 0), 2);
  owner.setLocalPosition(0, 50, 0);
  owner.CurrentCommand.Target = &target;
  enEffectParameters block;
  block.speed = 40;
  block.step = 10;
  // Type 234 carries a curve on its speed.
  for (int32_t type : {234, 412}) {
    SCOPED_TRACE(type);
    enEffect* made = factory.CreateEffect(EN_EFFECT_TYPE{type}, &owner, &block);
    ASSERT_NE(made, nullptr);
    auto* e = dynamic_cast<enTrajectoryEffect*>(made);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(static_cast<int32_t>(e->getType()), type);
    EXPECT_EQ(e->getTransformOwner(), &owner);
    EXPECT_EQ(e->CurrentCommand.Type, 0);
    enEffectsCreationParameters d;
    factory.getEffectDescription(EN_EFFECT_TYPE{type}, &d);
    EXPECT_EQ(e->description.trajectoryKind, d.trajectory.trajectoryKind);
    EXPECT_EQ(e->Interpolators.size(), d.interpolators.size());
    made->Release();
  }
  // Without a block or an owner nothing is read that is not there.
  enEffect* bare = factory.CreateEffect(EN_EFFECT_TYPE{234}, nullptr, nullptr);
  ASSERT_NE(bare, nullptr);
  // With no owner to move, the effect can still be created, and it reports itself dead on its
  // first update.
  EXPECT_EQ(bare->apiUpdate(0.1f), kDeadResult);
  bare->Release();
  // The target is local to this test while the owner belongs to the fixture and lives longer, so
  // the pointer is cleared before the target goes.
  owner.CurrentCommand.Target = nullptr;
  deleteEffectsFactory();
}

}  // namespace
