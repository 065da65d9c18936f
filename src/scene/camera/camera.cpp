// The camera: height and map limits, rotation, movement, click rays, the view
// pyramid, centring, shake and the trackers.
#include "scene/camera/camera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "platform/base/logging.h"
#include "scene/base/variation.h"
#include "scene/node/scenehooks.h"

namespace Windows {

// Moves and turns a scene node that serves as the eye, and derives from it the view matrix, the
// projection and the four side planes that spheres are tested against. setLocalTransform and
// setLocalPosition apply the height rules and rebuild mView at once. In apiUpdate the shake comes
// first, then the node's own update, then the trackers while mTracker is on, and the planes last
// so that they match the final eye. The trackers keep their progress in the globals below, which
// therefore describe one tracking camera at a time.
float actorDistance = 0;
// The actor's place at the last trackDistance; the difference to its present place is the step it
// made since.
D3DXVECTOR3 actorPrevPos{0, 0, 0};
// The share of the actor's step that the eye makes too: 1 keeps pace, 0.3 falls behind.
float keepDistanceParallelRatio = 0;
// At 1, apiUpdate places the eye behind the actor through rideBehind.
int isFPS = 0;
// The direction trackLookAt turns from. It has to be set when looking at a node begins, or the
// first turn starts from a stale direction.
D3DXVECTOR3 prevCamForward{0, 0, 0};

namespace {

// The strategic screenshot's turn per strip at the engine's construction.
constexpr float kStrategicRotationStep = 0.0061359233f;
constexpr D3DVIEWPORT8 kDefaultViewport{0, 0, 800, 600, 0.0f, 1.0f};

D3DXVECTOR3 cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  D3DXVECTOR3 c;
  D3DXVec3Cross(&c, &a, &b);
  return c;
}

// Callers rely on the exact zero for "no direction": setLookAtPoint tests for it, and moveFlat
// then stays where it is.
D3DXVECTOR3 normalisedOrZero(const D3DXVECTOR3& v) {
  D3DXVECTOR3 n(0, 0, 0);
  if (D3DXVec3LengthSq(&v) > 0) D3DXVec3Normalize(&n, &v);
  return n;
}

float length(const D3DXVECTOR3& v) {
  return D3DXVec3Length(&v);
}

// Rows 0 to 2 of m from r0, r1, r2 and row 3 from the position.
void setRows(D3DXMATRIX* m, const D3DXVECTOR3& r0, const D3DXVECTOR3& r1, const D3DXVECTOR3& r2,
             const D3DXVECTOR3& position) {
  InitializeMatrix2(m, &r0, &r1, &r2);
  m->_41 = position.x;
  m->_42 = position.y;
  m->_43 = position.z;
  m->_44 = 1;
}

}  // namespace

enCamera::enCamera() {
  setClassID(ENCLASS_CAMERA);
  OrientationMode = 4;
  ScriptSetIndex = kCameraScriptSet;
  D3DXMatrixIdentity(&mView);
  D3DXMatrixIdentity(&mProjection);
  // With all-zero planes isSphereVisible accepts any sphere of non-negative radius, until the
  // first UpdateClipPlanes.
  for (D3DXPLANE& p : mPlanes) p = D3DXPLANE(0, 0, 0, 0);
  for (D3DXVECTOR3& r : mCornerRays) r = D3DXVECTOR3(0, 0, 1);
  const enDevice* device = engineDevice();
  // A device whose viewport has no width or no height is treated like no device.
  const D3DVIEWPORT8 vp = device && device->viewport().Width && device->viewport().Height
                              ? device->viewport()
                              : kDefaultViewport;
  apiSetViewPort(&vp, kCameraFieldOfView, kCameraNear, kCameraFar);
}

enCamera::~enCamera() {
  SAFE_RELEASE(mActor);
  SAFE_RELEASE(mLookAt);
}

int enCamera::Draw() {
  ShadingGroup.primitiveCount = 0;
  sceneHooks()->addShadingGroup(&ShadingGroup, 0, 1);
  return 0;
}

// The view matrix is the inverse of the eye's world matrix. The setters mark the local transform
// dirty before they call this, so that the world matrix is taken from the new local one.
void enCamera::updateView() {
  D3DXMATRIX world;
  getWorldTransform(&world);
  D3DXMatrixInverse(&mView, nullptr, &world);
}

void enCamera::setLocalTransform(const D3DXMATRIX* m) {
  flagLocalTransformDirty();
  LocalMatrix = *m;
  if (!mSpecialMode) {
    // Sampled under the new place, as LocalMatrix already holds m. With land at 40, an eye at 90
    // is lifted to 140 and one at 200 stays.
    const float land = sceneHooks()->landLevel(LocalMatrix._41, LocalMatrix._43);
    if (mLandFollowing)
      LocalMatrix._42 = land + mLandFollowHeight;
    else
      LocalMatrix._42 = std::max(LocalMatrix._42, land + kCameraTransformLift);
  }
  flagLocalTransformDirty();
  updateView();
}

void enCamera::pureSetLocalTransform(const D3DXMATRIX* m) {
  LocalMatrix = *m;
  flagLocalTransformDirty();
  updateView();
}

void enCamera::setLocalPosition(float x, float y, float z) {
  enSceneHooks* hooks = sceneHooks();
  float extentX = 0, extentZ = 0;
  hooks->landExtent(&extentX, &extentZ);
  x = std::clamp(x, -kCameraMapMargin, extentX + kCameraMapMargin);
  // The map runs from z = 0 towards negative z: with an extent of 1000, z is held in -1300 to 300.
  z = std::clamp(z, -kCameraMapMargin - extentZ, kCameraMapMargin);
  if (mLandFollowing) {
    // While following the land, the y passed in is ignored.
    y = hooks->landLevel(x, z) + mLandFollowHeight;
  } else {
    y = std::clamp(y, kCameraLowest, kCameraHighest);
    const float land = hooks->landLevel(LocalMatrix._41, LocalMatrix._43);
    // Applied after the clamp, so the land wins over kCameraHighest: land at 4990 with a minimum
    // height of 70 gives 5060.
    y = std::max(y, land + mMinHeight);
  }
  LocalMatrix._41 = x;
  LocalMatrix._42 = y;
  LocalMatrix._43 = z;
  flagLocalTransformDirty();
  updateView();
}

// A positive pitch looks down, as the forward row's y is minus its sine.
float enCamera::pitch() {
  D3DXVECTOR3 e;
  eulerFromMatrix(&LocalMatrix, &e);
  return e.x;
}

float enCamera::yaw() {
  D3DXVECTOR3 e;
  eulerFromMatrix(&LocalMatrix, &e);
  return e.y;
}

// Rebuilds the rotation from yaw and pitch instead of multiplying, which drops any roll. The
// result passes through setLocalTransform, so a turn can also lift the eye.
void enCamera::apiRotateCameraY(float angle) {
  D3DXVECTOR3 e;
  eulerFromMatrix(&LocalMatrix, &e);
  D3DXMATRIX m;
  D3DXMatrixRotationYawPitchRoll(&m, e.y + angle, e.x, 0);
  m._41 = LocalMatrix._41;
  m._42 = LocalMatrix._42;
  m._43 = LocalMatrix._43;
  setLocalTransform(&m);
}

// At the default turn speed, amount 0.1 and one step give 6.283 * 0.1 * 0.25 = 0.157 radians, or 9
// degrees.
void enCamera::apiRotateCameraY(float amount, int steps) {
  apiRotateCameraY(mTurnSpeed * amount * static_cast<float>(steps) * 0.25f);
}

void enCamera::apiRotateCameraX(float amount, int steps) {
  D3DXVECTOR3 e;
  eulerFromMatrix(&LocalMatrix, &e);
  const float p = std::clamp(e.x + mTiltSpeed * amount * static_cast<float>(steps) * 0.25f,
                             mMinPitch, mMaxPitch);
  D3DXMATRIX m;
  D3DXMatrixRotationYawPitchRoll(&m, e.y, p, 0);
  m._41 = LocalMatrix._41;
  m._42 = LocalMatrix._42;
  m._43 = LocalMatrix._43;
  setLocalTransform(&m);
}

// Normalising after flattening makes the distance covered independent of the pitch. When the
// direction has no flat part, as for a forward move while looking straight down, the eye does not
// travel.
void enCamera::moveFlat(float dx, float dz, float distance) {
  const D3DXVECTOR3 direction = normalisedOrZero(D3DXVECTOR3(dx, 0, dz));
  const D3DXVECTOR3 p =
      D3DXVECTOR3(LocalMatrix._41, LocalMatrix._42, LocalMatrix._43) + direction * distance;
  setLocalPosition(&p);
}

void enCamera::apiMoveCamera(float amount, int steps) {
  D3DXMATRIX world;
  getWorldTransform(&world);
  // Row three of the world matrix is the forward axis; apiStrafeCamera uses row one, the right
  // axis.
  moveFlat(world._31, world._33, amount * static_cast<float>(steps));
}

void enCamera::apiStrafeCamera(float amount, int steps) {
  D3DXMATRIX world;
  getWorldTransform(&world);
  moveFlat(world._11, world._13, amount * static_cast<float>(steps));
}

void enCamera::apiFlyCamera(float amount, int steps) {
  const float climb = mClimbSpeed * amount * static_cast<float>(steps);
  if (mLandFollowing) {
    // The climb changes the height kept above the land, and setLocalPosition then works out y from
    // it.
    mLandFollowHeight = std::clamp(mLandFollowHeight + climb, mMinHeight, mMaxHeight);
    setLocalPosition(LocalMatrix._41, LocalMatrix._42, LocalMatrix._43);
    return;
  }
  // Only the upper limit is applied here; setLocalPosition adds the lower one. From 490, a climb
  // of 50 ends at 500.
  const float y = std::min(LocalMatrix._42 + climb, mMaxHeight);
  setLocalPosition(LocalMatrix._41, y, LocalMatrix._43);
}

D3DXVECTOR3* enCamera::apiGetClickDirection(D3DXVECTOR3* out, int x, int y) {
  // A width or height of zero counts as 1 to keep the division below defined.
  const float w = static_cast<float>(mViewport.Width ? mViewport.Width : 1);
  const float h = static_cast<float>(mViewport.Height ? mViewport.Height : 1);
  // Maps the pixel to -1 to 1, flips y because screen rows count downwards, and undoes the
  // projection's scale at depth 1. In an 800 x 600 viewport, (400, 300) gives (0, 0, 1), straight
  // ahead.
  const D3DXVECTOR3 v((2.0f * x / w - 1.0f) / mProjection._11,
                      -(2.0f * y / h - 1.0f) / mProjection._22, 1.0f);
  D3DXMATRIX world;
  getWorldTransform(&world);
  D3DXVECTOR3 d;
  D3DXVec3TransformNormal(&d, &v, &world);
  *out = normalisedOrZero(d);
  return out;
}

// Projection changes go through here so that the device's matrix and mProjection, which
// apiGetClickDirection reads, stay the same.
void enCamera::setProjection(const D3DXMATRIX& m) {
  mProjection = m;
  if (enDevice* device = engineDevice()) device->apiSetTransform(D3DTS_PROJECTION, &mProjection);
}

void enCamera::apiSetViewPort(const D3DVIEWPORT8* viewport, float fov, float zNear, float zFar) {
  mViewport = *viewport;
  const float aspect =
      mViewport.Height ? static_cast<float>(mViewport.Width) / mViewport.Height : 1.0f;
  D3DXMATRIX p;
  D3DXMatrixPerspectiveFovLH(&p, fov, aspect, zNear, zFar);
  setProjection(p);
}

void enCamera::apiSetViewPort(const D3DVIEWPORT8* viewport, float, float fov, float zNear,
                              float zFar) {
  mViewport = *viewport;
  D3DXMATRIX p;
  // A fov of 1.0472 gives an aspect of about 0.00586, a view far taller than it is wide.
  D3DXMatrixPerspectiveFovLH(&p, fov, kStrategicRotationStep / fov, zNear, zFar);
  setProjection(p);
}

void enCamera::setLandRegionAsFrustum(unsigned long firstX, unsigned long firstY,
                                      unsigned long lastX, unsigned long lastY) {
  float w = 0, d = 0;
  if (!sceneHooks()->landPatchSize(&w, &d)) return;
  // The last patch is included, hence the + 1: with patches 100 wide, columns 2 to 3 span x from
  // 200 to 400. Rows run towards negative z, and the product is a float before it is negated, so
  // the unsigned index cannot wrap.
  const float x0 = firstX * w, x1 = (lastX + 1) * w;
  const float z0 = -(firstY * d), z1 = -((lastY + 1) * d);
  const D3DXVECTOR3 corners[4] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
  setFrustum(corners);
}

// Expects the corners as top left, top right, bottom right, bottom left. The edges give right and
// up, and their cross product the view direction; for a land region that is (0, -1, 0), straight
// down.
void enCamera::setFrustum(const D3DXVECTOR3 corners[4]) {
  const D3DXVECTOR3 a = normalisedOrZero(corners[1] - corners[0]);
  const D3DXVECTOR3 b = normalisedOrZero(corners[0] - corners[3]);
  const D3DXVECTOR3 c = normalisedOrZero(cross(a, b));
  D3DXVECTOR3 eye;
  getWorldPosition(&eye);
  D3DXMATRIX m;
  setRows(&m, a, b, c, eye);
  // Has to precede the transforms below, which use the mView it rebuilds, including any lift of
  // the eye.
  setLocalTransform(&m);
  D3DXVECTOR3 v[4];
  for (int i = 0; i < 4; ++i) D3DXVec3TransformCoord(&v[i], &corners[i], &mView);
  const float depth = v[0].z;
  // Halving the corners, z included, keeps them on the same rays from the eye. At a depth of 600
  // the near plane lies at 300 and the far plane, saved before the halving, at 600.
  for (D3DXVECTOR3& p : v) p *= 0.5f;
  D3DXMATRIX p;
  D3DXMatrixPerspectiveOffCenterLH(&p, v[0].x, v[1].x, v[3].y, v[0].y, v[0].z, depth);
  setProjection(p);
}

D3DXVECTOR3* enCamera::getPointForCenteringOnPosition(D3DXVECTOR3* out, const D3DXVECTOR3* q) {
  D3DXVECTOR3 d;
  apiGetClickDirection(&d, static_cast<int>(mViewport.Width / 2),
                       static_cast<int>(mViewport.Height / 2));
  D3DXVECTOR3 eye;
  getWorldPosition(&eye);
  // A centre ray that does not descend meets no ground: stand over the point.
  if (d.y > -1e-6f) {
    *out = D3DXVECTOR3(q->x, eye.y, q->z);
    return out;
  }
  // The length of ray that drops from the eye's height to q's. With the eye at 100, q at 0 and d.y
  // = -0.5, t is 200, and going back 200 along d from q ends at height 100 again.
  const float t = (eye.y - q->y) / -d.y;
  *out = *q - d * t;
  return out;
}

D3DXVECTOR3* enCamera::getPointForCenteringOnTransform(D3DXVECTOR3* out, enTransform* node) {
  D3DXVECTOR3 q;
  node->getWorldPosition(&q);
  return getPointForCenteringOnPosition(out, &q);
}

enAddResult enCamera::apiCenterCamera(D3DXVECTOR3* p) {
  D3DXVECTOR3 d;
  apiGetClickDirection(&d, static_cast<int>(mViewport.Width / 2),
                       static_cast<int>(mViewport.Height / 2));
  D3DXVECTOR3 eye;
  getWorldPosition(&eye);
  const float h = eye.y;
  *p = D3DXVECTOR3(p->x - d.x * h, h, p->z - d.z * h);
  CurrentCommand.Destination = *p;
  enEffectParameters block;
  block.speed = kCameraFlightSpeed;
  // The qualified call goes straight to the scene node's effects, past the camera's own types.
  return enTransform::apiAddEffect(EN_EFFECT_TYPE{kCameraFlightEffect}, &block);
}

enAddResult enCamera::apiCenterCameraOnUnit(enTransform* unit) {
  if (!unit) return 0;
  // A local copy, because apiCenterCamera overwrites the point it is given.
  D3DXVECTOR3 p;
  unit->getWorldPosition(&p);
  return apiCenterCamera(&p);
}

void enCamera::setLookAtPoint(const D3DXVECTOR3* p) {
  const D3DXVECTOR3 position(LocalMatrix._41, LocalMatrix._42, LocalMatrix._43);
  const D3DXVECTOR3 f = normalisedOrZero(*p - position);
  D3DXVECTOR3 right = normalisedOrZero(cross(D3DXVECTOR3(0, 1, 0), f));
  // Straight up or down: keep the present right.
  if (D3DXVec3LengthSq(&right) == 0)
    right = D3DXVECTOR3(LocalMatrix._11, LocalMatrix._12, LocalMatrix._13);
  // Already of unit length, since f and right are perpendicular unit vectors.
  const D3DXVECTOR3 up = cross(f, right);
  setRows(&LocalMatrix, right, up, f, position);
  flagLocalTransformDirty();
}

void enCamera::setLandFollowingMode(int) {
  if (!mLandFollowing) return;
  mLandFollowing = 0;
  LocalMatrix._42 += mLandFollowHeight;
  mLandFollowHeight = 0;
  flagLocalTransformDirty();
  updateView();
}

// A new shake replaces the duration and strength of one still running.
void enCamera::shake(float duration, float amplitude) {
  if (enEngine::theEngine && enEngine::theEngine->mParams.DisableShake) return;
  mShakeDuration = duration;
  mShakeLeft = duration;
  mShakeAmplitude = amplitude;
}

void enCamera::processShake(float dt) {
  if (!(mShakeLeft > 0)) return;
  D3DXVECTOR3 p;
  getWorldPosition(&p);
  // Takes off the previous offset first, so that offsets do not add up and carry the eye away.
  p -= mShakeOffset;
  mShakeLeft -= dt;
  if (!(mShakeLeft > 0)) return;
  // The strength fades linearly: amplitude 10 over 2 seconds is down to 2.5 with half a second
  // left.
  const float k = mShakeDuration > 0 ? mShakeAmplitude * (mShakeLeft / mShakeDuration) : 0.0f;
  const D3DXVECTOR3 low(-k, -k, -k), high(k, k, k);
  position_rand(&mShakeOffset, &low, &high);
  const D3DXVECTOR3 at = p + mShakeOffset;
  setLocalPosition(&at);
}

void enCamera::setActor(enTransform* node) {
  // Taking the new reference before dropping the old one keeps the node alive when the same node
  // is set again.
  if (node) node->AddRef();
  SAFE_RELEASE(mActor);
  mActor = node;
}

void enCamera::setLookAt(enTransform* node) {
  if (node) node->AddRef();
  SAFE_RELEASE(mLookAt);
  mLookAt = node;
}

// Clearing mTracker also stops rideBehind, although isFPS keeps its value.
void enCamera::resetTrackerData() {
  mKeepDistance = 0;
  mTracker = 0;
  mLookAtOn = 0;
  SAFE_RELEASE(mActor);
  SAFE_RELEASE(mLookAt);
}

// Prepares riding behind the bullet while looking at the command's executor. It does not set
// mTracker, so the trackers act only once that is on.
void enCamera::bindToBullet(enEffect* bullet) {
  setActor(bullet);
  setLookAt(CurrentCommand.Executor);
  mLookAtOn = 1;
  mKeepDistance = 0;
  D3DXMATRIX world;
  getWorldTransform(&world);
  // Starts the smoothed turning of trackLookAt from the present view direction.
  prevCamForward = D3DXVECTOR3(world._31, world._32, world._33);
  isFPS = 1;
  keepDistanceParallelRatio = 1.0f;
  if (bullet) {
    D3DXVECTOR3 p;
    bullet->getWorldPosition(&p);
    setLocalPosition(&p);
  }
  actorDistance = 0;
}

// Stored unchecked. Each minimum must not exceed its maximum, because std::clamp in apiFlyCamera
// and apiRotateCameraX needs ordered bounds.
void enCamera::setLimits(const float limits[4]) {
  mMinHeight = limits[0];
  mMaxHeight = limits[1];
  mMinPitch = limits[2];
  mMaxPitch = limits[3];
}

uint32_t enCamera::apiUpdate(float dt) {
  processShake(dt);
  enTransform::apiUpdate(dt);
  // Covers a transform that the node's own update changed without passing through the camera's
  // setters.
  updateView();
  if (mTracker) {
    if (mLookAtOn && mLookAt) trackLookAt();
    if (mKeepDistance && mActor) trackDistance();
    // Runs last, so its position replaces the one trackDistance set in the same update.
    if (isFPS == 1 && mActor) rideBehind();
  }
  UpdateClipPlanes();
  return 0;
}

void enCamera::trackLookAt() {
  D3DXVECTOR3 eye, target;
  getWorldPosition(&eye);
  mLookAt->getWorldPosition(&target);
  D3DXMATRIX look, inverse;
  const D3DXVECTOR3 up(0, 1, 0);
  D3DXMatrixLookAtLH(&look, &eye, &target, &up);
  D3DXMatrixInverse(&inverse, nullptr, &look);
  // The inverse of a look-at matrix is the eye's own placement, whose third row points at the
  // target.
  const D3DXVECTOR3 wanted = normalisedOrZero(D3DXVECTOR3(inverse._31, inverse._32, inverse._33));
  const D3DXVECTOR3 old = prevCamForward;
  D3DXQUATERNION q = RotationArc(old, wanted), identity, tenth;
  D3DXQuaternionIdentity(&identity);
  // Turns a tenth of the remaining angle per call, whatever dt was, so the turn slows down as it
  // nears the target.
  D3DXQuaternionSlerp(&tenth, &identity, &q, 0.1f);
  D3DXMATRIX turn;
  D3DXMatrixRotationQuaternion(&turn, &tenth);
  D3DXVECTOR3 f;
  D3DXVec3TransformNormal(&f, &old, &turn);
  D3DXVECTOR3 r = normalisedOrZero(cross(up, f));
  D3DXVECTOR3 u = cross(f, r);
  prevCamForward = f;
  D3DXVECTOR3 given = f;
  // Larger turns use one degree instead of the tenth: a target 30 degrees off gives a tenth of 3,
  // so given lies 1 degree from old, while 5 degrees off gives 0.5 and f is used as it is.
  if (D3DXVec3Dot(&old, &f) < std::cos(kCameraOneDegree)) {
    D3DXVECTOR3 axis = cross(old, f);
    if (length(axis) < 0.005f) XSmartLog::WriteWarning("Critical axis:%f", length(axis));
    axis = normalisedOrZero(axis);
    D3DXMATRIX step;
    D3DXMatrixRotationAxis(&step, &axis, kCameraOneDegree);
    D3DXVec3TransformNormal(&given, &old, &step);
    if (std::fabs(given.y) > 0.95f) XSmartLog::WriteWarning("Critical forward.y:%f", given.y);
    const D3DXVECTOR3 side = cross(u, given);
    if (length(side) < 0.05f) XSmartLog::WriteWarning("Critical side:%f", length(side));
    r = normalisedOrZero(side);
    u = cross(given, r);
  }
  D3DXMATRIX m;
  setRows(&m, r, u, given, eye);
  setLocalTransform(&m);
}

void enCamera::trackDistance() {
  D3DXVECTOR3 a, eye;
  mActor->getWorldPosition(&a);
  getWorldPosition(&eye);
  // If the actor moved 10 and the ratio is 0.3, the eye first moves 3. The lines below then
  // restore actorDistance, so the ratio changes the angle of view on the actor, not the distance.
  eye += (a - actorPrevPos) * keepDistanceParallelRatio;
  actorPrevPos = a;
  const D3DXVECTOR3 toEye = normalisedOrZero(eye - a);
  const D3DXVECTOR3 at = a + toEye * actorDistance;
  setLocalPosition(&at);
}

void enCamera::rideBehind() {
  D3DXMATRIX world;
  mActor->getWorldTransform(&world);
  D3DXVECTOR3 f(world._31, world._32, world._33);
  // Leaves the eye in place when the actor's forward axis has almost no length.
  if (!(D3DXVec3LengthSq(&f) > 0.1f)) return;
  f.y = 0;
  f = normalisedOrZero(f);
  D3DXVECTOR3 a;
  mActor->getWorldPosition(&a);
  // At the actor's own height; setLocalPosition then raises the eye to its minimum above the land.
  const D3DXVECTOR3 at = a - f * kCameraRideDistance;
  setLocalPosition(&at);
}

void enCamera::UpdateClipPlanes() {
  const float x = static_cast<float>(mViewport.X), y = static_cast<float>(mViewport.Y);
  const float w = static_cast<float>(mViewport.Width), h = static_cast<float>(mViewport.Height);
  // Top right, top left, bottom left, bottom right: each neighbouring pair spans one side, which
  // gives mPlanes its order.
  const float points[4][2] = {{x + w, y}, {x, y}, {x, y + h}, {x + w, y + h}};
  for (int i = 0; i < 4; ++i)
    apiGetClickDirection(&mCornerRays[i], static_cast<int>(points[i][0]),
                         static_cast<int>(points[i][1]));
  D3DXVECTOR3 e;
  getWorldPosition(&e);
  for (int i = 0; i < 4; ++i) {
    const D3DXVECTOR3 a = e + mCornerRays[i];
    const D3DXVECTOR3 b = e + mCornerRays[(i + 1) % 4];
    // The order a, e, b turns the normal outwards; swapping two points would invert
    // isSphereVisible.
    D3DXPlaneFromPoints(&mPlanes[i], &a, &e, &b);
    D3DXPlaneNormalize(&mPlanes[i], &mPlanes[i]);
  }
}

// The planes are normalised, so the sum is a distance: with radius 10, a centre 12 outside a plane
// is rejected and one 8 outside is kept. Near and far are not tested, and the planes are those of
// the last UpdateClipPlanes.
bool enCamera::isSphereVisible(const D3DXVECTOR3& c, float radius) const {
  for (const D3DXPLANE& p : mPlanes)
    if (p.a * c.x + p.b * c.y + p.c * c.z + p.d > radius) return false;
  return true;
}

namespace {
enCamera* gFirstCamera = nullptr;
enCamera* gSecondCamera = nullptr;
}  // namespace

enCamera* firstCamera() {
  return gFirstCamera;
}
enCamera* secondCamera() {
  return gSecondCamera;
}
// Takes no reference, so null must be installed before an installed camera is destroyed.
void setEngineCameras(enCamera* first, enCamera* second) {
  gFirstCamera = first;
  gSecondCamera = second;
}

}  // namespace Windows
