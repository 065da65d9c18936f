// The scripted demo battle behind the front end's menus: a fixed list of
// display orders (set up, move, fire, remove) and steps of the player's own
// (wait, place or fly the camera, wait for the scene, change the game
// speed), played through the 3D view once per drawn frame and looped.
#pragma once

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <list>

#include "dx8/core/d3d8types.h"
#include "rules/board/unittype.h"
#include "rules/data/hooks.h"

namespace Windows {

// Codes of the player's own steps; they never reach the view.
inline constexpr uint32_t kDemoWait = 170;
inline constexpr uint32_t kDemoFlyCamera = 171;
inline constexpr uint32_t kDemoPlaceCamera = 172;
inline constexpr uint32_t kDemoWaitForScene = 173;
inline constexpr uint32_t kDemoTimeScale = 174;
inline constexpr uint32_t kDemoWaitForCamera = 175;
// The camera pose of the demo's start (radians, world units).
inline constexpr float kDemoCameraYaw = -0.645f;
inline constexpr float kDemoCameraPitch = 0.338f;
inline constexpr float kDemoCameraRoll = 0.0f;
inline constexpr float kDemoCameraPosition[3] = {900.0f, 335.0f, -990.0f};
// The effect added on the 25th of December.
inline constexpr int32_t kDemoWinterEffect = 411;

// A player step code (170 to 175).
inline bool isDemoPlayerCode(uint32_t code) {
  return code >= kDemoWait && code <= kDemoWaitForCamera;
}
// The 25-December gamma ramp entry i (0 to 255).
uint16_t demoGammaEntry(int i);

// What the player asks of the 3D view.
class enDemoView {
 public:
  virtual ~enDemoView() = default;
  // Plays one display order.
  virtual int DoCommand(COMMAND_DATA* cmd) = 0;
  virtual int isAnyAnimationActive() = 0;
  virtual int isCameraStopped() = 0;
};

class enPlayer {
 public:
  // Plays into the view (null: orders go nowhere, waits for the scene and
  // the camera end at once).
  explicit enPlayer(enDemoView* view = nullptr) : mView(view) {}
  // Gives the first camera the special mode it had before Initialize and
  // restores a gamma ramp this player changed.
  virtual ~enPlayer();
  enPlayer(const enPlayer&) = delete;
  enPlayer& operator=(const enPlayer&) = delete;

  // Special camera mode; on 25 December effect 411 on the camera and the
  // brighter gamma ramp; builds the main script into both lists.
  void Initialize();
  // Appends the main script (182 steps) to the master list.
  void Init1();
  // Replaces the master list with the second script (85 steps).
  void Init0();
  void Setup(int id, COLOR colour, UNIT_TYPE type, int x, int y, float life, float maxLife);
  void Setup2(int id, COLOR colour, UNIT_TYPE type, int x, int y, float life, float maxLife,
              int faceX, int faceY);
  void Fire(int id, int target, uint32_t code, float value);
  void Pause(uint32_t code, float value);
  void PlaySpeed(float scale);
  void Kill(int id);
  // Advances the script by a frame time (Initialize again when it is used
  // up).
  void apiUpdate(float frameTime);
  // The working list becomes a copy of the master list.
  void Reset();

  std::list<COMMAND_DATA> mWork;
  std::list<COMMAND_DATA> mMaster;
  float mWait = 0;

  // The clock the date test reads; tests inject a fixed time.
  static time_t (*Clock)(time_t*);

 private:
  // A camera step with the pose of yaw, pitch, roll and position.
  void appendCamera(uint32_t code, float yaw, float pitch, float roll, const float position[3]);
  void Move(int id, std::initializer_list<XPOS> path);
  enDemoView* mView = nullptr;
  // The camera mode and gamma ramp found before this player changed them.
  int32_t mSavedCameraMode = 0;
  bool mCameraModeSaved = false;
  D3DGAMMARAMP mSavedRamp{};
  bool mRampChanged = false;
};

}  // namespace Windows
