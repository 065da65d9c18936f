// The trajectory effect: set-up by kind, the end point and the cut at the
// target, the path intervals, and the per-frame update.
#include "effects/trajectory/trajectory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "scene/base/random.h"
#include "scene/base/variation.h"
#include "scene/base/vectors.h"
#include "scene/node/boundingbox.h"
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {

// Moves or turns an owner transform from a start to an end pose over time. Initialize stores the
// start pose and parameters, and setUpKind branches on trajectoryKind: path kinds build a point
// list, which is cut at the target and then measured into intervals, while the others mostly
// prepare end values and one lerpSpeed. Each apiUpdate advances the motion through updatePath or
// updateMove, writes the pose into the owner and dies once that reports 1. lerpValue is shared by
// both routes, but it counts progress within the current interval on a path and over the whole
// motion elsewhere.
constexpr float kInfinite = std::numeric_limits<float>::infinity();
// A path end at or below the water level plus this lies on the water.
constexpr float kWaterMargin = 0.2f;
// A cut may only shorten the path within this distance of its end.
constexpr float kCutReach = 100.0f;
// Turns whose forward axes agree this closely are already done.
constexpr float kTurnDoneCosine = 0.999f;
constexpr float kTurnDoneRate = 1000000.0f;
// Progress at which an interval counts as passed.
constexpr float kIntervalDone = 0.999f;
// The smooth fly path cruises this high above the land and keeps its height
// while within kCruiseSlack of it.
constexpr float kCruiseHeight = 100.0f;
constexpr float kCruiseSlack = 20.0f;
// The arc of the parabolas: rise speed scale and half rise.
constexpr float kArcScale = 20.0f;
// The smooth fly path ends this far beside its end point.
constexpr float kFlySideOffset = 20.0f;
// Rocking: the angle limit, the rest-speed reference and the speed scale.
constexpr float kRockLimit = 0.05f;
// Lies above kRockLimit so that the speed factor in the rocking step does not reach zero at the
// limit: at an angle of 0.05 it is still 0.005, and the motion can turn back.
constexpr float kRockReference = 0.055f;
constexpr float kRockScale = 40.0f;
// The tumble of kind 29 loses this part of its rates per second.
constexpr float kTumbleDecay = 0.3f;
constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;

// The matrix's orientation alone: position row (0, 0, 0, 1).
D3DXMATRIX orientationOf(const D3DXMATRIX& m) {
  // Just the bottom row is replaced. _14, _24 and _34 keep the values of m, so a caller that needs
  // them zero has to clear them itself.
  D3DXMATRIX out = m;
  out._41 = out._42 = out._43 = 0;
  out._44 = 1;
  return out;
}

float length(const D3DXVECTOR3& v) {
  return D3DXVec3Length(&v);
}

// Progress per second to pass distance at speed: a distance of 0 is passed
// at once, a speed of 0 never moves.
float rateFor(float distance, float speed) {
  // The negated test also sends a NaN distance this way. A distance of 10 at speed 5 gives 1 / (10
  // / 5) = 0.5 per second.
  if (!(distance > 0)) return kInfinite;
  return 1.0f / (distance / speed);
}

// t advanced by dt at rate, held at most m. A frame of no time stands still
// also at an infinite rate.
float advanced(float t, float dt, float rate, float m) {
  // Zero times infinity is NaN, which would fail the limit test below and stay in t for good, so a
  // zero in either factor skips the step.
  if (dt != 0 && rate != 0) t += dt * rate;
  // Returning m itself lets callers test for the end with an exact comparison, such as lerpValue
  // == 1.
  return t >= m ? m : t;
}

enTransform* worldPositionOf(enTransform* node, D3DXVECTOR3* out) {
  *out = D3DXVECTOR3();
  if (node) node->getWorldPosition(out);
  return node;
}

bool isBone(enTransform* node) {
  return dynamic_cast<enBoneTransform*>(node) != nullptr;
}

// The four points of the Catmull-Rom segment of interval i on a path of
// count points: the first interval repeats its start, the last its end.
using CatmullRomPoints = std::array<uint32_t, 4>;
// On five points, interval 1 gives {0, 1, 2, 3} and the last interval, 3, gives {2, 3, 4, 4}. Two
// points take the first branch and name index 2, one past the last point, so callers clamp the
// index before reading.
CatmullRomPoints catmullRomPoints(uint32_t i, uint32_t count) {
  if (i == 0) return {0, 0, 1, 2};
  if (i == count - 2) return {i - 1, i, i + 1, i + 1};
  return {i - 1, i, i + 1, i + 2};
}

bool isPathKind(int32_t kind) {
  switch (kind) {
    case kTrajectoryPointedLine:
    case kTrajectoryLevelArc:
    case kTrajectoryParabola:
    case kTrajectoryFromPoints:
    case kTrajectorySmoothFly:
    case kTrajectoryZigZag:
      return true;
    default:
      return false;
  }
}

bool isStraightMove(int32_t kind) {
  switch (kind) {
    case 2:
    case 19:
    case 20:
    case 22:
    case 26:
    case 28:
    case 32:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- Target -----------------------------------------------------------------

void enTrajectoryTarget::reset(enTransform* node, enTransform* owner) {
  // Both holders are emptied first, so at most one is set afterwards. A node that is the owner or
  // stands above it is kept as a bare pointer; any other goes into the counted holder.
  mCounted.reset();
  mCarrier = nullptr;
  if (!node) return;
  for (enTransform* up = owner; up; up = up->getTransformOwner()) {
    if (up == node) {
      mCarrier = node;
      return;
    }
  }
  mCounted = node;
}

enTransform* enTrajectoryTarget::get(enTransform* owner) const {
  if (mCounted) return mCounted.get();
  if (!mCarrier) return nullptr;
  // The bare pointer is compared and not dereferenced. Once the carrier is no longer found in the
  // owner's chain, the result is null.
  for (enTransform* up = owner; up; up = up->getTransformOwner())
    if (up == mCarrier) return mCarrier;
  return nullptr;
}

// ---- Life -------------------------------------------------------------------

enTrajectoryEffect::enTrajectoryEffect() {
  description.trajectoryKind = kTrajectoryDrive;
}

enTrajectoryEffect::~enTrajectoryEffect() {
  // The speed curve writes its base value back into speed, which is gone
  // once the node part is destroyed.
  destroyInterpolators();
}

enTransform* enTrajectoryEffect::getTarget() const {
  return target.get(getTransformOwner());
}

float* enTrajectoryEffect::interpolatedMember(unsigned long member) {
  // A curve writes through this address. Kinds 8 to 10 read speed each frame, while rates already
  // worked out by rateFor do not follow a later change.
  if (member == kMemberTrajectorySpeed) return &speed;
  return enEffect::interpolatedMember(member);
}

uint32_t enTrajectoryEffect::apiUpdate(float dt) {
  // The transform's own update comes first, and its dead result ends the frame before the owner is
  // moved. A motion that arrives has already written its final pose when the death flag is set.
  const uint32_t result = enTransform::apiUpdate(dt);
  if (result == kDeadResult) return result;
  if (apiUpdatePosition(dt) != 0) {
    setDeathFlag(1);
    return kDeadResult;
  }
  return 0;
}

// ---- Set-up -----------------------------------------------------------------

void enTrajectoryEffect::Initialize(const D3DXMATRIX* from, const D3DXMATRIX* to,
                                    float angularSpeed) {
  // Position is ignored and a null matrix counts as the identity. The time comes from the angle
  // between the forward axes alone: a quarter turn at pi/2 per second takes one second. Matrices
  // that differ just by roll give an angle near 0 and so are passed almost at once.
  description.trajectoryKind = kTrajectoryTurn;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  startMatrix = orientationOf(from ? *from : identity);
  endMatrix = orientationOf(to ? *to : identity);
  lerpValue = 0;
  const D3DXVECTOR3 a = row(startMatrix, 2), b = row(endMatrix, 2);
  // Rounding can push the dot product of two unit rows slightly past 1, where acos returns NaN.
  const float c = std::clamp(D3DXVec3Dot(&a, &b), -1.0f, 1.0f);
  lerpSpeed = rateFor(std::acos(c), angularSpeed);
}

void enTrajectoryEffect::Initialize(const D3DXMATRIX* endMatrixIn, const D3DXVECTOR3* endPoint,
                                    float speedIn, float stepIn,
                                    enTrajectoryDescription descriptionIn, enTransform* owner,
                                    enTransform* targetIn, const D3DXVECTOR3* pathPoints,
                                    unsigned long pathPointCount, float verticalAccelerationIn,
                                    const D3DXVECTOR3* pathDirections) {
  // This holds on the first attachment and has to be tested before setTransformOwner. A repeated
  // Initialize, such as the one in updatePath, keeps the command and its target.
  if (!getTransformOwner() && owner) {
    CurrentCommand = owner->CurrentCommand;
    CurrentCommand.Type = EN_COMMAND_TYPE{0};
    commandTarget.reset(CurrentCommand.Target, owner);
  }
  setTransformOwner(owner);
  description = descriptionIn;
  speed = speedIn;
  step = stepIn;
  verticalAcceleration = verticalAccelerationIn;

  D3DXMatrixIdentity(&startMatrix);
  worldPositionOf(owner, &startPosition);
  if (owner) owner->getWorldTransform(&startMatrix);
  // The two tumbling modes replace the world start pose with the local one and draw random turning
  // rates, which tumble later multiplies by the frame time. Mode 3 uses narrower ranges and a yaw
  // range of 0 to 0.
  const int32_t mode = description.orientationMode;
  if (mode == 2 || mode == 3) {
    if (owner) {
      owner->getLocalPosition(&startPosition);
      owner->getLocalTransform(&startMatrix);
    }
    if (mode == 2) {
      angularVelocity.x = interval_rand(-1, 1);
      angularVelocity.y = interval_rand(-1, 1);
      angularVelocity.z = interval_rand(-1, 1);
    } else {
      angularVelocity.x = interval_rand(-0.25f, 0.25f);
      angularVelocity.y = interval_rand(0, 0);
      angularVelocity.z = interval_rand(-0.5f, 0.5f);
    }
  }
  setUpKind(endMatrixIn, endPoint, targetIn, pathPoints, pathPointCount, pathDirections);
}

void enTrajectoryEffect::setUpKind(const D3DXMATRIX* endMatrixIn, const D3DXVECTOR3* endPoint,
                                   enTransform* targetIn, const D3DXVECTOR3* pathPoints,
                                   unsigned long pathPointCount,
                                   const D3DXVECTOR3* pathDirections) {
  enTransform* owner = getTransformOwner();
  const int32_t kind = description.trajectoryKind;
  D3DXVECTOR3 ownerPosition;
  worldPositionOf(owner, &ownerPosition);

  if (isPathKind(kind)) {
    PreInitializeTargetAbleTrajectory(endMatrixIn, endPoint, targetIn);
    switch (kind) {
      case kTrajectoryPointedLine:
        InitializePointedLine();
        break;
      case kTrajectoryLevelArc:
      case kTrajectoryParabola:
        InitializeGravityParabola();
        break;
      case kTrajectoryFromPoints:
        InitializeFromPoints(pathPoints, pathPointCount, pathDirections);
        break;
      case kTrajectorySmoothFly:
        InitializeSmoothFlyPath();
        break;
      default:
        Initialize4PointsCurve();
        break;
    }
    // The order matters: the cut moves a point and lowers pointCount, and the lengths, rates and
    // tangents must be measured on what remains.
    CutTrajectory();
    CalculateIntervalsData();
    return;
  }
  if (kind == kTrajectoryDrive) {
    PreInitializeTargetAbleTrajectory(endMatrixIn, endPoint, targetIn);
    // With no points, CutTrajectory works on the segment from start to end instead of a path left
    // from an earlier set-up. It runs before InitializeObjectMove, which takes the rate from the
    // final end point.
    pointCount = 0;
    CutTrajectory();
    InitializeObjectMove();
    return;
  }
  if (isStraightMove(kind)) {
    // No cut is made here because kinds 26, 28 and 32 first have to place their end on the land;
    // InitializeObjectMove cuts them afterwards.
    pointCount = 0;
    PreInitializeTargetAbleTrajectory(endMatrixIn, endPoint, targetIn);
    InitializeObjectMove();
    return;
  }
  switch (kind) {
    case 8:
    case 9:
    case 10:
      // These spins need no end pose or rate: updateMove returns 0 for them each frame, so the
      // motion does not finish by itself.
      if (owner) owner->getMemberLocalTransform(&currentMatrix);
      break;
    case 11:
    case 12:
    case 13:
      PreInitializeTargetAbleTrajectory(endMatrixIn, endPoint, targetIn);
      InitializeObjectRotation();
      break;
    case 14:
    case 15:
    case 16:
    case 17:
      PreInitializeTargetAbleTrajectory(endMatrixIn, endPoint, kind == 17 ? nullptr : targetIn);
      // The world start matrix is replaced by the member's local one because the bone turns are
      // blended in that space. This must precede InitializeBoneRotation, which measures the angle
      // from startMatrix.
      if (owner) owner->getMemberLocalTransform(&startMatrix);
      InitializeBoneRotation();
      break;
    case kTrajectoryBoneRecoil:
      PreInitializeTargetAbleTrajectory(endMatrixIn, endPoint, nullptr);
      if (owner) owner->getMemberLocalTransform(&startMatrix);
      InitializeBoneMove();
      break;
    case 23:
      PreInitializeNonTargetAbleTrajectory(endMatrixIn, endPoint);
      lerpValue = 0;
      // The end point supplies just the duration, while the pose reached is endMatrix. A distance
      // of 30 at speed 10 makes the blend last three seconds.
      lerpSpeed = rateFor(length(endPosition - ownerPosition), speed);
      break;
    case 24: {
      PreInitializeNonTargetAbleTrajectory(endMatrixIn, nullptr);
      D3DXMATRIX world;
      D3DXMatrixIdentity(&world);
      if (owner) owner->getWorldTransform(&world);
      const D3DXVECTOR3 a = row(world, 1), f = row(world, 2), up(0, 1, 0);
      const D3DXVECTOR3 side(f.z, 0, -f.x);
      InitializeMatrix(&endMatrix, &side, &up, &f);
      // The cross product of the owner's up axis with world up has the sine of the tilt as its
      // length, so a tilt of 30 degrees gives 0.5 and about 0.52 radians. The limit of 1 keeps
      // rounding from making asin return NaN.
      const float angle = std::asin(std::min(length(cross(a, up)), 1.0f));
      lerpValue = 0;
      lerpSpeed = rateFor(angle, speed);
      break;
    }
    case 27: {
      PreInitializeNonTargetAbleTrajectory(nullptr, nullptr);
      // Without a carrier above the owner the move has nowhere to go.
      enTransform* carrier = owner ? owner->getTransformOwner() : nullptr;
      // These defaults make the distance 0 when there is no carrier. The rate is then infinite and
      // the motion ends in its first frame of nonzero time.
      endPosition = ownerPosition;
      endMatrix = startMatrix;
      if (carrier) {
        carrier->getWorldPosition(&endPosition);
        carrier->getWorldTransform(&endMatrix);
      }
      lerpValue = 0;
      lerpSpeed = rateFor(length(endPosition - ownerPosition), speed);
      break;
    }
    case 29: {
      if (owner) {
        owner->getLocalPosition(&startPosition);
        owner->getLocalTransform(&startMatrix);
      }
      // The parity of one draw picks between two sets of ranges. Even pitches one way, from -0.4
      // to 0, with little roll; odd pitches either way with a wider roll.
      if (sceneRand() % 2 == 0) {
        angularVelocity.x = interval_rand(-0.4f, 0);
        angularVelocity.y = interval_rand(0, 0);
        angularVelocity.z = interval_rand(-0.1f, 0.1f);
      } else {
        angularVelocity.x = interval_rand(-0.25f, 0.25f);
        angularVelocity.y = interval_rand(0, 0);
        angularVelocity.z = interval_rand(-0.5f, 0.5f);
      }
      break;
    }
    case 30:
    case 31: {
      // Kind 30 can start rocking in either direction, while kind 31 starts with positive rates of
      // at least 0.015.
      const float low = kind == 30 ? -0.03f : 0.015f;
      angularVelocity.x = interval_rand(low, 0.03f);
      angularVelocity.y = interval_rand(0, 0);
      angularVelocity.z = interval_rand(low, 0.03f);
      rockLimitMin = D3DXVECTOR3(-kRockLimit, -kRockLimit, -kRockLimit);
      rockLimitMax = D3DXVECTOR3(kRockLimit, kRockLimit, kRockLimit);
      // For the rocking kinds currentPosition holds the accumulated angles about x and z, not a
      // place, so it has to start from rest here.
      currentPosition = D3DXVECTOR3();
      if (owner) owner->getMemberLocalTransform(&currentMatrix);
      break;
    }
    default:
      // Kinds 1 and 3 are set up elsewhere; kinds above 32 get nothing.
      break;
  }
}

void enTrajectoryEffect::PreInitializeTargetAbleTrajectory(const D3DXMATRIX* endMatrixIn,
                                                           const D3DXVECTOR3* endPoint,
                                                           enTransform* targetIn) {
  // Passing null also drops an earlier target. In that case a null endPoint or endMatrixIn leaves
  // the matching member as it was.
  target.reset(targetIn, getTransformOwner());
  if (!targetIn) {
    if (endPoint) endPosition = *endPoint;
    if (endMatrixIn) endMatrix = *endMatrixIn;
    return;
  }
  targetIn->getLocalTransform(&endMatrix);
  const int32_t mode = description.targetPointMode;
  if (mode != 1 && mode != 2) {
    targetIn->getWorldTargettingPosition(&endPosition);
    return;
  }
  // Modes 1 and 2 pick a random point in the target's box, whose corners are added to the world
  // position without rotation. For a box from -2 to 2 in x, a draw of 0.75 shifts the point by -2
  // + 0.75 * 4 = 1.
  targetIn->getWorldPosition(&endPosition);
  D3DXVECTOR3 low, high;
  if (const enBoundingBox* box = targetIn->BoundingBox) {
    low = box->Minimum;
    high = box->Maximum;
  }
  endPosition.x += low.x + sceneRandUnit() * (high.x - low.x);
  endPosition.z += low.z + sceneRandUnit() * (high.z - low.z);
  // The height is settled last because mode 2 looks up the land under the x and z that were just
  // shifted.
  if (mode == 1)
    endPosition.y += low.y + sceneRandUnit() * (high.y - low.y);
  else
    endPosition.y = sceneHooks()->landLevel(endPosition.x, endPosition.z);
}

void enTrajectoryEffect::PreInitializeNonTargetAbleTrajectory(const D3DXMATRIX* endMatrixIn,
                                                              const D3DXVECTOR3* endPoint) {
  PreInitializeTargetAbleTrajectory(endMatrixIn, endPoint, nullptr);
}

void enTrajectoryEffect::InitializeFromPoints(const D3DXVECTOR3* pathPoints, unsigned long count,
                                              const D3DXVECTOR3* pathDirections) {
  // Without given points the path is the start alone: it has no length.
  if (!pathPoints) count = 0;
  pointCount = static_cast<uint32_t>(count) + 1;
  points.assign(pointCount + 1, enTrajectoryPoint{});
  points[0].position = startPosition;
  for (unsigned long i = 1; i <= count; ++i) points[i].position = pathPoints[i - 1];
  // Short paths are padded to three points by repeating the last one. A single given point P
  // yields start, P, P, and CalculateIntervalsData then leaves the closing interval of no length
  // out of intervalLimit.
  const bool raised = pointCount < 3;
  if (raised) {
    pointCount = 3;
    points.resize(4);
    if (count == 0) points[1].position = startPosition;
    points[2].position = points[1].position;
  }
  pointDirections.clear();
  if (!pathDirections || count == 0) return;
  pointDirections.assign(pointCount + 1, D3DXVECTOR3());
  D3DXMATRIX world;
  D3DXMatrixIdentity(&world);
  if (enTransform* owner = getTransformOwner()) owner->getWorldTransform(&world);
  // The owner's present heading takes index 0, so directions are shifted by one just like the
  // points, and the turn begins from where the owner already faces.
  pointDirections[0] = row(world, 2);
  for (unsigned long i = 1; i <= count; ++i) pointDirections[i] = pathDirections[i - 1];
  if (raised) pointDirections[2] = pointDirections[1];
}

void enTrajectoryEffect::CalculateIntervalsData() {
  intervals.clear();
  if (pointCount < 2) {
    // Nothing to pass: the motion is at its end.
    intervalLimit = 0;
    currentInterval = 0;
    lerpValue = 0;
    return;
  }
  intervals.assign(pointCount - 1, enTrajectoryIntervalData{});
  for (uint32_t i = 0; i + 1 < pointCount; ++i) {
    intervals[i].length = length(points[i + 1].position - points[i].position);
    intervals[i].lerpSpeed = rateFor(intervals[i].length, speed);
  }
  // The smooth fly path brings its own tangents. Elsewhere an inner tangent is half the way
  // between the two neighbours: points at 0, 10 and 30 on an axis give (20 + 10) * 0.5 = 15 for
  // the middle one.
  if (description.trajectoryKind != kTrajectorySmoothFly) {
    for (uint32_t i = 1; i + 1 < pointCount; ++i)
      points[i].tangent = ((points[i + 1].position - points[i].position) +
                           (points[i].position - points[i - 1].position)) *
                          0.5f;
    const uint32_t last = pointCount - 1;
    points[last].tangent = (points[last].position - points[last - 1].position) * 0.5f;
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    if (enTransform* owner = getTransformOwner()) owner->getWorldTransform(&world);
    // The first tangent follows the owner's forward axis, so a path drawn from tangents leaves
    // along the current heading and not straight at the next point.
    points[0].tangent = row(world, 2) * intervals[0].length * 0.5f;
  }
  // A two-point path of no length still has its one interval to pass.
  intervalLimit = intervals.back().length == 0 && pointCount > 2 ? pointCount - 2 : pointCount - 1;
  currentInterval = 0;
  lerpValue = 0;
}

void enTrajectoryEffect::setSurfaceKind(int32_t kind) {
  if (enTransform* owner = getTransformOwner()) owner->CurrentCommand.SurfaceKind = kind;
}

void enTrajectoryEffect::CutTrajectory() {
  enTransform* aim = getTarget();
  const int32_t mode = description.cutMode;
  const float water = sceneHooks()->mapWaterLevel() + kWaterMargin;
  if (!aim || mode == 0) {
    // Without a target or a cut mode nothing is shortened; what remains is to record whether the
    // end lies on water or land. With no points the end is endPosition.
    const float endHeight = pointCount > 0 ? points[pointCount - 1].position.y : endPosition.y;
    setSurfaceKind(endHeight <= water ? kSurfaceWater : kSurfaceLand);
    return;
  }
  enBoundingBox* box = aim->BoundingBox;
  // The hit of the segment from a to b: the box seen from b, the polygons
  // from a.
  auto hitOf = [&](const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* hit) {
    if (!box) return false;
    if (mode == 2) return box->getBBoxIntersectionPointWorld(hit, &b, &a) != 0;
    if (mode == 3) return box->getPolygonIntersectionPointWorld(hit, &a, &b) != 0;
    return false;
  };
  if (pointCount == 0) {
    setSurfaceKind(endPosition.y <= water ? kSurfaceWater : kSurfaceLand);
    D3DXVECTOR3 hit;
    if (hitOf(startPosition, endPosition, &hit)) {
      endPosition = hit;
      setSurfaceKind(kSurfaceOnTarget);
    }
    return;
  }
  const uint32_t n = pointCount;
  setSurfaceKind(points[n - 1].position.y <= water ? kSurfaceWater : kSurfaceLand);
  // The walk goes from the end towards the start and does not stop at a hit, so a later hit nearer
  // the start replaces an earlier one. With ten points, hits at i = 8 and i = 5 leave pointCount
  // at 9 and then 6. Stopping at 1 keeps the unsigned index from wrapping.
  for (uint32_t i = n - 1; i >= 1; --i) {
    if (length(points[i].position - points[n - 1].position) > kCutReach) break;
    D3DXVECTOR3 hit;
    if (hitOf(points[i - 1].position, points[i].position, &hit)) {
      points[i].position = hit;
      pointCount = i + 1;
      setSurfaceKind(kSurfaceOnTarget);
    }
  }
}

// ---- Frame --------------------------------------------------------------------

int enTrajectoryEffect::apiUpdatePosition(float dt) {
  // Without an owner there is nothing to move.
  if (!getTransformOwner()) return 1;
  const int32_t kind = description.trajectoryKind;
  if (isPathKind(kind)) return updatePath(dt);
  return updateMove(dt);
}

const D3DXVECTOR3& enTrajectoryEffect::storedPoint(uint32_t i) const {
  // The clamp is against the stored points and not pointCount, since a cut lowers pointCount
  // without shrinking the vector. It also covers the index 2 that catmullRomPoints names on a
  // two-point path.
  return points[std::min<size_t>(i, points.size() - 1)].position;
}

void enTrajectoryEffect::tumble(enTransform* owner, float dt) {
  D3DXMATRIX r;
  D3DXMatrixRotationYawPitchRoll(&r, angularVelocity.y * dt, angularVelocity.x * dt,
                                 angularVelocity.z * dt);
  // With row vectors the left factor acts first, so the owner spins about its own axes and its
  // position row is unchanged. Callers therefore set the position before they tumble.
  D3DXMatrixMultiply(&currentMatrix, &r, &owner->LocalMatrix);
  owner->LocalMatrix = currentMatrix;
  owner->flagLocalTransformDirty();
}

int enTrajectoryEffect::updatePath(float dt) {
  enTransform* owner = getTransformOwner();
  if (description.trajectoryKind == kTrajectoryPointedLine && description.orientationMode == 1 &&
      description.pathInterpolation == 0) {
    // A pointed line follows its command target. When the target's position differs from
    // endPosition, Initialize builds a new path from the owner's present position, which also sets
    // progress back to 0.
    if (enTransform* aim = commandTarget.get(owner)) {
      D3DXVECTOR3 p;
      aim->getWorldPosition(&p);
      if (p.x != endPosition.x || p.y != endPosition.y || p.z != endPosition.z)
        Initialize(nullptr, &p, speed, step, description, owner, aim, nullptr, 0,
                   verticalAcceleration, nullptr);
    }
  }
  if (pointCount < 2 || intervals.empty()) return 1;

  // Progress is left uncapped because the part beyond 1 is handed on to the next interval below.
  lerpValue = advanced(lerpValue, dt, intervals[currentInterval].lerpSpeed, kInfinite);
  if (lerpValue >= kIntervalDone) {
    while (currentInterval + 1 < intervalLimit) {
      // The overshoot is a share of the old interval, so it is rescaled by the ratio of lengths.
      // Leaving an interval of length 2 at 1.5 for one of length 4 gives 0.5 * (2 / 4) = 0.25.
      const float here = intervals[currentInterval].length;
      const float next = intervals[currentInterval + 1].length;
      // An interval of no length carries nothing over and is passed at once.
      if (here == 0 || std::isinf(lerpValue))
        lerpValue = next == 0 ? 1.0f : 0.0f;
      else if (next == 0)
        lerpValue = 1.0f;
      else
        lerpValue = (lerpValue - 1) * (here / next);
      ++currentInterval;
      // This setting drops the overshoot and begins the next interval at its first point, so a
      // long frame cannot skip points.
      if (description.oneIntervalPerFrame == 1) {
        lerpValue = 0;
        break;
      }
      // If the carried progress already fills the new interval the loop goes on, and one long
      // frame can pass several intervals.
      if (lerpValue < kIntervalDone) break;
    }
    // Arrival is written as exactly 1 on the last interval, because the return value compares for
    // equality. Jumping to pointCount - 2 also covers a closing interval that intervalLimit left
    // out.
    if (currentInterval + 1 == intervalLimit && lerpValue > kIntervalDone) {
      lerpValue = 1;
      currentInterval = pointCount - 2;
    }
  }

  const uint32_t i = currentInterval;
  const float t = lerpValue;
  // Case 0 needs just the positions, whereas the default case also depends on the tangents
  // prepared at set-up.
  switch (description.pathInterpolation) {
    case 0: {
      const CatmullRomPoints k = catmullRomPoints(i, pointCount);
      D3DXVec3CatmullRom(&currentPosition, &storedPoint(k[0]), &storedPoint(k[1]),
                         &storedPoint(k[2]), &storedPoint(k[3]), t);
      break;
    }
    case 1:
      currentPosition = storedPoint(i) + (storedPoint(i + 1) - storedPoint(i)) * t;
      break;
    default:
      D3DXVec3Hermite(&currentPosition, &points[i].position, &points[i].tangent,
                      &points[i + 1].position, &points[i + 1].tangent, t);
      break;
  }

  // The old position and forward axis must be read before the owner is moved; the climb and the
  // heading below are derived from them.
  D3DXVECTOR3 previous;
  owner->getWorldPosition(&previous);
  D3DXMATRIX world;
  owner->getWorldTransform(&world);
  const D3DXVECTOR3 forward = row(world, 2);

  enSceneHooks* hooks = sceneHooks();
  // This is the owner's own OrientationMode, not the one in description. Such an owner is held to
  // the land whatever height the curve gave.
  if (owner->OrientationMode == 1 || owner->OrientationMode == 2)
    currentPosition.y = hooks->landLevel(currentPosition.x, currentPosition.z);

  if (description.trajectoryKind == kTrajectorySmoothFly) {
    const float dx = currentPosition.x - previous.x, dz = currentPosition.z - previous.z;
    const float flown = std::sqrt(dx * dx + dz * dz);
    // The curve decides x and z alone. Height is the old height plus the climb of the nose over
    // the ground distance flown.
    currentPosition.y = previous.y + forward.y * flown;
    const float land = hooks->landLevel(currentPosition.x, currentPosition.z);
    const float cruise = land + kCruiseHeight;
    const float diff = cruise - currentPosition.y;
    if (std::fabs(diff) > kCruiseSlack) {
      // The product is positive when this frame crossed the cruising height. With cruise at 100,
      // going from 130 to 75 gives 30 * 25 > 0, and the height is set to 100.
      if ((previous.y - cruise) * diff > 0) {
        currentPosition.y = cruise;
      } else {
        // The correction grows close to the ground: at h = 25, k is 25 / 50 + 0.05 = 0.55, and 10
        // units flown give a lim of 2.75. Climbing uses lim once and sinking uses it twice.
        const float h = currentPosition.y - land;
        const float k = h < 50 ? (50 - h) / 50 + 0.05f : 0.05f;
        const float lim = k * flown * 0.5f;
        if (std::fabs(diff) < lim)
          currentPosition.y = cruise;
        else if (cruise < currentPosition.y)
          currentPosition.y -= 2 * lim;
        else
          currentPosition.y += lim;
      }
    }
  }

  owner->setLocalPosition(&currentPosition);
  owner->relocateInWorldTreeIfNeeded();

  switch (description.orientationMode) {
    case 0:
      if (!isBone(owner)) {
        // The point to face lies one more frame's step ahead: moving from x = 4 to x = 5 aims at
        // 6, so the owner looks along its travel.
        const D3DXVECTOR3 ahead = currentPosition + (currentPosition - previous);
        owner->setLocalOrientationLandRelative(&ahead, nullptr);
      }
      break;
    case 5:
      if (!isBone(owner))
        owner->setLocalOrientationLandRelative(&storedPoint(pointCount - 1), nullptr);
      break;
    case 2:
    case 3:
      tumble(owner, dt);
      break;
    case 6: {
      // Without given directions the owner keeps its orientation.
      if (pointDirections.empty()) break;
      auto direction = [&](uint32_t k) -> const D3DXVECTOR3& {
        return pointDirections[std::min<size_t>(k, pointDirections.size() - 1)];
      };
      const CatmullRomPoints k = catmullRomPoints(i, pointCount);
      D3DXVECTOR3 f6;
      D3DXVec3CatmullRom(&f6, &direction(k[0]), &direction(k[1]), &direction(k[2]),
                         &direction(k[3]), t);
      // A blend of unit vectors is generally not of unit length, so it is normalised before the
      // side and up axes are built from it. The rows are written straight into LocalMatrix, which
      // is why the dirty flag has to follow.
      f6 = normalised(f6);
      const D3DXVECTOR3 r6 = normalised(cross(D3DXVECTOR3(0, 1, 0), f6));
      const D3DXVECTOR3 u6 = cross(f6, r6);
      setRow(owner->LocalMatrix, 0, cross(u6, f6));
      setRow(owner->LocalMatrix, 1, u6);
      setRow(owner->LocalMatrix, 2, f6);
      owner->flagLocalTransformDirty();
      break;
    }
    default:
      break;
  }
  return lerpValue == 1 && currentInterval == pointCount - 2 ? 1 : 0;
}

int enTrajectoryEffect::updateMove(float dt) {
  enTransform* owner = getTransformOwner();
  enSceneHooks* hooks = sceneHooks();
  const int32_t kind = description.trajectoryKind;
  D3DXMATRIX member;
  owner->getMemberLocalTransform(&member);

  if (kind == kTrajectoryDrive) {
    lerpValue = advanced(lerpValue, dt, lerpSpeed, 1);
    currentPosition = startPosition + (endPosition - startPosition) * lerpValue;
    currentPosition.y = hooks->landLevel(currentPosition.x, currentPosition.z);
    owner->setLocalPosition(&currentPosition);
    owner->relocateInWorldTreeIfNeeded();
    // The aim lies as far beyond the end as the start lies before it. For a drive from 0 to 10 it
    // is 20, so there is still a direction to face on arrival.
    const D3DXVECTOR3 toward = endPosition + (endPosition - startPosition);
    D3DXVECTOR3 side, up(0, 1, 0), forward;
    hooks->landBasis(&side, &up, &forward, currentPosition.x, currentPosition.z, toward.x, toward.z,
                     owner->OrientationMode);
    owner->setLocalOrientation(forward.x, forward.y, forward.z, up.x, up.y, up.z);
    return lerpValue == 1 ? 1 : 0;
  }
  if (kind == kTrajectoryTurn || (kind >= 11 && kind <= 17) || kind == 24) {
    lerpValue = advanced(lerpValue, dt, lerpSpeed, 1);
    MatrixToMatrixSlerp(&currentMatrix, &startMatrix, &endMatrix, lerpValue);
    const D3DXVECTOR3 f = row(currentMatrix, 2), u = row(currentMatrix, 1);
    owner->setLocalOrientation(f.x, f.y, f.z, u.x, u.y, u.z);
    // After the turn such a mesh is laid onto the land again, facing along the forward axis it has
    // just been given.
    if (owner->getClassID() == ENCLASS_MESHINSTANCE && owner->OrientationMode == 1) {
      D3DXVECTOR3 p;
      D3DXMATRIX world;
      owner->getWorldPosition(&p);
      owner->getWorldTransform(&world);
      const D3DXVECTOR3 ahead = p + row(world, 2);
      owner->setLocalOrientationLandRelative(&ahead, nullptr);
    }
    return lerpValue == 1 ? 1 : 0;
  }
  if (isStraightMove(kind)) {
    D3DXVECTOR3 previous;
    owner->getWorldPosition(&previous);
    // Velocity is updated before the offset, so the new velocity already counts in this frame:
    // from rest, -10 over 0.1 seconds gives -1 and an offset of -0.1. The offset is added to the
    // straight line and has no say in when the move ends.
    verticalVelocity += verticalAcceleration * dt;
    verticalOffset += verticalVelocity * dt;
    lerpValue = advanced(lerpValue, dt, lerpSpeed, 1);
    currentPosition = startPosition + (endPosition - startPosition) * lerpValue +
                      D3DXVECTOR3(0, verticalOffset, 0);
    owner->setLocalPosition(&currentPosition);
    owner->relocateInWorldTreeIfNeeded();
    const int32_t mode = description.orientationMode;
    if (mode == 2 || mode == 3) {
      tumble(owner, dt);
    } else if (mode == 4) {
      const D3DXVECTOR3 ahead = currentPosition + (currentPosition - previous);
      owner->setLocalOrientationLandRelative(&ahead, nullptr);
    }
    return lerpValue == 1 ? 1 : 0;
  }
  switch (kind) {
    case 3:
    case kTrajectoryBoneRecoil: {
      // Progress runs to 2 for a way out and back. The blend s is 0.5 at 0.5, 1 at 1, 0.5 at 1.5
      // and 0 at 2, so the motion finishes on startMatrix.
      lerpValue = advanced(lerpValue, dt, lerpSpeed, 2);
      const float s = std::clamp(1 - std::fabs(lerpValue - 1), 0.0f, 1.0f);
      MatrixToMatrixSlerp(&currentMatrix, &startMatrix, &endMatrix, s);
      owner->setLocalTransform(&currentMatrix);
      return lerpValue == 2 ? 1 : 0;
    }
    case 8:
    case 9:
    case 10: {
      D3DXMATRIX r;
      const float angle = speed * dt;
      if (kind == 8)
        D3DXMatrixRotationX(&r, angle);
      else if (kind == 9)
        D3DXMatrixRotationY(&r, angle);
      else
        D3DXMatrixRotationZ(&r, angle);
      // The member matrix was read afresh this frame, so multiplying this frame's small angle onto
      // it makes the spin add up.
      D3DXMatrixMultiply(&currentMatrix, &r, &member);
      owner->setLocalTransform(&currentMatrix);
      return 0;
    }
    case 23:
    case 27:
      lerpValue = advanced(lerpValue, dt, lerpSpeed, 1);
      MatrixToMatrixSlerp(&currentMatrix, &startMatrix, &endMatrix, lerpValue);
      owner->setLocalTransform(&currentMatrix);
      return lerpValue == 1 ? 1 : 0;
    case 29: {
      D3DXMATRIX r;
      D3DXMatrixRotationYawPitchRoll(&r, angularVelocity.y * dt, angularVelocity.x * dt,
                                     angularVelocity.z * dt);
      D3DXMatrixMultiply(&currentMatrix, &r, &member);
      owner->LocalMatrix = currentMatrix;
      owner->flagLocalTransformDirty();
      // The loss is scaled by the frame time: a rate of 0.4 after 0.1 seconds becomes 0.4 - 0.4 *
      // 0.3 * 0.1 = 0.388.
      angularVelocity -= angularVelocity * kTumbleDecay * dt;
      return 0;
    }
    case 30:
    case 31: {
      // An angle past its limit is put back on it and the rate reversed before the step is taken.
      // At a rate of 0.03 the speed is 0.055 * 0.03 * 40 = 0.066 per second in the middle and
      // 0.006 at the limit. The change alone is returned, since the member matrix already holds
      // the earlier angle.
      auto rock = [&](float& angle, float& rate, float low, float high) {
        if (angle > high || angle < low) {
          angle = angle > high ? high : low;
          rate = -rate;
        }
        const float delta = std::fabs(kRockReference - std::fabs(angle)) * rate * kRockScale * dt;
        angle += delta;
        return delta;
      };
      const float dz = rock(currentPosition.z, angularVelocity.z, rockLimitMin.z, rockLimitMax.z);
      const float dx = rock(currentPosition.x, angularVelocity.x, rockLimitMin.x, rockLimitMax.x);
      D3DXMATRIX rx, rz, both;
      D3DXMatrixRotationX(&rx, dx);
      D3DXMatrixRotationZ(&rz, dz);
      D3DXMatrixMultiply(&both, &rx, &rz);
      D3DXMatrixMultiply(&currentMatrix, &both, &member);
      owner->setLocalTransform(&currentMatrix);
      return 0;
    }
    default:
      // Kinds above 32 have no motion.
      return 1;
  }
}

// ---- Shapes -------------------------------------------------------------------

namespace {
// Equal-step paths never get more points than this; a finer step is
// widened to fit.
constexpr uint32_t kMaxEqualStepPoints = 65536;

// The equal-step point count for a distance, raising short paths to three
// points (and then step to a third of the distance). A quotient beyond the
// 32-bit range counts as none.
uint32_t equalStepCount(float distance, float* step) {
  const float quotient = distance / *step;
  uint32_t count = 0;
  // Casting an infinite, NaN or oversized float to an integer is undefined, hence the test first.
  // A step of 0 ends up here with a count of 0 and gets three points.
  if (quotient >= 0 && quotient < 4294967296.0f) count = static_cast<uint32_t>(quotient);
  if (count >= kMaxEqualStepPoints) {
    *step = distance / static_cast<float>(kMaxEqualStepPoints - 1);
    return kMaxEqualStepPoints;
  }
  // Distance 10 with step 3 gives a count of 3 and four points. Distance 4 with step 3 would give
  // two, so it is raised to three and the caller's step becomes 4 / 3.
  uint32_t n = count + 1;
  if (n <= 2) {
    n = 3;
    *step = distance / 3;
  }
  return n;
}
}  // namespace

void enTrajectoryEffect::InitializePointedLine() {
  pointCount = equalStepCount(length(endPosition - startPosition), &step);
  // The count is at least three, so the divisor cannot be 0. Spacing comes from the count and not
  // from step, which makes the last point meet the end up to rounding.
  const D3DXVECTOR3 d = (endPosition - startPosition) * (1.0f / static_cast<float>(pointCount - 1));
  points.assign(pointCount, enTrajectoryPoint{});
  points[0].position = startPosition;
  for (uint32_t i = 1; i < pointCount; ++i) points[i].position = points[i - 1].position + d;
}

void enTrajectoryEffect::InitializeGravityParabola() {
  const int32_t kind = description.trajectoryKind;
  // The level arc keeps to the start height and bulges sideways, where the parabola bulges
  // upwards; both use the same offsets h.
  if (kind == kTrajectoryLevelArc) endPosition.y = startPosition.y;
  pointCount = equalStepCount(length(endPosition - startPosition), &step);
  const D3DXVECTOR3 span = endPosition - startPosition;
  const D3DXVECTOR3 d = span * (1.0f / static_cast<float>(pointCount - 1));
  points.assign(pointCount, enTrajectoryPoint{});
  const float flat = std::sqrt(span.x * span.x + span.z * span.z);
  const float time = flat / speed;
  // The offset rises by an amount that shrinks at each point. With five points rise starts at 10
  // and fall is 5, giving 0, 10, 15, 15, 10. More points make a higher arc: nine peak at 25.
  float rise = kArcScale * 0.5f;
  float fall = kArcScale / static_cast<float>(pointCount - 1);
  // A flight of some time gives the same arc through its own formula; with
  // no time (no distance across, or no speed) the arc keeps its shape.
  if (time > 0 && std::isfinite(time)) {
    const float a = kArcScale / time;
    rise = (time * 0.5f) * a;
    fall = a * (time / static_cast<float>(pointCount - 1));
  }
  const D3DXVECTOR3 side = normalised(D3DXVECTOR3(span.z, 0, -span.x));
  D3DXVECTOR3 c = startPosition;
  float h = 0;
  if (kind == kTrajectoryParabola || kind == kTrajectoryLevelArc) {
    for (uint32_t i = 0; i < pointCount; ++i) {
      points[i].position = kind == kTrajectoryParabola ? c + D3DXVECTOR3(0, h, 0) : c + side * h;
      c += d;
      h += rise;
      rise -= fall;
    }
  }
  // The stepped offset has not returned to 0 at the last point, so the exact end is written over
  // it.
  points[pointCount - 1].position = endPosition;
}

void enTrajectoryEffect::InitializeSmoothFlyPath() {
  endPosition.y = startPosition.y;
  const float distance = length(endPosition - startPosition);
  const D3DXVECTOR3 along = normalised(endPosition - startPosition);
  D3DXVECTOR3 side(along.z, 0, -along.x);
  pointCount = 2;
  points.assign(pointCount, enTrajectoryPoint{});
  D3DXMATRIX local;
  D3DXMatrixIdentity(&local);
  if (enTransform* owner = getTransformOwner()) owner->getMemberLocalTransform(&local);
  const D3DXVECTOR3 f = row(local, 2);
  points[0].position = startPosition;
  points[0].tangent = f * distance;
  // If side and the owner's forward axis lie on opposite sides of the line to the end, side is
  // flipped. The path then swings out on the side the owner already faces.
  if (cross(side, along).y * cross(f, along).y < 0) side = -side;
  points[1].position = endPosition + side * kFlySideOffset;
  // The arrival tangent points from the offset end back towards the end point, so the path comes
  // in crosswise.
  points[1].tangent = -side * distance;
}

void enTrajectoryEffect::Initialize4PointsCurve() {
  const float distance = length(endPosition - startPosition);
  const D3DXVECTOR3 along = normalised(endPosition - startPosition);
  const D3DXVECTOR3 side = normalised(D3DXVECTOR3(along.z, 0, -along.x));
  // A draw of 6 gives 5 + 6 % 4 = 7 points.
  pointCount = 5 + static_cast<uint32_t>(sceneRand() % 4);
  // The sideways width is an eighth of the distance in whole units, wrapped at 100: 400 gives 50,
  // while 1000 gives 125 and so 25. An infinite distance would make fmod return NaN.
  const float width =
      std::isfinite(distance) ? std::fmod(std::trunc(distance * 0.125f), 100.0f) : 0.0f;
  points.assign(pointCount, enTrajectoryPoint{});
  const float spacing = distance / static_cast<float>(pointCount - 1);
  for (uint32_t i = 0; i + 1 < pointCount; ++i) {
    // The side is drawn anew for each point, so neighbours may fall on the same side. The first
    // point is displaced from the start as well.
    const float sign = static_cast<float>(1 - 2 * (sceneRand() % 2));
    points[i].position =
        startPosition + along * (spacing * static_cast<float>(i)) + side * (sign * width);
  }
  points[pointCount - 1].position = endPosition;
}

// ---- Moves and turns ------------------------------------------------------------

void enTrajectoryEffect::InitializeObjectMove() {
  enSceneHooks* hooks = sceneHooks();
  D3DXMATRIX local;
  D3DXMatrixIdentity(&local);
  if (enTransform* owner = getTransformOwner()) owner->getMemberLocalTransform(&local);
  switch (description.trajectoryKind) {
    case kTrajectoryDrive:
    case 2:
      // Clearing the acceleration keeps kind 2 on its straight line, since updateMove would
      // otherwise add a vertical offset.
      verticalAcceleration = 0;
      break;
    case 19:
      endPosition = startPosition + row(local, 2) * step;
      break;
    case 20:
      endPosition = startPosition + row(local, 1) * step;
      break;
    case 22:
      // Here step is the height to reach itself, not a distance from the start as in kinds 19 and
      // 20.
      endPosition = D3DXVECTOR3(startPosition.x, step, startPosition.z);
      break;
    case 26:
      endPosition = startPosition;
      endPosition.y = hooks->landLevel(endPosition.x, endPosition.z);
      CutTrajectory();
      break;
    case 28:
      endPosition = startPosition;
      // For this kind verticalAcceleration carries a height above the land geometry. It is cleared
      // once used, or updateMove would apply it as an acceleration too.
      endPosition.y = hooks->landGeometryLevel(endPosition.x, endPosition.z) + verticalAcceleration;
      verticalAcceleration = 0;
      CutTrajectory();
      break;
    case 32:
      endPosition.y = hooks->landLevel(endPosition.x, endPosition.z);
      CutTrajectory();
      break;
    default:
      break;
  }
  lerpValue = 0;
  // The rate is taken last because the cases above and their cuts can still move the end point.
  lerpSpeed = rateFor(length(endPosition - startPosition), speed);
}

void enTrajectoryEffect::InitializeObjectRotation() {
  // The target's position replaces whatever point was chosen earlier, including a random one in
  // its box.
  if (enTransform* aim = getTarget()) aim->getWorldTargettingPosition(&endPosition);
  if (description.cutMode == 4) {
    const D3DXVECTOR3 v = endPosition - startPosition;
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    if (enTransform* owner = getTransformOwner()) owner->getWorldTransform(&world);
    const D3DXVECTOR3 f = row(world, 2);
    D3DXMATRIX turn;
    D3DXVECTOR3 w;
    D3DXMatrixRotationY(&turn, kQuarterTurn);
    D3DXVec3TransformCoord(&w, &v, &turn);
    // Mode 4 turns the owner broadside to the end point. Of the two quarter turns it takes the one
    // that lies on the side of the present forward axis.
    if (D3DXVec3Dot(&w, &f) < 0) {
      D3DXMatrixRotationY(&turn, -kQuarterTurn);
      D3DXVec3TransformCoord(&w, &v, &turn);
    }
    endPosition = startPosition + w;
  }
  D3DXVECTOR3 side, up(0, 1, 0), forward;
  sceneHooks()->landBasis(&side, &up, &forward, startPosition.x, startPosition.z, endPosition.x,
                          endPosition.z, 2);
  InitializeMatrix(&endMatrix, &side, &up, &forward);
  CalculateRotationLerpSpeed();
}

void enTrajectoryEffect::InitializeBoneRotation() {
  enTransform* owner = getTransformOwner();
  if (enTransform* aim = getTarget()) aim->getWorldTargettingPosition(&endPosition);
  D3DXMATRIX world, back;
  D3DXMatrixIdentity(&world);
  if (owner) owner->getWorldTransform(&world);
  // The end point is brought into the owner's own space, where the owner sits at the origin; that
  // is why startPosition is zeroed afterwards.
  D3DXMatrixInverse(&back, nullptr, &world);
  D3DXVec3TransformCoord(&endPosition, &endPosition, &back);
  startPosition = D3DXVECTOR3();
  switch (description.trajectoryKind) {
    case 15: {
      D3DXVECTOR3 side, up(0, 1, 0), forward;
      sceneHooks()->landBasis(&side, &up, &forward, 0, 0, endPosition.x, endPosition.z, 5);
      // Within about 8 degrees of straight ahead, forward and side are set to the plain axes.
      if (forward.z > 0.99f) {
        forward = D3DXVECTOR3(0, 0, 1);
        side = D3DXVECTOR3(1, 0, 0);
      }
      D3DXMATRIX basis, local;
      InitializeMatrix(&basis, &side, &up, &forward);
      D3DXMatrixIdentity(&local);
      if (owner) owner->getLocalTransform(&local);
      local = orientationOf(local);
      local._14 = local._24 = local._34 = 0;
      // The basis is expressed in the bone's own space, so it is combined with the bone's local
      // orientation to match startMatrix.
      D3DXMatrixMultiply(&endMatrix, &basis, &local);
      break;
    }
    case 14: {
      // Dropping x leaves a direction in the plane of y and z, so the bone pitches about its x
      // axis and does not swing sideways.
      const D3DXVECTOR3 z = normalised(D3DXVECTOR3(0, endPosition.y, endPosition.z));
      const D3DXVECTOR3 x(1, 0, 0);
      const D3DXVECTOR3 y = cross(z, x);
      InitializeMatrix(&endMatrix, &x, &y, &z);
      break;
    }
    case 17:
      D3DXMatrixIdentity(&endMatrix);
      break;
    // Kind 16 arrives here and keeps the endMatrix that was given or taken from the target.
    default:
      break;
  }
  CalculateRotationLerpSpeed();
}

void enTrajectoryEffect::InitializeBoneMove() {
  D3DXMATRIX back;
  D3DXMatrixTranslation(&back, 0, 0, -step);
  // The shift stands on the left, so the bone is pushed back by step along its own forward axis,
  // whatever way it is turned.
  D3DXMatrixMultiply(&endMatrix, &back, &startMatrix);
  lerpValue = 0;
  // For the recoil speed is a duration: progress has to reach 2, so a speed of 0.5 gives a rate of
  // 4 and the whole movement takes half a second.
  lerpSpeed = 2 / speed;
}

void enTrajectoryEffect::CalculateRotationLerpSpeed() {
  const D3DXVECTOR3 a = row(startMatrix, 2), b = row(endMatrix, 2);
  const float c = std::clamp(D3DXVec3Dot(&a, &b), -1.0f, 1.0f);
  // Forward axes less than about 2.6 degrees apart count as aligned. Progress then starts at 1,
  // and the next update writes the end orientation and finishes.
  if (c < kTurnDoneCosine) {
    lerpValue = 0;
    lerpSpeed = rateFor(std::acos(c), speed);
  } else {
    lerpValue = 1;
    lerpSpeed = kTurnDoneRate;
  }
}

}  // namespace Windows
