// The tutorial player and its speech balloons.
#include "frontend/tutorial/mobdialog.h"

#include <algorithm>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "gamescreen/gamemain.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/unitlist.h"
#include "rules/data/basetypes.h"
#include "rules/game/gamedata.h"
#include "scene/base/variation.h"
#include "scene/camera/camera.h"
#include "scene/map/map.h"
#include "scene/node/commanddata.h"
#include "scene/view/x3dviewport.h"
#include "ui/controls/button.h"
#include "ui/controls/textctrl.h"
#include "ui/core/functor.h"
#include "ui/core/scrdata.h"
#include "ui/core/uiengine.h"

namespace Windows {

namespace {

// Camera commands: move to a point, fly along points, fly by an effect.
constexpr EN_COMMAND_TYPE kCameraMove{1};
constexpr EN_COMMAND_TYPE kCameraSpline{13};
constexpr EN_COMMAND_TYPE kCameraAddEffect{17};
constexpr EN_EFFECT_TYPE kCameraFlight{64};
// The effect the camera carries over one map.
constexpr EN_EFFECT_TYPE kIslandsCameraEffect{411};
constexpr const char* kIslandsMap = "islands4.map";
// Display orders: select and unselect a unit.
constexpr uint32_t kSelectOrder = 128;
constexpr uint32_t kUnselectOrder = 129;
// Script objects are scene nodes of id object id + 70000.
constexpr unsigned long kObjectIdBase = 70000;
// Buttons sit 50 pixels above the bottom edge, 105 and 210 from the right.
constexpr int kButtonBottom = 50;
constexpr int kButtonNear = 105;
constexpr int kButtonFar = 210;

XGameData* game() {
  XGameMain* screen = XGameMain::theGameMain;
  return screen ? screen->pGameData : nullptr;
}

D3DXVECTOR3 hexPoint(int x, int y) {
  D3DXVECTOR3 p;
  X3DViewport* view = X3DViewport::World;
  if (view && view->getMap()) view->getMap()->LogicToWorld(p, XPOS(x, y), nullptr);
  return p;
}

// A script may name a unit that is gone. That is logged and the order dropped, and the script
// carries on.
bool unitExists(int32_t id) {
  XGameData* g = game();
  if (g && g->all_units && g->all_units->Find(static_cast<unsigned int>(id))) return true;
  XSmartLog::WriteDebug("executin MOBScript. Unit %d not found.", id);
  return false;
}

void sendUnitOrder(uint32_t code, int32_t id, int32_t mode) {
  // The unit is checked first, so a missing one is logged even when there is no view.
  if (!unitExists(id) || !X3DViewport::World) return;
  COMMAND_DATA order;
  order.code = code;
  order.id = static_cast<uint32_t>(id);
  order.kind = mode;
  X3DViewport::World->DoCommand(&order);
}

void sendToCamera(enCommandData* cmd) {
  // Without a camera the command is dropped. The script does not hang on it, since Run counts a
  // missing camera as a finished move.
  if (enCamera* camera = X3DViewport::camera()) camera->apiExecuteCommand(cmd, 0);
}

void landFollowing(int on) {
  if (X3DViewport* view = X3DViewport::World) view->SetLandFollowingMode(on);
}

// The screen's bottom right corner, from the layout data.
XPoint screenCorner() {
  const XScrData* s = XScrData::GetScreenData();
  return XPoint{s->screenWidth, s->screenHeight};
}

}  // namespace

// ---- The balloon.

XBallonBox::XBallonBox(const char* text, MOB_BALLON_STYLE style, UNIT_TYPE speaker)
    : mStyle(style) {
  // The range check also guards the index into _units_data below. With a speaker the text is
  // narrower, 185 instead of 250, and starts 64 pixels further right to leave room for the
  // portrait.
  const bool withSpeaker = speaker >= 0 && speaker < U_EMPTY;
  mText = new XTextCtrlEx(text ? text : "", 0, withSpeaker ? 185 : 250, 10, font13, 0);
  Add(mText, false);
  mText->MoveTo(mLeft + (withSpeaker ? 118 : 54), mTop + 24);
  if (withSpeaker && !_units_data[speaker].picture.empty())
    mPortrait = CreateAlphaSprite(_units_data[speaker].picture.c_str());
  mTopImage = CreateAlphaSprite("8060.tga");
  mBottomImage = CreateAlphaSprite(style == MBS_RIGHT    ? "8061.tga"
                                   : style == MBS_CENTER ? "8064.tga"
                                                         : "8063.tga");
  // A balloon with a speaker is at least 70 high inside, so that a short text does not squeeze the
  // portrait.
  const int h = std::max(mText->GetTextHeight(), withSpeaker ? 70 : 0);
  // Counts the 8-pixel middle pieces. A text of 20 without a speaker gives 28 / 8 - 1 = 2 and a
  // balloon 116 high; with a speaker 70 applies, giving 78 / 8 - 1 = 8 and 164. A height of 0
  // gives 0 pieces.
  const int n = (h + 8) / 8 - 1;
  for (int k = 0; k < n; ++k) mMiddle.push_back(CreateAlphaSprite("8062.tga"));
  mRight = mLeft + WIDTH;
  mBottom = mTop + 100 + 8 * n;
}

int XBallonBox::onDraw() {
  const float x = static_cast<float>(mLeft);
  if (mTopImage) mTopImage->draw(x, static_cast<float>(mTop));
  int y = mTop + 16;
  for (auto& middle : mMiddle) {
    if (middle) middle->draw(x, static_cast<float>(y));
    // Advances even when a piece has no image, so the bottom image stays where the size from the
    // constructor expects it.
    y += 8;
  }
  if (mBottomImage) mBottomImage->draw(x, static_cast<float>(y));
  if (mPortrait) mPortrait->draw(x + 48, static_cast<float>(mTop + 20));
  return XWin::onDraw();
}

// ---- The player.

XMOBDialog::XMOBDialog(const char* script) {
  // A valid position even if ReadScript fails and leaves the list empty.
  mCurrent = mCommands.end();
  isMobOn = 1;
  mCorner = CreateAlphaSprite("Mob_corner_bacground.tga");
  // The buttons must exist before RunScript below, which sets mNext's state without a check.
  mNext = new XLocalButton(makeFunctor(*this, &XMOBDialog::onNextKey), "mb_mob_next");
  mRepeat = new XLocalButton(makeFunctor(*this, &XMOBDialog::onReplay), "mb_mob_repeat");
  mPlay = new XLocalButton(makeFunctor(*this, &XMOBDialog::onStart), "mb_mob_play");
  mSkip = new XLocalButton(makeFunctor(*this, &XMOBDialog::onSkip), "mb_mob_skip");
  ReadScript(script);
  MoveTo(0, 0);
  if (enCamera* camera = X3DViewport::camera()) {
    // Done before the first step runs, so that the reset cannot wipe out a camera command of the
    // script.
    camera->resetEffectsAndScripts();
    const X3DViewport* view = X3DViewport::World;
    const char* map = view ? view->getCurrentMapName() : nullptr;
    if (map && std::strcmp(map, kIslandsMap) == 0) {
      enEffectParameters zero{};
      camera->apiAddEffect(kIslandsCameraEffect, &zero);
    }
  }
  RunScript();
}

XMOBDialog::~XMOBDialog() {
  // Hidden buttons have no parent and would not be disposed of with the dialog's children, so all
  // four are released here.
  for (XLocalButton* b : {mNext, mRepeat, mPlay, mSkip})
    if (b) b->Invalidate();
  mBallons.clear();
  mCommands.clear();
  isMobOn = 0;
}

void XMOBDialog::ReadScript(const char* name) {
  std::list<MOB_CMD> commands;
  if (!ReadMOBScript(name, commands)) return;
  // Replaced only after a successful read. The old iterator pointed into the old list, so it is
  // set anew at once.
  mCommands = std::move(commands);
  mCurrent = mCommands.begin();
}

int XMOBDialog::ParseLine(const char* line) {
  return ParseMOBLine(line, mCommands);
}

bool XMOBDialog::Shown(const XLocalButton* b) {
  // Having a parent is what marks a button as visible; the object itself lives as long as the
  // dialog.
  return b && b->mParent;
}

void XMOBDialog::ShowButton(XLocalButton* b, int fromRight) {
  if (!b) return;
  if (!b->mParent) Add(b, true);
  const XPoint corner = screenCorner();
  // On a 1024 x 768 screen the near button lands at (919, 718) and the far one at (814, 718).
  b->MoveTo(corner.x - fromRight, corner.y - kButtonBottom);
}

void XMOBDialog::HideButton(XLocalButton* b) {
  if (Shown(b)) b->Remove();
}

void XMOBDialog::RunScript() {
  mTimer = 0;
  mTimerRunning = 0;
  mWaitCamera = 0;
  mSkipping = 0;
  mCurrent = mCommands.begin();
  // Repeat and play share their two places with skip and next, so one pair has to go before the
  // other appears.
  HideButton(mRepeat);
  HideButton(mPlay);
  ShowButton(mNext, kButtonNear);
  mNext->mState = XLocalButton::STATE_DISABLED;
  ShowButton(mSkip, kButtonFar);
  PlayScript();
}

void XMOBDialog::PlayScript() {
  // Drops input that was buffered before this step, so that it does not act on the next one.
  if (enEngine::theEngine && enEngine::theEngine->mInput)
    enEngine::theEngine->mInput->flushBuffers();
  if (enCamera* camera = X3DViewport::camera()) camera->setLandFollowingMode(0);
  if (X3DViewport* view = X3DViewport::World) view->setCenteringMode(0);
  mNext->mState = XLocalButton::STATE_DISABLED;
  // A step the player starts ends the wait that was running.
  mTimerRunning = 0;
  mWaitCamera = 0;
  const MOB_CMD* lastCamera = nullptr;
  while (mCurrent != mCommands.end()) {
    // The position moves on before the command runs; when a command waits, the next call resumes
    // after it and does not repeat it.
    const MOB_CMD& cmd = *mCurrent++;
    if (mSkipping && cmd.command == MOB_SET_CAMERA) {
      // While skipping, only the last camera position matters; it is set once at the end instead
      // of jumping through them all. The pointer stays good because the list does not change
      // during the loop.
      lastCamera = &cmd;
      continue;
    }
    // No command waits while skipping, so a skipped script runs to its end in this one call.
    if (Execute(cmd)) return;
  }
  HideButton(mNext);
  HideButton(mSkip);
  landFollowing(1);
  // A script played to its end stays open for play or repeat; a skipped one closes straight away.
  if (!mSkipping) {
    ShowButton(mPlay, kButtonNear);
    ShowButton(mRepeat, kButtonFar);
    return;
  }
  if (lastCamera) {
    if (enCamera* camera = X3DViewport::camera()) camera->setLocalTransform(&lastCamera->matrix);
  }
  BreakLoop();
}

bool XMOBDialog::Execute(const MOB_CMD& cmd) {
  X3DViewport* view = X3DViewport::World;
  // When skipping, camera moves, selections, balloons and pauses are left out, but the commands
  // that unselect and hide still run, so what was shown before the skip is cleared away.
  const bool acts = !mSkipping;
  switch (cmd.command) {
    case MOB_SET_CAMERA:
      if (enCamera* camera = X3DViewport::camera()) camera->setLocalTransform(&cmd.matrix);
      return false;
    case MOB_MOVE_CAMERA: {
      if (!acts) return false;
      // Run polls the camera and continues the script once it has no active commands.
      mWaitCamera = 1;
      enCommandData move;
      move.Type = kCameraMove;
      if (cmd.values.size() >= 2) move.Destination = hexPoint(cmd.values[0], cmd.values[1]);
      sendToCamera(&move);
      return true;
    }
    case MOB_FLY_CAMERA: {
      if (!acts) return false;
      mWaitCamera = 1;
      enCommandData fly;
      fly.Type = kCameraAddEffect;
      // The matrix holds the end of the flight: its fourth row is the position, and the rotation
      // travels as angles in StartPoint.
      fly.Destination = D3DXVECTOR3(cmd.matrix._41, cmd.matrix._42, cmd.matrix._43);
      eulerFromMatrix(&cmd.matrix, &fly.StartPoint);
      fly.EffectType = kCameraFlight;
      enEffectParameters zero{};
      fly.setParameters(&zero);
      sendToCamera(&fly);
      return true;
    }
    case MOB_FLY_CAMERA_POINTS: {
      if (!acts) return false;
      // Set even without points: nothing is sent then, and Run goes on as soon as the camera is
      // idle.
      mWaitCamera = 1;
      // A flight needs a point to start from; without one the camera stays.
      if (!cmd.points.empty()) {
        enCommandData fly;
        fly.Type = kCameraSpline;
        fly.setPoints(cmd.points.data(), nullptr, static_cast<uint32_t>(cmd.points.size()));
        fly.StartPoint = cmd.points.front();
        sendToCamera(&fly);
      }
      return true;
    }
    case MOB_SELECT_UNIT:
    case MOB_SELECT_UNIT2:
      if (acts) sendUnitOrder(kSelectOrder, cmd.param, cmd.command == MOB_SELECT_UNIT ? 0 : 2);
      return false;
    case MOB_UNSELECT_UNIT:
    case MOB_UNSELECT_UNIT2:
      sendUnitOrder(kUnselectOrder, cmd.param, 0);
      return false;
    case MOB_SELECT_COUNTRY:
      if (acts && view) view->animateBorder(1, static_cast<unsigned long>(cmd.param));
      return false;
    case MOB_UNSELECT_COUNTRY:
      if (view) view->animateBorder(0, static_cast<unsigned long>(cmd.param));
      if (XGameMain::theGameMain)
        XGameMain::theGameMain->RefreshColor(static_cast<unsigned int>(cmd.param), true);
      return false;
    case MOB_SELECT_CITY:
    case MOB_UNSELECT_CITY: {
      // Cities are only looked up, to log a wrong id; nothing changes on the map.
      if (!acts && cmd.command == MOB_SELECT_CITY) return false;
      XGameData* g = game();
      if (!g || !g->country_list || cmd.param < 1 ||
          !g->country_list->GetCountryByCityID(static_cast<unsigned int>(cmd.param)))
        XSmartLog::WriteDebug("executin MOBScript. City %d not found.", cmd.param);
      return false;
    }
    case MOB_SHOW_OBJECT: {
      // An arrow needs seven values: 1 is the height of both ends, 3 and 4 the hex it starts from,
      // 5 and 6 the hex it ends at; 0 and 2 are passed on to the view. With 10, 12, 14, 12 in the
      // last four it runs from hex (10, 12) to (14, 12).
      if (cmd.object != MOB_OBJECT_ARROW || cmd.values.size() < 7 || !view) return false;
      D3DXVECTOR3 ends[2] = {hexPoint(cmd.values[3], cmd.values[4]),
                             hexPoint(cmd.values[5], cmd.values[6])};
      ends[0].y = ends[1].y = static_cast<float>(cmd.values[1]);
      view->addStrategicArrow(ends, static_cast<float>(cmd.values[2]),
                              static_cast<uint32_t>(cmd.values[0]),
                              kObjectIdBase + static_cast<unsigned long>(cmd.param));
      return false;
    }
    case MOB_HIDE_OBJECT:
      // The same sum as when showing: object 3 was added as 70003 and is removed as 70003.
      if (view) view->removeEffect(kObjectIdBase + static_cast<unsigned long>(cmd.param));
      return false;
    case MOB_SHOW_BALLON:
      if (acts) ShowBallon(cmd);
      return false;
    case MOB_HIDE_BALLON:
      HideBallon(cmd.param);
      return false;
    case MOB_PAUSE:
      if (!acts) return false;
      // A time of 0 or less waits for the player, so neither wait flag is set and Next is enabled.
      // Otherwise the time is in milliseconds: 2500 sets the timer to 2.5.
      if (cmd.time <= 0) {
        mNext->mState = XLocalButton::STATE_NORMAL;
      } else {
        mNext->mState = XLocalButton::STATE_DISABLED;
        mTimer = static_cast<float>(cmd.time) / 1000.0f;
        mTimerRunning = 1;
      }
      return true;
    default:
      return false;
  }
}

void XMOBDialog::ShowBallon(const MOB_CMD& cmd) {
  auto* box = new XBallonBox(cmd.text, cmd.style, cmd.speaker);
  Add(box, false);
  int x = 0, y = 0;
  if (const enCamera* camera = X3DViewport::camera()) {
    const D3DXVECTOR3 world = hexPoint(cmd.x, cmd.y);
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &camera->viewMatrix(), &camera->projectionMatrix());
    D3DXVECTOR3 p;
    // Divides by w, so x and y come out from -1 to 1 for points in view.
    D3DXVec3TransformCoord(&p, &world, &viewProjection);
    const float w = static_cast<float>(camera->viewport().Width);
    const float h = static_cast<float>(camera->viewport().Height);
    // Maps that range to pixels, with y turned over because screen rows count downwards. At 1024 x
    // 768 the point (0.5, 0.5) gives x = 768 and y = 192.
    x = static_cast<int>((p.x * w + w) / 2);
    y = static_cast<int>(h * (1 - p.y) / 2);
  }
  const int w = box->width(), h = box->height();
  // The style decides which part of the bottom edge touches the point. For x = 768 the 360 wide
  // box starts at 408, 588 or 768. The place is worked out once, when the balloon is shown.
  switch (cmd.style) {
    case MBS_RIGHT:
      box->MoveTo(x - w, y - h);
      break;
    case MBS_CENTER:
      box->MoveTo(x - w / 2, y - h);
      break;
    default:
      box->MoveTo(x, y - h);
      break;
  }
  mBallons.push_back({box, cmd.param});
}

void XMOBDialog::HideBallon(int32_t id) {
  for (auto it = mBallons.begin(); it != mBallons.end(); ++it) {
    if (it->id != id) continue;
    it->box->Remove();
    mBallons.erase(it);
    // Leaves at once, as the erased iterator must not be advanced. If two balloons share an id,
    // one call removes the older; an unknown id does nothing.
    return;
  }
}

void XMOBDialog::RemoveBallons() {
  for (BALLON_REC& r : mBallons) r.box->Remove();
  mBallons.clear();
}

int XMOBDialog::Run() {
  // Counts down even when no pause is running; mTimerRunning alone decides whether running out
  // means anything.
  mTimer -= uiFrameStep();
  if (mTimer < 0 && mTimerRunning) {
    // Cleared before PlayScript, which may start another timed pause and set it again.
    mTimerRunning = 0;
    PlayScript();
  }
  const enCamera* camera = X3DViewport::camera();
  // This is also how a skip takes effect: onSkip sets mWaitCamera, and the script runs on from
  // here once the camera is idle.
  if (mWaitCamera && (!camera || camera->ActiveCommandsCount == 0)) {
    mWaitCamera = 0;
    PlayScript();
  }
  return 0;
}

int XMOBDialog::onDraw() {
  const XPoint corner = screenCorner();
  if (mCorner)
    mCorner->draw(static_cast<float>(corner.x - mCorner->width()),
                  static_cast<float>(corner.y - mCorner->height()));
  return XWin::onDraw();
}

int XMOBDialog::onAnyKeyDown() {
  // Escape follows the buttons on show: skip while the script runs, replay once it has ended.
  if (isKeyDown(KEY_ESCAPE)) {
    if (Shown(mSkip))
      onSkip();
    else
      onReplay();
  }
  if (isKeyDown(KEY_RETURN) || isKeyDown(KEY_SPACE)) {
    // Only the presence of Next is tested, not its state, so these keys also cut short a timed
    // pause or a camera wait.
    if (Shown(mNext))
      PlayScript();
    else
      BreakLoop();
  }
  return 0;
}

int XMOBDialog::onNextKey() {
  PlayScript();
  return 0;
}

int XMOBDialog::onReplay() {
  // RunScript leaves balloons alone, so those of the last run have to go first.
  RemoveBallons();
  RunScript();
  return 0;
}

int XMOBDialog::onStart() {
  BreakLoop();
  return 0;
}

int XMOBDialog::onSkip() {
  mTimerRunning = 0;
  // Nothing is played here; the flag hands over to Run, so a flight under way finishes first.
  // mSkipping stays set until RunScript clears it.
  mWaitCamera = 1;
  mSkipping = 1;
  mNext->mState = XLocalButton::STATE_DISABLED;
  return 0;
}

}  // namespace Windows
