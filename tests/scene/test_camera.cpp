// Cameras: map and height clamps, pitch limits, the click ray, the view
// pyramid, shake and the look-at tracker.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "scene/camera/camera.h"
#include "scene/node/scenehooks.h"

namespace {

using namespace Windows;

// A land 1000 wide and 800 deep at a constant level.
class LandHooks : public enSceneHooks {
 public:
  // The same height everywhere, so the expected camera heights do not depend on x and z.
  float landLevel(float, float) override { return level; }
  bool landExtent(float* x, float* z) override {
    *x = 1000;
    *z = 800;
    return true;
  }
  // Set this before moving the camera, since the height limits are applied during the move.
  float level = 0;
};

// The camera is a member, so it is constructed before SetUp installs the hooks and destroyed after
// TearDown removes them. A test that needs the land must therefore move the camera itself.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { setSceneHooks(&hooks); }
  void TearDown() override { setSceneHooks(nullptr); }
  D3DXVECTOR3 position() {
    D3DXVECTOR3 p;
    camera->getWorldPosition(&p);
    return p;
  }
  D3DXVECTOR3 forward() {
    D3DXMATRIX w;
    camera->getWorldTransform(&w);
    // Vectors are rows here, so the third row of the world matrix is the camera's own z axis, its
    // viewing direction.
    return D3DXVECTOR3(w._31, w._32, w._33);
  }
  LandHooks hooks;
  // Passing false adopts the reference that new already gave. Adding another would keep the camera
  // alive for good.
  boost::intrusive_ptr<enCamera> camera{new enCamera, false};
};

TEST_F(CameraTest, PositionIsHeldOverTheMapAndAboveTheLand) {
  struct Case {
    D3DXVECTOR3 to;
    float land = 0;
    D3DXVECTOR3 expected;
  };
  // The land covers x 0 to 1000 and z 0 to -800, and the camera may go 300 beyond it: x -300 to
  // 1300, z 300 to -1100. The height ends at 5000 but stays at least 70 above the land, and that
  // minimum wins: land at 4990 gives 5060.
  const Case cases[] = {
      {.to = {-1000, 200, -100}, .expected = {-300, 200, -100}},
      {.to = {5000, 200, 900}, .expected = {1300, 200, 300}},
      {.to = {100, 200, -5000}, .expected = {100, 200, -1100}},
      {.to = {100, 20000, -100}, .expected = {100, 5000, -100}},
      {.to = {100, 1, -100}, .expected = {100, 70, -100}},  // 10, then the minimum height
      {.to = {100, 20000, -100}, .land = 4990, .expected = {100, 5060, -100}},
  };
  for (const Case& c : cases) {
    hooks.level = c.land;
    camera->setLocalPosition(c.to.x, c.to.y, c.to.z);
    const D3DXVECTOR3 p = position();
    EXPECT_FLOAT_EQ(p.x, c.expected.x);
    EXPECT_FLOAT_EQ(p.y, c.expected.y);
    EXPECT_FLOAT_EQ(p.z, c.expected.z);
  }
  // The view matrix follows: the eye maps to the origin.
  D3DXVECTOR3 eye = position(), inView;
  D3DXVec3TransformCoord(&inView, &eye, &camera->viewMatrix());
  EXPECT_NEAR(D3DXVec3Length(&inView), 0, 1e-3);
}

TEST_F(CameraTest, TransformIsLiftedUnlessInSpecialMode) {
  hooks.level = 300;
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, 10, 50, -10);
  camera->setLocalTransform(&m);
  // A whole matrix is lifted to 100 above the land, 300 + 100, and not to the 70 used for plain
  // positions.
  EXPECT_FLOAT_EQ(position().y, 400);
  camera->setSpecialCameraMode(1);
  camera->setLocalTransform(&m);
  // The same matrix, now taken as it is, although it lies below the land.
  EXPECT_FLOAT_EQ(position().y, 50);
}

TEST_F(CameraTest, PitchStaysWithinItsLimits) {
  camera->mMinPitch = 0.35f;
  camera->mMaxPitch = 1.3f;
  // The turns add up on one camera, so each starts where the last one ended. They push past both
  // limits and include several full turns at once, which must not wrap round into the allowed
  // range.
  for (float amount : {10.0f, -10.0f, 0.01f, 3.0f, -0.5f, 100.0f}) {
    camera->apiRotateCameraX(amount, 3);
    EXPECT_GE(camera->pitch(), 0.35f - 1e-5f) << amount;
    EXPECT_LE(camera->pitch(), 1.3f + 1e-5f) << amount;
  }
  const float yaw = camera->yaw();
  camera->apiRotateCameraY(0.5f);
  // Yaw has no limits and simply adds up.
  EXPECT_NEAR(camera->yaw(), yaw + 0.5f, 1e-4f);
}

TEST_F(CameraTest, ClickAtTheViewportCentreLooksForward) {
  camera->setLocalPosition(500, 300, -400);
  // Pitch and yaw are both turned first, so a ray left in the camera's own space would not match
  // the forward axis.
  camera->apiRotateCameraX(0.3f, 2);
  camera->apiRotateCameraY(0.7f);
  const D3DVIEWPORT8& vp = camera->viewport();
  D3DXVECTOR3 d;
  camera->apiGetClickDirection(&d, vp.Width / 2, vp.Height / 2);
  const D3DXVECTOR3 f = forward();
  EXPECT_NEAR(d.x, f.x, 1e-4);
  EXPECT_NEAR(d.y, f.y, 1e-4);
  EXPECT_NEAR(d.z, f.z, 1e-4);
  // A corner ray is off the forward by half the field of view and more.
  camera->apiGetClickDirection(&d, 0, 0);
  EXPECT_LT(D3DXVec3Dot(&d, &f), std::cos(kCameraFieldOfView / 2));
}

TEST_F(CameraTest, ViewPyramidKeepsWhatIsAheadAndDropsWhatIsBehind) {
  camera->setLocalPosition(500, 300, -400);
  // An update with no time passing, so that the pyramid is built for the new position.
  camera->apiUpdate(0);
  const D3DXVECTOR3 eye = position(), f = forward();
  EXPECT_TRUE(camera->isSphereVisible(eye + f * 500, 1));
  EXPECT_FALSE(camera->isSphereVisible(eye - f * 500, 1));
  // The centre is 500 behind the eye but the radius is 600, so the sphere reaches 100 past the eye
  // into the view.
  EXPECT_TRUE(camera->isSphereVisible(eye - f * 500, 600));
}

TEST_F(CameraTest, ShakeMovesTheEyeAndDisableShakeKeepsItStill) {
  camera->setLocalPosition(500, 300, -400);
  const D3DXVECTOR3 start = position();
  camera->shake(1.0f, 10.0f);
  camera->apiUpdate(0.1f);
  D3DXVECTOR3 moved = position() - start;
  EXPECT_GT(D3DXVec3Length(&moved), 0);
  // One update uses up 0.1 of the one second, and 10 times the remaining 0.9 bounds the movement
  // on this axis.
  EXPECT_LE(std::fabs(moved.x), 9.0f + 1e-3f);
  // Two more seconds in all, enough to outlast the shake.
  for (int i = 0; i < 20; ++i) camera->apiUpdate(0.1f);
  EXPECT_LE(camera->mShakeLeft, 0);

  // The camera is never handed this engine, so it has to find the setting by itself. Declared
  // before the second camera, the engine also outlives it.
  enEngine engine;
  engine.mParams.DisableShake = 1;
  boost::intrusive_ptr<enCamera> still(new enCamera, false);
  still->setLocalPosition(500, 300, -400);
  still->shake(1.0f, 10.0f);
  still->apiUpdate(0.1f);
  D3DXVECTOR3 p;
  still->getWorldPosition(&p);
  EXPECT_FLOAT_EQ(p.x, 500);
  EXPECT_FLOAT_EQ(p.y, 300);
}

TEST_F(CameraTest, LandFollowingOffIsLeftAlone) {
  camera->setLocalPosition(500, 300, -400);
  camera->mLandFollowHeight = 40;  // no effect while following is off
  camera->setLandFollowingMode(1);
  EXPECT_FLOAT_EQ(position().y, 300);
  // The request for mode 1 is not taken up, and the height above stays at 300 instead of following
  // the land.
  EXPECT_EQ(camera->mLandFollowing, 0);
}

TEST_F(CameraTest, CentringFindsTheEyePointOverATarget) {
  camera->setLocalPosition(500, 300, -400);
  camera->apiRotateCameraX(0.5f, 1);
  const D3DXVECTOR3 target(200, 0, -300);
  D3DXVECTOR3 eye;
  camera->getPointForCenteringOnPosition(&eye, &target);
  EXPECT_FLOAT_EQ(eye.y, 300);
  // From there, the forward ray meets the target.
  const D3DXVECTOR3 f = forward();
  // Distance along the ray down to y 0, the target's height. The camera was pitched down, so f.y
  // is negative and t comes out positive.
  const float t = -eye.y / f.y;
  EXPECT_NEAR(eye.x + f.x * t, 200, 1e-2);
  EXPECT_NEAR(eye.z + f.z * t, -300, 1e-2);
}

TEST_F(CameraTest, LookAtTrackerTurnsATenthAndShowsAtMostADegree) {
  camera->setLocalPosition(500, 300, -400);
  boost::intrusive_ptr<enCamera> target(new enCamera, false);
  // In special mode the target takes the matrix as given. Its x of 1500 is beyond the 1300 to
  // which plain positions are held.
  target->setSpecialCameraMode(1);
  D3DXMATRIX at;
  D3DXMatrixTranslation(&at, 500 + 1000, 300, -400);  // 90 degrees to the right
  target->setLocalTransform(&at);
  prevCamForward = D3DXVECTOR3(0, 0, 1);
  camera->setSpecialCameraMode(1);
  camera->mTracker = 1;
  camera->mLookAtOn = 1;
  // Through bindToBullet's look-at: the executor of the current command.
  camera->CurrentCommand.Executor = target.get();
  camera->bindToBullet(nullptr);
  isFPS = 0;
  // Set again after the binding, so the update below starts its turn from +z whatever the binding
  // left here.
  prevCamForward = D3DXVECTOR3(0, 0, 1);
  camera->apiUpdate(0);
  // The remembered direction moves a tenth of the 90 degrees, 9 degrees. The clamp keeps rounding
  // slightly above 1 from making acos return NaN.
  EXPECT_NEAR(std::acos(std::clamp(prevCamForward.z, -1.0f, 1.0f)), 0.1f * 1.5707964f, 1e-3);
  const D3DXVECTOR3 f = forward();
  // What the camera shows turns by one degree only, so it lags behind the remembered direction.
  EXPECT_NEAR(std::acos(std::clamp(f.z, -1.0f, 1.0f)), kCameraOneDegree, 1e-3);
  EXPECT_GT(f.x, 0);
  camera->resetTrackerData();
  EXPECT_EQ(camera->lookAtTarget(), nullptr);
  // The tracker has given its reference back and only the local pointer's remains.
  EXPECT_EQ(target->mRefCount, 1u);
  camera->CurrentCommand.Executor = nullptr;
}

}  // namespace
