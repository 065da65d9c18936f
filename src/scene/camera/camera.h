// The camera: a scene node whose transform is the eye, with its view and
// projection matrices, viewport and view-pyramid planes; it keeps itself over
// the map and above the land, rotates within pitch limits, shakes, and tracks
// an actor or a look-at target.
#pragma once

#include <cstdint>

#include "dx8/core/d3d8types.h"
#include "dx8/core/d3dx8math.h"
#include "scene/node/effect.h"
#include "scene/node/transform.h"

namespace Windows {

// The camera's defaults and limits.
inline constexpr float kCameraFieldOfView = 1.0471976f;
inline constexpr float kCameraNear = 10.0f;
inline constexpr float kCameraFar = 10000.0f;
inline constexpr float kCameraMapMargin = 300.0f;
inline constexpr float kCameraLowest = 10.0f;
inline constexpr float kCameraHighest = 5000.0f;
inline constexpr float kCameraTransformLift = 100.0f;
inline constexpr float kCameraRideDistance = 80.0f;
inline constexpr float kCameraOneDegree = 0.017453292f;
inline constexpr int32_t kCameraScriptSet = 25;
inline constexpr int32_t kCameraFlightEffect = 39;
inline constexpr float kCameraFlightSpeed = 400.0f;

// The tracker state shared by every camera.
extern float actorDistance;
extern D3DXVECTOR3 actorPrevPos;
extern float keepDistanceParallelRatio;
extern int isFPS;
extern D3DXVECTOR3 prevCamForward;

class enCamera : public enTransform {
 public:
  // Class 14, orientation mode 4, script set 25; the device's viewport (or
  // 800 x 600 without a device), 60 degrees, near 10, far 10000.
  enCamera();
  // Drops the actor and the look-at target.
  ~enCamera() override;

  int Draw() override;
  // Takes m as the local matrix; unless in special mode, lifts the eye to
  // at least the land level plus 100 (land following: to the land level
  // plus its height). The view matrix follows.
  void setLocalTransform(const D3DXMATRIX* m) override;
  // The matrix alone, with no height rule.
  void pureSetLocalTransform(const D3DXMATRIX* m);
  // Held within the map and 300 beyond, heights 10 to 5000, then at least
  // the minimum height above the land where the camera stood.
  void setLocalPosition(float x, float y, float z) override;
  void setLocalPosition(const D3DXVECTOR3* p) override { setLocalPosition(p->x, p->y, p->z); }
  // Shake, the node's own update, the view matrix, the trackers and the
  // side planes. Returns 0.
  uint32_t apiUpdate(float dt) override;
  // The cinematic tracker's effect types (435 to 452), else the scene
  // node's: 2 for 444, 3 for 445, the added effect's result for 435, 440,
  // 446, 449 and 451, else 0. A type that needs a node it lacks does nothing.
  enAddResult apiAddEffect(EN_EFFECT_TYPE type, enEffectParameters* p) override;
  using enTransform::apiAddEffect;

  void apiRotateCameraY(float angle);
  void apiRotateCameraY(float amount, int steps);
  // The pitch stays within the minimum and maximum pitch.
  void apiRotateCameraX(float amount, int steps);
  void apiMoveCamera(float amount, int steps);
  void apiStrafeCamera(float amount, int steps);
  void apiFlyCamera(float amount, int steps);
  void UpdateClipPlanes();
  // The unit world direction of the ray from the eye through a screen point.
  D3DXVECTOR3* apiGetClickDirection(D3DXVECTOR3* out, int x, int y);
  void apiSetViewPort(const D3DVIEWPORT8* viewport, float fov, float zNear, float zFar);
  // A narrow strip: aspect = rotation step / fov.
  void apiSetViewPort(const D3DVIEWPORT8* viewport, float, float fov, float zNear, float zFar);
  void setLandRegionAsFrustum(unsigned long firstX, unsigned long firstY, unsigned long lastX,
                              unsigned long lastY);
  void setFrustum(const D3DXVECTOR3 corners[4]);
  // Flies the camera (effect 39 at speed 400) to where the viewport centre
  // looks at p from the present height; p becomes that point.
  enAddResult apiCenterCamera(D3DXVECTOR3* p);
  enAddResult apiCenterCameraOnUnit(enTransform* unit);
  D3DXVECTOR3* getPointForCenteringOnTransform(D3DXVECTOR3* out, enTransform* node);
  D3DXVECTOR3* getPointForCenteringOnPosition(D3DXVECTOR3* out, const D3DXVECTOR3* p);
  void setLookAtPoint(const D3DXVECTOR3* p);
  // Switches land following off (the argument is not looked at).
  void setLandFollowingMode(int);
  void setSpecialCameraMode(int mode) { mSpecialMode = mode; }
  // Unless "DisableShake" is set.
  void shake(float duration, float amplitude);
  void processShake(float dt);
  void resetTrackerData();
  void bindToBullet(enEffect* bullet);
  // Whether a sphere in world space lies within the view pyramid.
  bool isSphereVisible(const D3DXVECTOR3& centre, float radius) const;

  // The engine's settings: minimum height, maximum height, minimum pitch,
  // maximum pitch.
  void setLimits(const float limits[4]);
  const D3DXMATRIX& viewMatrix() const { return mView; }
  const D3DXMATRIX& projectionMatrix() const { return mProjection; }
  const D3DVIEWPORT8& viewport() const { return mViewport; }
  float height() { return LocalMatrix._42; }
  float pitch();
  float yaw();
  enTransform* actor() const { return mActor; }
  enTransform* lookAtTarget() const { return mLookAt; }

  int32_t mTracker = 0;
  int32_t mLandFollowing = 0;
  int32_t mSpecialMode = 0;
  D3DXPLANE mPlanes[4];  // top, left, bottom, right; positive outside
  D3DXMATRIX mView;
  D3DXMATRIX mProjection;
  D3DVIEWPORT8 mViewport{};
  float mClimbSpeed = 500.0f;
  float mTurnSpeed = 6.2831855f;
  float mTiltSpeed = 3.1415927f;
  float mMaxPitch = 1.3f;
  float mMinPitch = 0.0f;
  float mMinHeight = 70.0f;
  float mMaxHeight = 500.0f;
  float mLandFollowHeight = 0.0f;
  D3DXVECTOR3 mShakeOffset{0, 0, 0};
  float mShakeDuration = 0;
  float mShakeLeft = 0;
  float mShakeAmplitude = 0;
  int32_t mKeepDistance = 0;
  int32_t mLookAtOn = 0;
  D3DXVECTOR3 mCornerRays[4];

 private:
  void updateView();
  // Moves the eye by distance along a direction flattened to the ground.
  void moveFlat(float dx, float dz, float distance);
  void setProjection(const D3DXMATRIX& m);
  void setActor(enTransform* node);
  void setLookAt(enTransform* node);
  void trackLookAt();
  void trackDistance();
  void rideBehind();
  enAddResult viewpointAround(enTransform* node);
  void lookAtNode(enTransform* node);
  enAddResult nearViewpoint();
  enAddResult sideView();

  enTransform* mActor = nullptr;   // one reference
  enTransform* mLookAt = nullptr;  // one reference
};

// The engine's cameras: the player's view and the projector of ground
// shadows; null until installed. The caller keeps them.
enCamera* firstCamera();
enCamera* secondCamera();
void setEngineCameras(enCamera* first, enCamera* second);

}  // namespace Windows
