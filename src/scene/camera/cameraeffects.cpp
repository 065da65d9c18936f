// The camera's cinematic tracker types: viewpoints around the actor, looking
// at a node, keeping distance, riding behind, side views, and the waits on a
// target.
#include <cmath>

#include "scene/base/random.h"
#include "scene/base/variation.h"
#include "scene/camera/camera.h"

namespace Windows {

namespace {

// Turns effect type numbers into camera behaviour. apiAddEffect either sets tracker state that
// enCamera::apiUpdate acts on later, or works out a viewpoint and starts a flight through the
// scene node's own apiAddEffect. The nodes come from CurrentCommand's Target and Executor, and its
// Destination and StartPoint carry the flight's goal and angles. Several types draw first and may
// do nothing. Looking, keeping distance and riding take effect only while mTracker is on, which
// 438 sets and 439 clears.
constexpr int32_t kFlyToViewpoint = 64;

D3DXVECTOR3 positionOf(enTransform* node) {
  D3DXVECTOR3 p;
  node->getWorldPosition(&p);
  return p;
}

float distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return D3DXVec3Length(&d);
}

D3DXVECTOR3 forwardOf(enTransform* node) {
  D3DXMATRIX w;
  node->getWorldTransform(&w);
  return {w._31, w._32, w._33};
}

}  // namespace

enAddResult enCamera::viewpointAround(enTransform* node) {
  if (!node) return 0;
  setActor(node);
  static const D3DXVECTOR3 kOffsets[3] = {{50, 100, -150}, {150, 100, -50}, {-150, 100, 150}};
  const D3DXVECTOR3& offset = kOffsets[sceneRand() % 3];
  const D3DXVECTOR3 origin(0, 0, 0), up(0, 1, 0);
  D3DXMATRIX look, inverse, actorWorld, m;
  D3DXMatrixLookAtLH(&look, &offset, &origin, &up);
  D3DXMatrixInverse(&inverse, nullptr, &look);
  mActor->getWorldTransform(&actorWorld);
  // Carries the offset into the actor's frame: for an unrotated actor at (1000, 0, 1000), the
  // first offset gives (1050, 100, 850).
  D3DXMatrixMultiply(&m, &inverse, &actorWorld);
  CurrentCommand.Destination = D3DXVECTOR3(m._41, m._42, m._43);
  // StartPoint holds angles here, pitch in x and yaw in y, not a place.
  eulerFromMatrix(&m, &CurrentCommand.StartPoint);
  enEffectParameters block;
  block.speed = distance(positionOf(mActor), positionOf(this));
  return enTransform::apiAddEffect(EN_EFFECT_TYPE{kFlyToViewpoint}, &block);
}

void enCamera::lookAtNode(enTransform* node) {
  if (!node) return;
  setLookAt(node);
  mLookAtOn = 1;
  // Lets trackLookAt turn smoothly from the present direction instead of from an older one.
  prevCamForward = forwardOf(this);
}

enAddResult enCamera::nearViewpoint() {
  if (sceneRand() % 3 == 0) return 0;
  // The flight needs its own Destination and Target, so the command is put back once the effect is
  // added.
  const enCommandData saved = CurrentCommand;
  D3DXVECTOR3 p = positionOf(this);
  switch (sceneRand() % 3) {
    case 1: {
      const float sx = sceneRand() % 2 == 0 ? -1.0f : 1.0f;
      // Moves 50 to 189 units to either side; z gets its own sign and amount.
      p.x += sx * static_cast<float>(sceneRand() % 140 + 50);
      const float sz = sceneRand() % 2 == 0 ? -1.0f : 1.0f;
      p.z += sz * static_cast<float>(sceneRand() % 140 + 50);
      p.y += 10;
      break;
    }
    case 0:
      p.x += 10;
      p.y += static_cast<float>(sceneRand() % 100 + 50);
      break;
    default: {
      if (!mActor) return 0;
      const D3DXVECTOR3 from = positionOf(mActor);
      D3DXVECTOR3 way = p - from;
      D3DXVec3Normalize(&way, &way);
      // A point 80 units from the actor, on the line towards the camera.
      p = from + way * 80.0f;
      break;
    }
  }
  CurrentCommand.Destination = p;
  CurrentCommand.Target = nullptr;
  enEffectParameters block;
  block.speed = 50.0f;
  block.step = 1000.0f;
  block.acceleration = 0;
  const enAddResult result = enTransform::apiAddEffect(EN_EFFECT_TYPE{kCameraFlightEffect}, &block);
  CurrentCommand = saved;
  return result;
}

enAddResult enCamera::sideView() {
  // The draw comes before the test of mLookAt, so it is used up even without a target.
  if (sceneRand() % 3 != 0 || !mLookAt) return 0;
  D3DXVECTOR3 f = forwardOf(this);
  f.y = 0;
  if (D3DXVec3LengthSq(&f) == 0) return 0;
  D3DXVec3Normalize(&f, &f);
  D3DXMATRIX turn;
  // Tilts up by 45 degrees about the heading. For a heading of (0, 0, 1), side becomes (-0.707,
  // -0.707, 0).
  D3DXMatrixRotationAxis(&turn, &f, 0.7853982f);
  const D3DXVECTOR3 up(0, 1, 0);
  D3DXVECTOR3 u, side;
  D3DXVec3TransformNormal(&u, &up, &turn);
  D3DXVec3Cross(&side, &f, &u);
  D3DXMATRIX orientation;
  // The heading goes into row one and side into row three, the view axis, so the camera looks
  // sideways and down.
  InitializeMatrix2(&orientation, &f, &u, &side);
  const D3DXVECTOR3 at = positionOf(this);
  orientation._41 = at.x;
  orientation._42 = 400;
  orientation._43 = at.z;
  const D3DXMATRIX previous = LocalMatrix;
  // getPointForCenteringOnTransform reads the camera's own transform, so the new one is set for
  // the query and then taken back. The pure setter keeps the height rule from altering either.
  pureSetLocalTransform(&orientation);
  D3DXVECTOR3 p;
  getPointForCenteringOnTransform(&p, mLookAt);
  pureSetLocalTransform(&previous);
  // Only after the query above, which still needs mLookAt.
  setActor(nullptr);
  setLookAt(nullptr);
  isFPS = 0;
  CurrentCommand.Destination = p;
  eulerFromMatrix(&orientation, &CurrentCommand.StartPoint);
  enEffectParameters block;
  block.speed = distance(positionOf(this), p);
  return enTransform::apiAddEffect(EN_EFFECT_TYPE{kFlyToViewpoint}, &block);
}

enAddResult enCamera::apiAddEffect(EN_EFFECT_TYPE type, enEffectParameters* p) {
  switch (static_cast<int32_t>(type)) {
    case 435:
      return viewpointAround(CurrentCommand.Target);
    case 436:
      lookAtNode(CurrentCommand.Target);
      return 0;
    case 438:
      mTracker = 1;
      return 0;
    case 439:
      mTracker = 0;
      isFPS = 0;
      setActor(nullptr);
      setLookAt(nullptr);
      return 0;
    case 440:
      return nearViewpoint();
    case 441: {
      // Acts on about half the calls; the draw is made even without an actor.
      if (sceneRand() % 2 != 0 || !mActor) return 0;
      mKeepDistance = 1;
      actorPrevPos = positionOf(mActor);
      // trackDistance holds this distance from now on, and needs actorPrevPos set too, or its
      // first step would be a jump.
      actorDistance = distance(positionOf(this), actorPrevPos);
      static const float kRatios[4] = {1.0f, 0.3f, 1.5f, 0.7f};
      keepDistanceParallelRatio = kRatios[sceneRand() % 4];
      return 0;
    }
    case 442:
      mKeepDistance = 0;
      return 0;
    case 443:
      lookAtNode(CurrentCommand.Executor);
      return 0;
    case 444:
      return kWaitTargetIdle;
    case 445:
      return kWaitTargetBullet;
    case 446:
      return viewpointAround(CurrentCommand.Executor);
    case 447: {
      if (sceneRand() % 3 != 0 || !mActor) return 0;
      isFPS = 1;
      mLookAtOn = 0;
      mKeepDistance = 0;
      keepDistanceParallelRatio = 1.0f;
      const D3DXVECTOR3 at = positionOf(mActor) + D3DXVECTOR3(0, 65, 0);
      setLocalPosition(&at);
      return 0;
    }
    case 448:
      if (sceneRand() % 2 == 0) lookAtNode(CurrentCommand.Executor);
      return 0;
    case 449:
      return sideView();
    case 451:
      // Passes through this switch once more, with the command's target (435) or its executor
      // (446) as the node.
      return apiAddEffect(EN_EFFECT_TYPE{sceneRand() % 2 == 0 ? 435 : 446}, nullptr);
    case 452:
      // Looks at the actor itself, but only if it is a node of the present command.
      if (mActor && mActor == CurrentCommand.Target)
        lookAtNode(CurrentCommand.Target);
      else if (mActor && mActor == CurrentCommand.Executor)
        lookAtNode(CurrentCommand.Executor);
      return 0;
    default:
      return enTransform::apiAddEffect(type, p);
  }
}

}  // namespace Windows
