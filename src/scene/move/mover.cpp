// The path mover: legs, arcs at bends, slope speed and the owner's pose.
#include "scene/move/mover.h"

#include <algorithm>
#include <cmath>

#include "scene/base/vectors.h"
#include "scene/node/scenehooks.h"

namespace Windows {

// Moves an owner along a list of points, rounding bends with arcs that start and end this far from
// the corner. Initialize takes over the path and aims at its first point. Each apiUpdate then
// spends its time step in pieces, along straight legs, round an arc set up by beginTurn, or past a
// point, until the time or the path runs out. Between updates a non-zero RemainingArc means the
// owner is on an arc, and CornerFlag tells whether the front point is a bend.
const float turnDistance = 30.0f;

namespace {

// A straight path bends nowhere when the cosine between legs reaches this.
constexpr float kStraightCosine = 0.999f;

float moverDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = b - a;
  return D3DXVec3Length(&d);
}

}  // namespace

enMover::~enMover() {
  delete Path;
}

D3DXVECTOR3 enMover::ownerGroundPosition() const {
  D3DXVECTOR3 p(0, 0, 0);
  if (enTransform* owner = getTransformOwner()) owner->getLocalPosition(&p);
  p.y = 0;
  return p;
}

void enMover::Initialize(std::list<D3DXVECTOR3>* path, float speed) {
  // The mover owns the list; passing the one it already holds must not delete it.
  if (Path != path) delete Path;
  Path = path;
  const D3DXVECTOR3 p = ownerGroundPosition();
  Direction = Path && !Path->empty() ? normalised(Path->front() - p) : D3DXVECTOR3(0, 0, 0);
  BaseSpeed = speed;
  RemainingArc = 0;
  CornerFlag = checkIsNextTurnSmooth(&p);
  CurrentSpeed = BaseSpeed;
}

int enMover::checkIsNextTurnSmooth(const D3DXVECTOR3* p) const {
  if (!Path || Path->size() < 2) return 0;
  auto it = Path->begin();
  const D3DXVECTOR3 first = *it++;
  const D3DXVECTOR3 toFirst = first - *p, leg = *it - first;
  // A leg of no length (a repeated point, or standing on the point) bends
  // nowhere.
  if (D3DXVec3LengthSq(&toFirst) == 0 || D3DXVec3LengthSq(&leg) == 0) return 0;
  const D3DXVECTOR3 a = normalised(toFirst);
  const D3DXVECTOR3 b = normalised(leg);
  // A cosine below 0.999 means a bend of more than about 2.6 degrees.
  return D3DXVec3Dot(&a, &b) < kStraightCosine ? 1 : 0;
}

// Puts p at the arc's entry and returns the time that takes: 50 from the corner at speed 10 gives
// (50 - 30) / 10 = 2. Closer than 30 the result is negative, and the caller's subtraction gives
// time back. Needs two points in the path and a positive speed.
float enMover::beginTurn(D3DXVECTOR3* p, float speed) {
  const D3DXVECTOR3 corner = Path->front();
  const float spent = (moverDistance(*p, corner) - turnDistance) / speed;
  const D3DXVECTOR3 entry = corner - normalised(corner - *p) * turnDistance;
  *p = entry;
  Path->pop_front();
  TurnExit = corner + normalised(Path->front() - corner) * turnDistance;
  // Similar triangles give the radius: a right-angled bend has 30 x 21.2 / 21.2 = 30.
  const D3DXVECTOR3 middle = (entry + TurnExit) * 0.5f;
  // The circle touching both legs at the entry and the exit.
  TurnRadius =
      moverDistance(corner, entry) * moverDistance(entry, middle) / moverDistance(corner, middle);
  const D3DXVECTOR3 in = normalised(corner - entry);
  const D3DXVECTOR3 out = normalised(TurnExit - corner);
  // Rounding can push the dot product just past 1, where acos has no value.
  const float cosine = std::clamp(D3DXVec3Dot(&in, &out), -1.0f, 1.0f);
  RemainingArc = TurnRadius * std::acos(cosine);
  // Legs that double back leave no circle: turn round at the entry.
  if (!(TurnRadius > 0) || !std::isfinite(RemainingArc)) {
    TurnRadius = 0;
    RemainingArc = 0;
    Direction = normalised(Path->front() - *p);
    return spent;
  }
  const D3DXVECTOR3 e = corner - entry;
  const D3DXVECTOR3 f = TurnExit - corner;
  D3DXVECTOR3 inward;
  // The sign of the cross product's y tells which side the path bends to, and so where the centre
  // lies and which way to rotate.
  if (e.z * f.x - e.x * f.z <= 0) {
    inward = D3DXVECTOR3(-e.z, 0, e.x);
    TurnSense = -1.0f;
  } else {
    inward = D3DXVECTOR3(e.z, 0, -e.x);
    TurnSense = 1.0f;
  }
  TurnCentre = entry + normalised(inward) * TurnRadius;
  return spent;
}

uint32_t enMover::apiUpdate(float dt) {
  enTransform* owner = getTransformOwner();
  if (!owner || !Path || Path->empty()) {
    setDeathFlag(1);
    return kDeadResult;
  }
  D3DXVECTOR3 p = ownerGroundPosition();
  const D3DXVECTOR3 normal = sceneHooks()->landNormal(p.x, p.z);
  const float up2 = normal.y * normal.y;
  // Slope slows the owner by the fourth power of the normal's y: 1 on flat land, about 0.66 at
  // 0.9. It is sampled once, at the update's starting position.
  CurrentSpeed = BaseSpeed * up2 * up2;
  const float v = CurrentSpeed;
  // No speed, no progress: nothing to divide the distances by.
  if (!(v > 0)) return 0;

  float t = dt;
  uint32_t result = 0;
  for (;;) {
    const float d = moverDistance(p, Path->front());
    const float s = v * t;
    if (RemainingArc != 0) {
      if (s < RemainingArc) {
        RemainingArc -= s;
        D3DXMATRIX turn;
        // Arc length over radius is the angle in radians.
        D3DXMatrixRotationY(&turn, s / TurnRadius * TurnSense);
        const D3DXVECTOR3 before = p;
        const D3DXVECTOR3 local = p - TurnCentre;
        D3DXVECTOR3 turned;
        D3DXVec3TransformCoord(&turned, &local, &turn);
        p = turned + TurnCentre;
        Direction = normalised(p - before);
        break;
      }
      // The step outlasts the arc: landing exactly on the exit sheds rounding error, and the time
      // left goes on along the next leg.
      p = TurnExit;
      t -= RemainingArc / v;
      RemainingArc = 0;
      Direction = normalised(Path->front() - p);
      CornerFlag = checkIsNextTurnSmooth(&p);
      continue;
    }
    if (d - s < turnDistance && Path->size() > 1 && CornerFlag) {
      t -= beginTurn(&p, v);
      continue;
    }
    if (s <= d) {
      p += Direction * s;
      break;
    }
    p = Path->front();
    t -= d / v;
    Path->pop_front();
    CornerFlag = checkIsNextTurnSmooth(&p);
    if (Path->empty()) {
      setDeathFlag(1);
      result = kDeadResult;
      break;
    }
    Direction = normalised(Path->front() - p);
  }

  p.y = 0;
  owner->setLocalPosition(&p);
  owner->relocateInWorldTreeIfNeeded();
  const D3DXVECTOR3 ahead = p + Direction;
  const D3DXVECTOR3 up(0, 1, 0);
  owner->setLocalOrientationLandRelative(&ahead, &up);
  return result;
}

}  // namespace Windows
