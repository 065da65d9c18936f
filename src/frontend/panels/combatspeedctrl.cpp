// The playback panel.
#include "frontend/panels/combatspeedctrl.h"

#include <string>

#include "engine/base/timer.h"
#include "gamescreen/gamemain.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "scene/view/x3dviewport.h"
#include "ui/controls/button.h"
#include "ui/controls/textctrl.h"
#include "ui/core/functor.h"
#include "ui/core/scrdata.h"
#include "ui/core/uigraphics.h"

namespace Windows {

namespace {

constexpr int kSpaceKey = 57;
constexpr unsigned long kLabelColour = 0x00FFD78C;

void centring(int on) {
  if (X3DViewport::World) X3DViewport::World->setCenteringMode(on);
}

}  // namespace

// Reads the stored speed and marks its button, but leaves the time scale alone; SetPlayingSpeed is
// what applies a speed.
XCombatSpeedCtrl::XCombatSpeedCtrl() {
  mPlayingSpeed = enVelkorProfile::GetFloat("misc", "combat_speed", 1.0f);
  mBackground = CreateAlphaSprite("play_speed_background.tga");
  // Handlers, button names and kSpeeds share one index, so a change of order must be made in all
  // three.
  int (XCombatSpeedCtrl::*speeds[SPEEDS])() = {&XCombatSpeedCtrl::onB1, &XCombatSpeedCtrl::onB2,
                                               &XCombatSpeedCtrl::onB3, &XCombatSpeedCtrl::onB4,
                                               &XCombatSpeedCtrl::onB5};
  const char* keys[SPEEDS] = {"ps_1x2_speed", "ps_3x4_speed", "ps_1x_speed", "ps_2x_speed",
                              "ps_4x_speed"};
  for (int i = 0; i < SPEEDS; ++i) {
    mSpeed[i] = new XLocalButton(makeFunctor(*this, speeds[i]), keys[i]);
    Add(mSpeed[i], false);
    mSpeed[i]->MoveTo(mLeft + 15 + 45 * i, mTop + 55);
  }
  mPause = new XLocalButton(makeFunctor(*this, &XCombatSpeedCtrl::onPause), "ps_pause");
  mPlay = new XLocalButton(makeFunctor(*this, &XCombatSpeedCtrl::onPlay), "ps_play");
  mSkip = new XLocalButton(makeFunctor(*this, &XCombatSpeedCtrl::onSkip), "mb_mob_skip");
  mMenu = new XLocalButton(makeFunctor(*this, &XCombatSpeedCtrl::onMenu), "ps_menu");
  mExit = new XLocalButton(makeFunctor(*this, &XCombatSpeedCtrl::onExit), "vs_exit");
  mRestart = new XLocalButton(makeFunctor(*this, &XCombatSpeedCtrl::onRestart), "mt_restart");
  // Only the buttons of a running playback go into the tree now. mPlay, mExit and mRestart have no
  // parent until onPause or SwitchToEnd places them.
  Place(mPause, 105, 94);
  Place(mSkip, 15, 94);
  Place(mMenu, 147, 94);
  // An exact comparison: a stored speed that is not one of the five leaves every speed button
  // enabled.
  for (int i = 0; i < SPEEDS; ++i)
    if (mPlayingSpeed == kSpeeds[i]) mSpeed[i]->mState = XLocalButton::STATE_DISABLED;
  mSide1 = CreateAlphaSprite("800F.tga");
  mSide2 = CreateAlphaSprite("800E.tga");
  mTurnLabel = new XTextCtrl("", kLabelColour, font13);
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;
  onResize();
}

// The kept children are disposed of by hand because some are out of the tree at any moment, such
// as mExit during playback or mPause at the end. Each is taken from its parent before it is
// invalidated. The speed buttons, added without the keep flag, are not listed.
XCombatSpeedCtrl::~XCombatSpeedCtrl() {
  enVelkorProfile::WriteFloat("misc", "combat_speed", mPlayingSpeed);
  enTimer::TimeScale = 1.0f;
  for (XWin* kept :
       {static_cast<XWin*>(mPause), static_cast<XWin*>(mPlay), static_cast<XWin*>(mExit),
        static_cast<XWin*>(mRestart), static_cast<XWin*>(mMenu), static_cast<XWin*>(mSkip),
        static_cast<XWin*>(mTurnLabel)}) {
    if (!kept) continue;
    if (kept->mParent) kept->Remove();
    if (kept->mValid) kept->Invalidate();
  }
}

// Can be called again for a child already shown, which is then only moved; SetSideAndTurn relies
// on this at each call.
void XCombatSpeedCtrl::Place(XWin* child, int x, int y) {
  if (!child) return;
  if (!child->mParent) Add(child, true);
  child->MoveTo(mLeft + x, mTop + y);
}

// Side 0 draws no side picture, 1 draws mSide1 and any other value mSide2. The pictures come
// before the base class's drawing.
int XCombatSpeedCtrl::onDraw() {
  if (mBackground) mBackground->draw(static_cast<float>(mLeft), static_cast<float>(mTop));
  XUiSprite* side = mSide == 1 ? mSide1.get() : mSide ? mSide2.get() : nullptr;
  if (side) side->draw(static_cast<float>(mLeft + 26), static_cast<float>(mTop + 34));
  return XWin::onDraw();
}

int XCombatSpeedCtrl::onResize() {
  const XScrData* screen = XScrData::GetScreenData();
  if (screen) MoveTo(screen->screenWidth - WIDTH, screen->screenHeight - HEIGHT);
  return 0;
}

void XCombatSpeedCtrl::EnableAll() {
  for (XLocalButton* b : mSpeed)
    if (b && b->mState == XLocalButton::STATE_DISABLED) b->mState = XLocalButton::STATE_NORMAL;
}

// The disabled state doubles as the mark of the current speed, so all buttons are released before
// the matching one is disabled. An unlisted speed such as 1.5 is logged and marks no button, but
// still becomes the time scale and the value the destructor stores.
void XCombatSpeedCtrl::SetPlayingSpeed(float speed) {
  mPlayingSpeed = speed;
  EnableAll();
  bool known = false;
  for (int i = 0; i < SPEEDS; ++i)
    if (speed == kSpeeds[i]) {
      mSpeed[i]->mState = XLocalButton::STATE_DISABLED;
      known = true;
    }
  if (!known)
    QN_assert_failed("0 && \"Only 0.5 / 0.75 / 1.0 / 2.0 / 3.0 speed is supported\"", __FILE__,
                     __LINE__);
  enTimer::TimeScale = speed;
}

void XCombatSpeedCtrl::ResetPlayingSpeed() {
  enTimer::TimeScale = 1.0f;
  EnableAll();
  // Index 2 is 1.0 in kSpeeds. mPlayingSpeed is left as it was, so the destructor still stores the
  // player's choice.
  mSpeed[2]->mState = XLocalButton::STATE_DISABLED;
}

// Choosing a speed also resumes a paused playback. At the end of a replay onPlay does nothing, but
// the speed is still set. n must be 0 to 4, as it is not checked.
int XCombatSpeedCtrl::Speed(int n) {
  onPlay();
  SetPlayingSpeed(kSpeeds[n]);
  return 0;
}
int XCombatSpeedCtrl::onB1() {
  return Speed(0);
}
int XCombatSpeedCtrl::onB2() {
  return Speed(1);
}
int XCombatSpeedCtrl::onB3() {
  return Speed(2);
}
int XCombatSpeedCtrl::onB4() {
  return Speed(3);
}
int XCombatSpeedCtrl::onB5() {
  return Speed(4);
}

void XCombatSpeedCtrl::SetPause(int paused) {
  if (XGameMain::theGameMain) XGameMain::theGameMain->mPlaybackPaused = paused;
}

// Pause and play share one spot, and which of them has a parent is the panel's record of its
// state; CheckKeys reads it from there.
int XCombatSpeedCtrl::onPause() {
  if (mPause->mParent) mPause->Remove();
  Place(mPlay, 105, 94);
  centring(0);
  SetPause(1);
  return 0;
}

// The speed buttons, skip and the space key all come through here, so the mAtEnd test keeps them
// from clearing the pause set by SwitchToEnd or putting mPause among the end buttons. Both buttons
// are removed first, so the call works from either state.
int XCombatSpeedCtrl::onPlay() {
  if (mAtEnd) return 0;
  if (mPause->mParent) mPause->Remove();
  if (mPlay->mParent) mPlay->Remove();
  Place(mPause, 105, 94);
  centring(1);
  SetPause(0);
  return 0;
}

void XCombatSpeedCtrl::CheckKeys() {
  if (!isKeyDown(kSpaceKey)) return;
  // At the end neither button has a parent, so space leads to onPlay, which returns at once.
  if (mPause->mParent)
    onPause();
  else
    onPlay();
}

// Playback is resumed first, so a skip made during a pause doesn't leave the pause flag set.
int XCombatSpeedCtrl::onSkip() {
  onPlay();
  if (XGameMain::theGameMain) XGameMain::theGameMain->onSkipMovement();
  return 0;
}

int XCombatSpeedCtrl::onMenu() {
  if (XGameMain::theGameMain) XGameMain::theGameMain->onMainMenu();
  return 0;
}

int XCombatSpeedCtrl::onExit() {
  SetPause(0);
  if (XGameMain::theGameMain) XGameMain::theGameMain->ExitFromGame();
  return 0;
}

// Swaps the button set and holds the playback paused. mAtEnd stays 1 until onRestart, which undoes
// these steps; the speed buttons remain.
void XCombatSpeedCtrl::SwitchToEnd() {
  for (XWin* w :
       {static_cast<XWin*>(mPause), static_cast<XWin*>(mPlay), static_cast<XWin*>(mTurnLabel),
        static_cast<XWin*>(mSkip), static_cast<XWin*>(mMenu)})
    if (w->mParent) w->Remove();
  centring(0);
  SetPause(1);
  mSide = 0;
  mAtEnd = 1;
  Place(mRestart, 15, 94);
  Place(mExit, 126, 94);
}

// Places the buttons itself, since onPlay would return while mAtEnd is set. The old units, the
// pause and mAtEnd are cleared before ShowReplay, so the replay starts with the panel already in
// its playing state. The turn label returns with the next SetSideAndTurn.
int XCombatSpeedCtrl::onRestart() {
  if (mExit->mParent) mExit->Remove();
  if (mRestart->mParent) mRestart->Remove();
  Place(mSkip, 15, 94);
  Place(mMenu, 147, 94);
  Place(mPause, 105, 94);
  centring(1);
  XGameMain* screen = XGameMain::theGameMain;
  if (screen) screen->RemoveUnits();
  SetPause(0);
  mAtEnd = 0;
  if (screen) screen->ShowReplay(screen->mReplayFile);
  return 0;
}

void XCombatSpeedCtrl::SetSideAndTurn(int side, int turn) {
  mSide = side;
  const std::string text = std::to_string(turn);
  Place(mTurnLabel, 53, 37);
  mTurnLabel->SetText(text.c_str());
}

}  // namespace Windows
