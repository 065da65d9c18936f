// Input, picking and camera control of the 3D view: hex picks for the game
// screen, scrolling, zooming and turning the camera, the developer keys and
// the camera path file.
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/base/resource.h"
#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "engine/core/profiler.h"
#include "engine/input/input.h"
#include "platform/shell/windowcore.h"
#include "rules/data/hooks.h"
#include "rules/game/gamedata.h"
#include "scene/base/variation.h"
#include "scene/camera/camera.h"
#include "scene/camera/campath.h"
#include "scene/map/map.h"
#include "scene/node/effectsfactory.h"
#include "scene/units/meshinstance.h"
#include "scene/view/editor.h"
#include "scene/view/viewgamescreen.h"
#include "scene/view/x3dviewport.h"
#include "scene/world/world.h"
#include "ui/core/scrdata.h"

namespace Windows {

std::list<XPoint> X3DViewport::_mouseHistory;
std::list<float> X3DViewport::_dtHistory;
// Pending scroll sign per axis. Scroll sets it, and updateCamera applies it and puts it back to
// zero.
float X3DViewport::_scrollDirection[2] = {1.0f, 1.0f};
float X3DViewport::_camSpeedCap = 500.0f;

namespace {

constexpr int kEdgeMargin = 8;
constexpr size_t kMouseHistory = 9;
constexpr size_t kFrameHistory = 19;
constexpr float kMouseDecay = 0.4f;
constexpr float kMouseTurnCap = 5.0f;
constexpr float kPausedFactor = 25.0f;
constexpr int kMouseTurnButton = 2;
constexpr int kCameraSmokeEffect = 432;
constexpr int kDetachEffect = 15;
constexpr int kCameraFlyToEffect = 64;
constexpr int kCommandFollow = 1;
constexpr int kCommandSpline = 13;
constexpr int kInputCommandAddEffect = 17;
constexpr uint32_t kRecordAllFrames = 10000;
constexpr float kRecordingStep = 0.04f;
constexpr float kNormalStep = 1.0f / 15.0f;
// Stored as the time of a recorded pose when the file holds no earlier pose to measure from.
constexpr float kNoPreviousPose = 1.0e10f;

enEngine* engine() {
  return enEngine::theEngine;
}
// Null while there is no engine, in which case the key helpers below report every key as up.
enInput* viewportInput() {
  return engine() ? engine()->mInput : nullptr;
}
bool keyHeld(int key) {
  enInput* in = viewportInput();
  return in && in->mKeyboard.down(key);
}
bool keyPressed(int key) {
  enInput* in = viewportInput();
  return in && in->mKeyboard.wentDown(key);
}
float pausedFactor() {
  return engine() && engine()->isPaused() ? kPausedFactor : 1.0f;
}
void setStepLimit(float limit) {
  if (engine() && engine()->mTimer) engine()->mTimer->mStepLimit = limit;
}

XGameData* gameData() {
  XViewGameScreen* game = XViewGameScreen::theScreen;
  return game ? game->gameData() : nullptr;
}

// Picking on a left click follows the mouse point for these unit models.
bool picksUnderMouse(enEffect* model) {
  // A model type without a description counts as not ignored, so its own hex is picked.
  enEffectsCreationParameters d;
  return effectsFactory()->getEffectDescription(model->getType(), &d) && d.ignoredByMouse != 0;
}

// The nearest unit model (class 2) the segment from `from` to `to` meets.
enEffect* clickedModel(enWorld* world, const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
  if (!world) return nullptr;
  // The difference is not normalised, so it still carries the length of the segment.
  const D3DXVECTOR3 direction = to - from;
  enTransform* hit = nullptr;
  world->findNearestIntersectedTransform(&hit, &from, &direction, ENCLASS_MESHINSTANCE);
  return dynamic_cast<enEffect*>(hit);
}

// The hex and unit a click picks; false without a map or camera.
bool pickHex(X3DViewport& v, bool left, XPOS* hex, unsigned* unitId) {
  enCamera* cam = X3DViewport::camera();
  if (!v.mMap || !cam) return false;
  D3DXVECTOR3 eye;
  cam->getWorldPosition(&eye);
  enEffect* unit = clickedModel(v.mWorld, eye, v.mMouseLandPoint);
  if (unit && !(left && picksUnderMouse(unit))) {
    D3DXVECTOR3 at;
    unit->getWorldPosition(&at);
    v.mMap->WorldToLogic(*hex, at);
  } else {
    v.mMap->WorldToLogic(*hex, v.mMouseLandPoint);
  }
  *unitId = unit ? static_cast<unsigned>(unit->mId) : 0;
  return true;
}

// The developer keys, each when pressed.
void developerKeys(X3DViewport& v) {
  enEngine* e = engine();
  enCamera* cam = X3DViewport::camera();
  if (keyPressed(DIK_M) && cam) {
    // The key is a toggle: smoke already on the camera gets its particle flag and a detach effect,
    // otherwise new smoke is added.
    if (enEffect* smoke = cam->apiFindEffect(EN_EFFECT_TYPE{kCameraSmokeEffect}, 0)) {
      smoke->addParticleFlags(1);
      smoke->enTransform::apiAddEffect(EN_EFFECT_TYPE{kDetachEffect}, nullptr);
    } else {
      enEffectParameters zeros;
      cam->apiAddEffect(EN_EFFECT_TYPE{kCameraSmokeEffect}, &zeros);
    }
  }
  if (keyPressed(DIK_F10) && e) {
    // Recording asks for 10000 frames and limits the timer step to 0.04 s; F11 ends it and sets
    // the limit to 1/15 s.
    e->mScreenshotFrames = kRecordAllFrames;
    setStepLimit(kRecordingStep);
  }
  if (keyPressed(DIK_F11) && e) {
    e->mScreenshotFrames = 0;
    setStepLimit(kNormalStep);
  }
  if (keyPressed(DIK_F5) && e) e->beginPanorama();
  if (keyPressed(DIK_O) && e) e->mFreezeToggle = 1;
  if (keyPressed(DIK_P)) enEngine::ProfilerStatus = enEngine::ProfilerStatus ? 0 : 1;
  if (keyPressed(DIK_K) && e) e->mBoxes = e->mBoxes ? 0 : 1;
  if (keyPressed(DIK_T)) {
    if (e) e->Pause(1);
    v.setCenteringMode(0);
  }
  if (keyPressed(DIK_R)) {
    // The pause must end before centring is requested, because setCenteringMode forces centring
    // off while the engine is paused.
    if (e) e->Pause(0);
    v.setCenteringMode(1);
  }
  if (keyPressed(DIK_Y)) enTimer::TimeScale = 100.0f;
  if (keyPressed(DIK_U)) enTimer::TimeScale = 0.02f;
  if (keyPressed(DIK_I)) enTimer::TimeScale = 1.0f;
  if (keyPressed(DIK_Q)) v.recordCameraPath();
  if (keyPressed(DIK_E)) v.playCameraPath();
  if (keyPressed(DIK_J)) v.playCameraSpline();
}

// The complete poses of "camPath.txt"; false when it cannot be opened.
bool readCameraPathFile(std::vector<enCameraPose>* poses) {
  std::FILE* file = std::fopen(kCameraPathFile, "r");
  if (!file) return false;
  readCameraPath(file, poses);
  std::fclose(file);
  return true;
}

}  // namespace

void X3DViewport::createEditor() {
  // Any earlier editor is deleted first, so the view owns at most one.
  destroyEditor();
  mEditor = new enEditor;
  mEditor->Initialize();
}

void X3DViewport::destroyEditor() {
  delete mEditor;
  mEditor = nullptr;
}

void X3DViewport::drawEditor() {
  if (mEditor) mEditor->Draw();
}

// Turns the cursor position into a ray from the camera and stores where it meets the land. Picking
// and hovering both read that point. Without input, camera or map the old point stays.
void X3DViewport::updateMouseWorldPosition() {
  enInput* in = viewportInput();
  enCamera* cam = camera();
  if (!in || !cam) return;
  D3DXVECTOR3 direction, eye;
  cam->apiGetClickDirection(&direction, in->mMouse.mX, in->mMouse.mY);
  cam->getWorldPosition(&eye);
  if (mMap) mMap->apiGetIntersectionPoint(&mMouseLandPoint, &direction, &eye);
}

enMeshInstance* X3DViewport::FindClickedUnit(D3DXVECTOR3* from, D3DXVECTOR3* to, enMeshInstance*) {
  return dynamic_cast<enMeshInstance*>(clickedModel(mWorld, *from, *to));
}

int X3DViewport::onLeftButtonDown(XPoint*) {
  XViewGameScreen* game = XViewGameScreen::theScreen;
  XPOS hex;
  unsigned unit = 0;
  // The point passed in is not used; the pick relies on the stored land point.
  if (!game || !pickHex(*this, true, &hex, &unit)) return 0;
  const bool alt = XWin::isKeyDown(DIK_LMENU) || XWin::isKeyDown(DIK_RMENU);
  enProfiler::Start("select");
  game->onHexSelectedLeft(hex, unit, alt);
  enProfiler::End("select");
  return 0;
}

int X3DViewport::onRightButtonDown(XPoint*) {
  XViewGameScreen* game = XViewGameScreen::theScreen;
  XPOS hex;
  unsigned unit = 0;
  // With left set to false a hit model always decides the hex, even one that left clicks look
  // through.
  if (!game || !pickHex(*this, false, &hex, &unit)) return 0;
  game->onHexSelectedRight(hex, unit);
  return 0;
}

int X3DViewport::onMouseMove(XPoint* pos, XPoint* delta) {
  updateMouseWorldPosition();
  XViewGameScreen* game = XViewGameScreen::theScreen;
  XPOS hex;
  unsigned unit = 0;
  // Uses the left-click rule, so the hovered hex matches what a left click would select. The game
  // screen is told only when the hex changes, not on each mouse movement.
  if (game && pickHex(*this, true, &hex, &unit) && (hex.x != mHoveredX || hex.y != mHoveredY)) {
    mHoveredX = hex.x;
    mHoveredY = hex.y;
    game->OnMouseMove(hex.x, hex.y);
  }
  return XWin::onMouseMove(pos, delta);
}

// Reports the hex under the cursor even if it has not changed. It looks at the land alone, ignores
// unit models and leaves the remembered hovered hex as it is.
void X3DViewport::ForceMouseMove() {
  updateMouseWorldPosition();
  XViewGameScreen* game = XViewGameScreen::theScreen;
  if (!game || !mMap) return;
  XPOS hex;
  mMap->WorldToLogic(hex, mMouseLandPoint);
  game->OnMouseMove(hex.x, hex.y);
}

int X3DViewport::onMouseWheel(XPoint* p) {
  if (!XViewGameScreen::theScreen) return 0;
  enInput* in = viewportInput();
  Zoom(in ? static_cast<float>(in->mMouse.mWheel) / 10.0f : 0.0f);
  return XWin::onMouseWheel(p);
}

void X3DViewport::Zoom(float amount) {
  enCamera* cam = camera();
  if (!cam) return;
  // Only the sign of the amount matters, and zero counts as forward: 12 and 1 fly the same
  // distance, which depends on the frame step.
  cam->apiFlyCamera(frameStep() * pausedFactor(), amount >= 0.0f ? 1 : -1);
}

// Zero leaves an axis alone, and the last call before updateCamera wins. With left and right both
// held, ProcessInput calls right second, so the camera goes right.
void X3DViewport::Scroll(int x, int y) {
  if (x != 0) _scrollDirection[0] = x < 1 ? -1.0f : 1.0f;
  if (y != 0) _scrollDirection[1] = y < 1 ? -1.0f : 1.0f;
}

int X3DViewport::Run() {
  // Guards against Run being entered again from within itself. The flag must be cleared on every
  // way out, as an early return in between would block all later calls.
  static int Inside = 0;
  if (Inside) return 0;
  Inside = 1;
  ProcessInput();
  enCamera* cam = camera();
  // Following starts only when the camera has no command in progress, so it does not interrupt a
  // flight.
  if (cam && cam->CurrentCommand.Type == 0 && mCentring && mFollowed) {
    D3DXVECTOR3 point;
    mFollowed->getWorldPosition(&point);
    if (mFollowed2) {
      D3DXVECTOR3 second;
      mFollowed2->getWorldPosition(&second);
      // With two followed nodes the camera aims midway: (0, 0, 0) and (10, 0, 4) give (5, 0, 2).
      point = (point + second) * 0.5f;
    }
    // The camera is left still as long as the point is in view.
    if (!IsPointVisible(&point)) {
      enCommandData follow;
      follow.Type = EN_COMMAND_TYPE{kCommandFollow};
      follow.Destination = point;
      follow.Target = mFollowed;
      cam->apiExecuteCommand(&follow, 0);
    }
  }
  if (cam) cam->apiUpdate(scaledFrameTime());
  Inside = 0;
  return 0;
}

// The editor, screenshot and developer keys work without a game screen. Everything after them
// needs one, and also an active engine and suitable focus.
void X3DViewport::ProcessInput() {
  enEngine* e = engine();
  if (mEditor) mEditor->ProcessInput();
  if (keyPressed(DIK_F12) && e) e->mScreenshotFrames = 1;
  if (keyPressed(DIK_F4) && e) e->takeStrategicScreenshot();
  if (e && e->mSpecialKeys) developerKeys(*this);

  XViewGameScreen* game = XViewGameScreen::theScreen;
  if (!game) return;
  if (keyPressed(DIK_F9)) {
    // The old window hears of the loss before the pointer changes, and the new one of the gain
    // afterwards.
    if (XWin* old = XWin::focused.get()) old->onLostFocus();
    XWin::focused = game->window();
    if (XWin* now = XWin::focused.get()) now->onGetFocus();
  }
  XWin* focus = XWin::focused.get();
  // Focus on some other window, such as one taking typed text, stops the camera keys. No focus at
  // all does not.
  if ((focus && focus != this && focus != game->window()) || !e || !e->mActive) return;

  XGameData* data = game->gameData();
  const bool replaying =
      data && (data->game_phase == GPH_SHOW_MOVEMENT || (data->game_type & GT_REPLAY) != 0);
  // While movement is shown or a replay runs, scrolling at the screen edges is off unless the
  // pause word is 1. The keys still scroll.
  const bool blocked = replaying && game->pauseWord() != 1;
  enInput* in = viewportInput();
  const int cx = in ? in->mMouse.mX : 0, cy = in ? in->mMouse.mY : 0;
  const XScrData* screen = XScrData::GetScreenData();
  const int width = screen->screenWidth, height = screen->screenHeight;
  // The edge test is strict: on a screen 1024 wide, x from 0 to 7 scrolls left and from 1017 up
  // scrolls right.
  if ((cx < kEdgeMargin && !blocked) || keyHeld(DIK_LEFT) || keyHeld(DIK_A)) Scroll(-1, 0);
  if ((cx > width - kEdgeMargin && !blocked) || keyHeld(DIK_RIGHT) || keyHeld(DIK_D)) Scroll(1, 0);
  if ((cy < kEdgeMargin && !blocked) || keyHeld(DIK_UP) || keyHeld(DIK_W)) Scroll(0, 1);
  if ((cy > height - kEdgeMargin && !blocked) || keyHeld(DIK_DOWN) || keyHeld(DIK_S)) Scroll(0, -1);
  if (keyHeld(DIK_PRIOR)) Zoom(1.0f);
  if (keyHeld(DIK_NEXT)) Zoom(-1.0f);
  enCamera* cam = camera();
  if (!cam) return;
  const float s = frameStep();
  if (keyHeld(DIK_INSERT)) cam->apiRotateCameraX(s, -1);
  if (keyHeld(DIK_DELETE)) cam->apiRotateCameraX(s, 1);
  if (keyHeld(DIK_HOME)) cam->apiRotateCameraY(s, 1);
  if (keyHeld(DIK_END)) cam->apiRotateCameraY(s, -1);
}

void X3DViewport::updateCamera() {
  static POINT pos{0, 0}, old_pos{0, 0};
  const float f = pausedFactor();
  old_pos = pos;
  GetCursorPos(&pos);
  // Cursor movement is recorded whether or not the button is held, newest first, so a turn begins
  // with recent movement already in the sum.
  _mouseHistory.push_front(XPoint{pos.x - old_pos.x, pos.y - old_pos.y});
  while (_mouseHistory.size() > kMouseHistory) _mouseHistory.pop_back();

  enCamera* cam = camera();
  const float s = frameStep();
  enInput* in = viewportInput();
  const bool turning = in && in->mMouse.mButtons[kMouseTurnButton] != 0;
  if (cam && turning && XViewGameScreen::theScreen && gMobOn == 0) {
    // Newer movements weigh more: 0.4, 0.16, 0.064 and so on, about 0.67 in total. A steady 3
    // pixels a frame sums to about 2, and the cap of 5 is reached at roughly 7.5.
    float sx = 0, sy = 0, weight = kMouseDecay;
    for (const XPoint& d : _mouseHistory) {
      sx += static_cast<float>(d.x) * weight;
      sy += static_cast<float>(d.y) * weight;
      weight *= kMouseDecay;
    }
    sx = std::fmax(-kMouseTurnCap, std::fmin(kMouseTurnCap, sx));
    sy = std::fmax(-kMouseTurnCap, std::fmin(kMouseTurnCap, sy));
    cam->apiRotateCameraY(s * sx * f, 1);
    // Vertical movement turns the camera at half the horizontal rate.
    cam->apiRotateCameraX(s * sy * 0.5f * f, 1);
  }

  // The current step is added before averaging, so the divisor is never zero. The mean of up to 19
  // frames evens out scrolling when frame times jump.
  _dtHistory.push_front(s);
  while (_dtHistory.size() > kFrameHistory) _dtHistory.pop_back();
  float mean = 0;
  for (float dt : _dtHistory) mean += dt;
  mean /= static_cast<float>(_dtHistory.size());
  if (cam) {
    // A mean step of 0.02 s gives 0.02 * 500 = 10 units, or 250 with the paused factor of 25.
    cam->apiStrafeCamera(mean * _camSpeedCap * f, static_cast<int>(_scrollDirection[0]));
    cam->apiMoveCamera(mean * _camSpeedCap * f, static_cast<int>(_scrollDirection[1]));
  }
  // Scrolling lasts only while Scroll is called again before the next update.
  _scrollDirection[0] = _scrollDirection[1] = 0.0f;
  // Comes last so that the clip planes match the camera after turning and scrolling.
  if (cam) cam->UpdateClipPlanes();
}

// Always drops the followed node, so a caller that wants following must set mFollowed after this
// call. The request is then overruled when centring is forbidden, in god mode, while paused, or
// when the camera has a tracker and either no game screen exists or movement is being shown.
void X3DViewport::setCenteringMode(int on) {
  mFollowed = nullptr;
  mCentring = mCentringForbidden ? 0 : on;
  enCamera* cam = camera();
  XGameData* data = gameData();
  if (cam && cam->mTracker &&
      (!XViewGameScreen::theScreen || (data && data->game_phase == GPH_SHOW_MOVEMENT)))
    mCentring = 0;
  if (gGodMode || (engine() && engine()->isPaused())) mCentring = 0;
}

void X3DViewport::recordCameraPath() {
  enCamera* cam = camera();
  if (!cam) return;
  // This mode does not create a file, so nothing is recorded unless the path file already exists.
  std::FILE* file = std::fopen(kCameraPathFile, "r+");
  if (!file) return;
  enCameraPose last;
  D3DXMATRIX world;
  cam->getWorldTransform(&world);
  float time = kNoPreviousPose;
  if (lastCameraPose(file, &last)) {
    const D3DXVECTOR3 d = D3DXVECTOR3(world._41, world._42, world._43) - last.position();
    // The time grows with the distance from the last pose: 30 units give 60.
    time = 2.0f * D3DXVec3Length(&d);
  }
  // Moves to the end so the pose is appended. C also requires a repositioning between reading and
  // writing on the same stream.
  std::fseek(file, 0, SEEK_END);
  writeCameraPose(file, world, time);
  std::fclose(file);
}

// Sends one fly-to command per pose, in file order, with the position as destination, the rotation
// as Euler angles in StartPoint and the recorded time as the effect's speed.
void X3DViewport::playCameraPath() {
  enCamera* cam = camera();
  std::vector<enCameraPose> poses;
  if (!cam || !readCameraPathFile(&poses)) return;
  for (const enCameraPose& pose : poses) {
    enCommandData move;
    move.Type = EN_COMMAND_TYPE{kInputCommandAddEffect};
    move.EffectType = EN_EFFECT_TYPE{kCameraFlyToEffect};
    move.Destination = pose.position();
    eulerFromMatrix(&pose.matrix, &move.StartPoint);
    enEffectParameters block;
    block.speed = pose.time;
    move.setParameters(&block);
    cam->apiExecuteCommand(&move, 0);
  }
}

// Unlike playCameraPath, this sends the whole path as a single command, after placing the camera
// at the first pose.
void X3DViewport::playCameraSpline() {
  enCamera* cam = camera();
  std::vector<enCameraPose> poses;
  if (!cam || !readCameraPathFile(&poses) || poses.empty()) return;
  cam->LocalMatrix = poses.front().matrix;
  // The matrix was written directly, so the camera has to be told that its transform changed.
  cam->flagLocalTransformDirty();
  std::vector<D3DXVECTOR3> points, directions;
  for (const enCameraPose& pose : poses) {
    points.push_back(pose.position());
    directions.push_back(pose.forward());
  }
  enCommandData flight;
  flight.Type = EN_COMMAND_TYPE{kCommandSpline};
  // Both arrays are filled in the same loop, so one count fits both.
  flight.setPoints(points.data(), directions.data(), static_cast<uint32_t>(points.size()));
  flight.Destination = flight.StartPoint = points.front();
  cam->apiExecuteCommand(&flight, 0);
}

}  // namespace Windows
