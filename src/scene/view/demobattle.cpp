// The scripted demo battle: its two scripts, the per-frame player and the
// 25-December treat.
#include "scene/view/demobattle.h"

#include <cmath>

#include "dx8/core/d3dx8math.h"
#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "engine/resource/resourcemanager.h"
#include "platform/base/logging.h"
#include "rules/board/unit.h"
#include "scene/base/variation.h"
#include "scene/camera/camera.h"
#include "scene/node/commanddata.h"

namespace Windows {

// Plays a looping scripted battle from a list of steps. Initialize takes over the camera mode,
// builds the master list with Init1 and copies it to the working list; apiUpdate then consumes the
// working list from its front, carrying out codes 170 to 175 itself and handing the others to the
// view. An empty working list makes apiUpdate call Initialize, which also starts a player nobody
// has initialised. The append helpers write to the master list alone, so new steps play only after
// a copy into the working list.
time_t (*enPlayer::Clock)(time_t*) = &::time;

namespace {

// Display codes of the script.
constexpr uint32_t kMove = 1;
constexpr uint32_t kSetup = 3;
constexpr uint32_t kRemove = 4;
constexpr uint32_t kFire = 149;
constexpr uint32_t kFireAlt = 150;
// A camera flight's effect and its scene command.
constexpr EN_EFFECT_TYPE kCameraFlightToPose{64};
constexpr EN_COMMAND_TYPE kAddEffectCommand{17};

// Poses of the second script: yaw, pitch, position.
struct DemoPose {
  // Angles are in radians; Init0 supplies a roll of 0 for every pose.
  float yaw, pitch;
  float position[3];
};
// Init0 counts poses from 1, so pose n is entry n - 1. An entry inserted in the middle would shift
// every later place and fly call.
constexpr DemoPose kPoses[] = {
    {0.7317f, 0.0538f, {20.0135f, 127.688f, -825.39f}},
    {0.5444f, 1.0816f, {125.684f, 407.205f, -586.833f}},
    {-1.0142f, 0.4986f, {619.931f, 181.375f, -779.361f}},
    {-2.4442f, 0.1821f, {889.705f, 170.0f, -840.786f}},
    {-2.4442f, 0.6908f, {951.41f, 269.103f, -766.938f}},
    {1.999f, 0.2625f, {56.0995f, 127.665f, -394.703f}},
    {2.327f, 0.2625f, {56.0995f, 164.641f, -394.703f}},
    {-0.4802f, 0.2242f, {559.849f, 127.939f, -1108.52f}},
    {2.1763f, 0.0342f, {356.898f, 123.628f, -914.688f}},
    {-0.7131f, 0.4162f, {529.009f, 136.255f, -1040.03f}},
    {1.6679f, 0.3133f, {-111.551f, 202.852f, -568.706f}},
};

bool isChristmas(time_t now) {
  std::tm local{};
  if (!localtime_r(&now, &local)) return false;
  // tm_mon counts from 0, so 11 is December. The date is the machine's local one.
  return local.tm_mon == 11 && local.tm_mday == 25;
}

IDirect3DDevice8* gammaDevice() {
  enDevice* device = engineDevice();
  return device ? device->device() : nullptr;
}

}  // namespace

// Blends a quarter of a straight ramp with three quarters of a circular arc, which lifts the
// middle tones and keeps the ends: entry 0 gives 0 and entry 255 gives 65,535. Entry 128 comes to
// roughly 50,800, where a straight ramp has 32,896.
uint16_t demoGammaEntry(int i) {
  const double x = i / 255.0;
  const double v = (0.25 * x + 0.75 * std::sqrt(1.0 - (1.0 - x) * (1.0 - x))) * 65535.0;
  return static_cast<uint16_t>(v);
}

// Each restore depends on its own flag, so a player that never ran Initialize leaves both the
// camera and the gamma ramp alone.
enPlayer::~enPlayer() {
  if (enCamera* camera = firstCamera(); camera && mCameraModeSaved)
    camera->setSpecialCameraMode(mSavedCameraMode);
  if (mRampChanged) {
    if (IDirect3DDevice8* device = gammaDevice()) device->SetGammaRamp(0, &mSavedRamp);
  }
}

void enPlayer::Initialize() {
  if (enCamera* camera = firstCamera()) {
    // Initialize runs again at every loop of the script, so the mode is saved the first time only.
    // A second save would store the mode 1 set below and lose the original.
    if (!mCameraModeSaved) {
      mSavedCameraMode = camera->mSpecialMode;
      mCameraModeSaved = true;
    }
    camera->setSpecialCameraMode(1);
  }
  if (isChristmas(Clock(nullptr))) {
    if (enCamera* camera = firstCamera()) {
      enEffectParameters zero{};
      camera->apiAddEffect(EN_EFFECT_TYPE{kDemoWinterEffect}, &zero);
    }
    if (IDirect3DDevice8* device = gammaDevice()) {
      // Saved once for the same reason as the camera mode: on a later pass the device already
      // holds the changed ramp. The changed ramp then stays until the destructor, even when the
      // date moves on.
      if (!mRampChanged) device->GetGammaRamp(&mSavedRamp);
      D3DGAMMARAMP ramp{};
      for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = demoGammaEntry(i);
      device->SetGammaRamp(0, &ramp);
      mRampChanged = true;
    }
  }
  // Init1 appends, so without this the second pass would play the script twice over.
  mMaster.clear();
  Init1();
  mWork = mMaster;
}

void enPlayer::Setup(int id, COLOR colour, UNIT_TYPE type, int x, int y, float life,
                     float maxLife) {
  Setup2(id, colour, type, x, y, life, maxLife, 0, 0);
}

void enPlayer::Setup2(int id, COLOR colour, UNIT_TYPE type, int x, int y, float life, float maxLife,
                      int faceX, int faceY) {
  COMMAND_DATA& c = mMaster.emplace_back();
  c.code = kSetup;
  c.id = static_cast<uint32_t>(id);
  c.id2 = static_cast<uint32_t>(colour);
  c.x = x;
  c.y = y;
  c.x2 = faceX;
  c.y2 = faceY;
  // The order carries the model id of the unit type, not the type itself; a type without a table
  // row gives model 0.
  const UNIT* row = XUnit::Get(type);
  c.kind = row ? static_cast<int32_t>(row->model_id) : 0;
  c.amount = life;
  // The maximum is cut to a whole number, while life keeps its fraction.
  c.damage = static_cast<int32_t>(maxLife);
}

// The scripts pass 149 or 150 as the code and values from 0 to 1.
void enPlayer::Fire(int id, int target, uint32_t code, float value) {
  COMMAND_DATA& c = mMaster.emplace_back();
  c.code = code;
  c.id = static_cast<uint32_t>(id);
  c.id2 = static_cast<uint32_t>(target);
  c.amount = value;
}

// Appends any step made of just a code and a number: the length of a wait, a speed factor, or 0
// for the waits that end on a condition.
void enPlayer::Pause(uint32_t code, float value) {
  COMMAND_DATA& c = mMaster.emplace_back();
  c.code = code;
  c.amount = value;
}

void enPlayer::PlaySpeed(float scale) {
  Pause(kDemoTimeScale, scale);
}

void enPlayer::Kill(int id) {
  COMMAND_DATA& c = mMaster.emplace_back();
  c.code = kRemove;
  c.id = static_cast<uint32_t>(id);
}

void enPlayer::Move(int id, std::initializer_list<XPOS> path) {
  COMMAND_DATA& c = mMaster.emplace_back();
  c.code = kMove;
  c.id = static_cast<uint32_t>(id);
  // The points keep the order in which they are listed, so the last one is the end of the path.
  for (const XPOS& p : path) c.path.push_back(p);
}

void enPlayer::appendCamera(uint32_t code, float yaw, float pitch, float roll,
                            const float position[3]) {
  COMMAND_DATA& c = mMaster.emplace_back();
  c.code = code;
  D3DXMATRIX m;
  D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
  m._41 = position[0];
  m._42 = position[1];
  m._43 = position[2];
  // Flattened row by row, so the position lands in elements 12 to 14. apiUpdate rebuilds the
  // matrix with the same index arithmetic, and the two must stay in step.
  for (int i = 0; i < 16; ++i) c.view[i] = m.m[i / 4][i % 4];
}

// Display orders between two player steps reach the view in one frame, in list order, so waits
// alone set the rhythm. A unit therefore has to be set up before the orders that move it or make
// it fire.
void enPlayer::Init1() {
  const auto setup = [this](int id, int type, int x, int y, float maxLife = 7.0f) {
    Setup(id, RED, static_cast<UNIT_TYPE>(type), x, y, 1.0f, maxLife);
  };
  const auto wait = [this](float s) { Pause(kDemoWait, s); };
  const auto fire = [this](int a, int p, float life) { Fire(a, p, kFire, life); };
  const auto fire2 = [this](int a, int p, float life) { Fire(a, p, kFireAlt, life); };

  // 1
  PlaySpeed(1.0f);
  appendCamera(kDemoPlaceCamera, kDemoCameraYaw, kDemoCameraPitch, kDemoCameraRoll,
               kDemoCameraPosition);
  // 2
  wait(5);
  setup(37, 23, 5, 26);
  setup(38, 23, 5, 28);
  Move(37, {{6, 20}});
  Move(38, {{8, 20}});
  // 3
  wait(5);
  setup(4, 16, 6, 18);
  Move(4, {{7, 17}});
  setup(6, 16, 8, 18);
  Move(6, {{9, 17}});
  setup(5, 16, 5, 19);
  Move(5, {{6, 18}});
  // 4
  wait(2);
  setup(7, 17, 7, 19, 4);
  setup(8, 17, 8, 18, 4);
  setup(1, 9, 13, 24);
  setup(2, 9, 14, 24);
  setup(3, 9, 15, 25);
  // 5, 6
  wait(2);
  Move(37, {{7, 26}});
  wait(2);
  Move(38, {{7, 26}});
  // 7
  wait(2);
  setup(9, 10, 13, 24);
  setup(10, 10, 14, 24);
  // These nine units start on one hex. Units 16 to 18, 23 and 24 move off it later, while 19 to 22
  // stay and fire from there.
  for (int id : {16, 17, 18}) setup(id, 14, 2, 8);
  for (int id : {19, 20, 21, 22}) setup(id, 16, 2, 8);
  for (int id : {23, 24}) setup(id, 22, 2, 8);
  setup(25, 3, 13, 24);
  Move(1, {{7, 22}});
  Move(2, {{9, 21}});
  Move(3, {{11, 21}});
  // 8 - 12
  wait(2);
  fire(4, 3, 0.8f);
  fire(4, 3, 0.8f);
  wait(0.5f);
  fire(5, 3, 0.8f);
  wait(0.8f);
  fire(6, 1, 0.3f);
  wait(0.6f);
  fire(7, 2, 0);
  wait(0.7f);
  fire(8, 2, 0);
  fire(1, 6, 1);
  fire(2, 5, 1);
  fire(25, 4, 1);
  Move(9, {{12, 19}});
  Move(10, {{13, 15}});
  // 13 - 15
  wait(5);
  setup(11, 1, 11, 17);
  setup(12, 2, 12, 14);
  wait(0.5f);
  setup(13, 2, 12, 15);
  wait(0.5f);
  setup(14, 2, 13, 13);
  setup(15, 1, 11, 19);
  Move(11, {{10, 16}});
  fire2(11, 7, 1);
  Move(15, {{10, 18}});
  fire(15, 8, 1);
  // 16 - 18
  wait(0.3f);
  Move(13, {{10, 14}});
  wait(0.3f);
  Move(12, {{10, 12}});
  wait(0.3f);
  Move(14, {{10, 10}});
  Move(16, {{8, 10}});
  Move(17, {{8, 8}});
  Move(18, {{8, 6}});
  Move(23, {{1, 9}});
  Move(24, {{0, 11}});
  // 19 - 22
  wait(3);
  fire(1, 23, 0.7f);
  fire(2, 24, 0.7f);
  fire(12, 16, 0.2f);
  wait(0.2f);
  fire(13, 17, 0.2f);
  wait(0.3f);
  fire(14, 18, 0.2f);
  fire2(16, 13, 1);
  fire2(18, 12, 1);
  wait(0.2f);
  fire2(17, 14, 1);
  fire2(23, 2, 1);
  fire2(24, 1, 1);
  fire(19, 11, 1);
  fire2(20, 15, 1);
  fire2(21, 10, 1);
  fire2(22, 9, 1);
  // 23 - 30
  wait(5);
  setup(26, 10, 14, 24);
  setup(27, 10, 15, 24);
  wait(3);
  Move(26, {{12, 16}});
  Move(27, {{14, 12}});
  wait(6);
  setup(28, 3, 11, 15);
  wait(0.3f);
  setup(29, 3, 13, 11);
  wait(0.2f);
  setup(30, 3, 12, 14);
  wait(0.2f);
  fire2(28, 16, 1);
  wait(0.5f);
  fire2(29, 17, 1);
  wait(0.5f);
  fire2(30, 18, 1);
  setup(32, 19, 2, 8);
  setup(33, 19, 2, 8);
  // 31 - 38
  wait(5);
  Move(26, {{12, 24}});
  wait(1);
  Move(27, {{12, 25}});
  Move(32, {{10, 12}});
  Move(33, {{10, 10}});
  wait(6);
  setup(31, 15, 10, 14);
  wait(0.3f);
  setup(34, 15, 11, 13);
  wait(0.2f);
  setup(35, 15, 11, 11);
  wait(0.3f);
  fire(31, 28, 1);
  wait(0.2f);
  fire(34, 30, 1);
  wait(0.25f);
  fire(35, 29, 1);
  // 39 - 43
  wait(10);
  Kill(31);
  Move(24, {{-1, 16}, {-1, 22}});
  wait(0.3f);
  Kill(34);
  wait(0.2f);
  Move(32, {{2, 8}});
  Move(23, {{-1, 15}, {-1, 22}});
  wait(0.3f);
  Kill(35);
  wait(1);
  Move(33, {{2, 8}});
  // 44
  wait(45);
  // The next pass sets up the same ids again, so the field is emptied first. Units 31, 34 and 35
  // are missing from the two loops because they were removed in the scene before.
  for (int id = 1; id <= 30; ++id) Kill(id);
  // Only the units the script placed: no unit 36 is ever set up.
  for (int id : {32, 33, 37, 38}) Kill(id);
}

// Fills the master list only; Reset must follow to make it play. It then plays once, since the
// restart in apiUpdate goes through Initialize, which rebuilds the main script.
void enPlayer::Init0() {
  mMaster.clear();
  const auto pose = [this](uint32_t code, int n) {
    const DemoPose& p = kPoses[n - 1];
    appendCamera(code, p.yaw, p.pitch, 0.0f, p.position);
  };
  const auto place = [&](int n) { pose(kDemoPlaceCamera, n); };
  const auto fly = [&](int n) { pose(kDemoFlyCamera, n); };
  const auto wait = [this](float s) { Pause(kDemoWait, s); };
  const auto fire = [this](int a, int p, float life) { Fire(a, p, kFire, life); };
  const auto lbot = [this](int id, int x, int y) {
    Setup(id, RED, static_cast<UNIT_TYPE>(13), x, y, 1.0f, 4.0f);
  };

  // 1, 2
  place(1);
  PlaySpeed(1.0f);
  Setup(1, RED, static_cast<UNIT_TYPE>(23), 11, 5, 1.0f, 4.0f);
  Setup(2, RED, static_cast<UNIT_TYPE>(23), 11, 1, 1.0f, 4.0f);
  Move(1, {{6, 2}, {2, 14}});
  Move(2, {{5, 1}, {3, 11}});
  // 3
  Pause(kDemoWaitForScene, 0);
  fly(2);
  wait(1.5f);
  // 4
  lbot(3, 4, 10);
  wait(0.3f);
  Move(3, {{6, 8}, {8, 8}, {11, 11}});
  lbot(4, 4, 12);
  Move(4, {{4, 14}, {5, 17}, {6, 18}, {8, 18}});
  lbot(5, 3, 13);
  wait(0.3f);
  Move(5, {{3, 17}, {4, 20}});
  wait(2);
  // 5
  place(3);
  Pause(kDemoWaitForScene, 0);
  // Pose 3 is held until the running animations end, and only then does the view cut to pose 4.
  place(4);
  // 6
  const auto ship = [this](int id, int x, int y, int fx, int fy) {
    Setup2(id, GREEN, static_cast<UNIT_TYPE>(9), x, y, 1.0f, 8.0f, fx, fy);
  };
  ship(6, 13, 27, 9, 27);
  ship(7, 14, 28, 9, 29);
  ship(8, 14, 26, 9, 25);
  // 7
  PlaySpeed(0.3f);
  Move(6, {{7, 27}});
  Move(7, {{6, 28}});
  Move(8, {{8, 26}});
  wait(1);
  fly(5);
  // Holds back the cut to pose 6 until the flight to pose 5 has finished.
  Pause(kDemoWaitForCamera, 0);
  wait(0.5f);
  place(6);
  // 8
  Setup(9, RED, static_cast<UNIT_TYPE>(16), 4, 12, 1.0f, 8.0f);
  PlaySpeed(1.0f);
  Move(9, {{3, 15}});
  Pause(kDemoWaitForScene, 0);
  PlaySpeed(0.1f);
  fly(7);
  Pause(kDemoWaitForCamera, 0);
  // Half speed lasts to the end of this script. Both scripts set the speed to 1 near their start,
  // which undoes it on the next pass.
  PlaySpeed(0.5f);
  // 9
  fire(9, 7, 1);
  wait(0.5f);
  place(8);
  wait(0.4f);
  fire(4, 7, 0.2f);
  wait(0.4f);
  // 10
  fire(4, 8, 0.2f);
  fire(4, 7, 0);
  fire(4, 8, 0.2f);
  fire(4, 7, 0.2f);
  fire(4, 6, 0);
  fire(4, 8, 0);
  fire(5, 8, 0.2f);
  fire(5, 6, 0);
  fire(5, 7, 0);
  fire(5, 8, 0);
  fire(3, 6, 0);
  fire(3, 8, 0.2f);
  fire(3, 7, 0.2f);
  fire(3, 8, 0);
  wait(5);
  // 11
  place(9);
  fire(6, 5, 0);
  wait(0.8f);
  fire(8, 5, 1);
  wait(2);
  // 12
  place(10);
  fire(6, 1, 1);
  wait(0.8f);
  fire(8, 2, 1);
  wait(0.8f);
  fire(6, 9, 1);
  wait(2);
  // 13
  place(11);
  wait(10);
  for (int id = 1; id <= 9; ++id) Kill(id);
}

// Leaves mWait as it is, so a wait still running delays the first step of the restarted script.
void enPlayer::Reset() {
  mWork = mMaster;
}

void enPlayer::apiUpdate(float frameTime) {
  mWait -= frameTime;
  // Tested before the wait, so a wait placed last in a script would not delay the restart. The
  // restart takes up this call, and the first step plays in the next one.
  if (mWork.empty()) {
    XSmartLog::WriteInfo("memory statistics");
    XSmartLog::WriteInfo("\t\tallocations count:%i", allocCount);
    XSmartLog::WriteInfo("\t\tallocations amount:%i", allocSumm);
    XSmartLog::WriteInfo("\t\tunknown pointers:%i", unknownPointers);
    const enResourceManager* cache = engineResources();
    XSmartLog::WriteInfo("\t\tRL[Shared] size:%d",
                         cache ? static_cast<int>(cache->sharedList().size()) : 0);
    XSmartLog::WriteInfo("\t\tRL[Private] size:%d",
                         cache ? static_cast<int>(cache->privateList().size()) : 0);
    Initialize();
    return;
  }
  if (mWait > 0) return;
  enDemoView* view = mView;
  COMMAND_DATA& step = mWork.front();
  switch (step.code) {
    case kDemoWait:
      // Set, not added to, so any overrun of the previous wait is dropped. With a wait of 0.5 and
      // frames of 0.2, the next three calls leave 0.3, 0.1 and -0.1, and the third goes on to the
      // next step.
      mWait = step.amount;
      break;
    case kDemoFlyCamera:
      if (enCamera* camera = firstCamera()) {
        D3DXMATRIX m;
        for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = step.view[i];
        enCommandData cmd;
        cmd.Type = kAddEffectCommand;
        cmd.Destination = D3DXVECTOR3(m._41, m._42, m._43);
        // The command has no matrix, so the target pose is split: position in Destination, angles
        // in StartPoint. Without a camera the step is simply used up.
        eulerFromMatrix(&m, &cmd.StartPoint);
        cmd.EffectType = kCameraFlightToPose;
        enEffectParameters zero{};
        cmd.setParameters(&zero);
        camera->apiExecuteCommand(&cmd, 0);
      }
      break;
    case kDemoPlaceCamera:
      if (enCamera* camera = firstCamera()) {
        D3DXMATRIX m;
        for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = step.view[i];
        camera->setLocalTransform(&m);
      }
      break;
    case kDemoWaitForScene:
      // Returning without the pop keeps this step at the front, so the view is asked again on
      // every call until it is idle.
      if (view && view->isAnyAnimationActive()) return;
      break;
    case kDemoTimeScale:
      enTimer::TimeScale = step.amount;
      break;
    case kDemoWaitForCamera:
      if (view && !view->isCameraStopped()) return;
      break;
    default:
      // Sends the whole run of display orders in this one call, up to the next player step or the
      // end of the list. Without a view the orders are still consumed.
      while (!mWork.empty() && !isDemoPlayerCode(mWork.front().code)) {
        if (view) view->DoCommand(&mWork.front());
        mWork.pop_front();
      }
      // The loop has already popped what it sent. Falling through to the pop below would drop the
      // player step that ended the run, or pop an empty list.
      return;
  }
  mWork.pop_front();
}

}  // namespace Windows
