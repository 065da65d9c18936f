// The combat speed control (speeds, pause and play, the end of a replay, the
// stored speed) and the victory dialog (its buttons by mask, their layout,
// the answers as bits, the jingle wait on the recording sound controller).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/timer.h"
#include "engine/sound/soundcontroller.h"
#include "frontend/frontend.h"
#include "frontend/panels/combatspeedctrl.h"
#include "frontend/victorydialog.h"
#include "gamescreen_fixture.h"
#include "platform/settings/profile.h"
#include "ui/controls/button.h"
#include "ui/controls/textctrl.h"

namespace {

using namespace Windows;
using gamescreentest::GameScreenTest;

// Drives the controls by calling their handlers directly and reading back the state they change,
// without simulated clicks. SetUp makes a new screen before each test body, because pausing shows
// in the screen's mPlaybackPaused while the speed goes to the global enTimer::TimeScale. A control
// or dialog is created with new and finished with Invalidate, which for the speed control also
// resets the time scale and stores the chosen speed. The disabled speed button marks the current
// speed, so disabledSpeeds normally returns one index.
class EndOfGame : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    newScreen();
  }
  static bool disabled(const XLocalButton* b) { return b->mState == XLocalButton::STATE_DISABLED; }
  static std::vector<int> disabledSpeeds(const XCombatSpeedCtrl& c) {
    std::vector<int> out;
    for (int i = 0; i < XCombatSpeedCtrl::SPEEDS; ++i)
      if (disabled(c.mSpeed[i])) out.push_back(i);
    return out;
  }
};

TEST_F(EndOfGame, SpeedsPauseAndTheStoredSpeed) {
  auto* c = new XCombatSpeedCtrl;
  EXPECT_EQ(c->mPlayingSpeed, 1.0f);
  EXPECT_EQ(disabledSpeeds(*c), std::vector<int>{2});
  // Handler numbers start at 1 and indices at 0: onB5 disables index 4.
  c->onB5();
  EXPECT_EQ(enTimer::TimeScale, 3.0f);
  EXPECT_EQ(disabledSpeeds(*c), std::vector<int>{4});

  // Pause and play swap places: the one not on offer is detached, so its mParent is null.
  c->onPause();
  EXPECT_EQ(screen->mPlaybackPaused, 1);
  EXPECT_EQ(c->mPause->mParent.get(), nullptr);
  EXPECT_NE(c->mPlay->mParent.get(), nullptr);
  c->onB2();  // a speed resumes
  EXPECT_EQ(screen->mPlaybackPaused, 0);
  EXPECT_EQ(enTimer::TimeScale, 0.75f);
  EXPECT_NE(c->mPause->mParent.get(), nullptr);

  // The reset puts the time scale and the buttons back to 1.0 but leaves mPlayingSpeed at 0.75,
  // which is what lets the next call restore it.
  c->ResetPlayingSpeed();
  EXPECT_EQ(enTimer::TimeScale, 1.0f);
  EXPECT_EQ(disabledSpeeds(*c), std::vector<int>{2});
  c->SetPlayingSpeed(c->mPlayingSpeed);  // the player's choice comes back
  EXPECT_EQ(enTimer::TimeScale, 0.75f);

  c->SetSideAndTurn(2, 7);
  EXPECT_EQ(c->mSide, 2);
  EXPECT_NE(c->mTurnLabel->mParent.get(), nullptr);
  c->Invalidate();
  EXPECT_EQ(enTimer::TimeScale, 1.0f);
  // The 1.0f is only the fallback for a missing entry, so reading 0.75 shows that the speed was
  // written.
  EXPECT_EQ(enVelkorProfile::GetFloat("misc", "combat_speed", 1.0f), 0.75f);
  auto* again = new XCombatSpeedCtrl;
  EXPECT_EQ(disabledSpeeds(*again), std::vector<int>{1});
  again->Invalidate();
}

TEST_F(EndOfGame, AtTheEndOfAReplayNothingResumes) {
  auto* c = new XCombatSpeedCtrl;
  c->SetSideAndTurn(1, 3);
  c->SwitchToEnd();
  EXPECT_EQ(screen->mPlaybackPaused, 1);
  EXPECT_EQ(c->mAtEnd, 1);
  EXPECT_EQ(c->mSide, 0);
  // The casts give the list one element type, since the members point to different window classes.
  for (XWin* gone : {static_cast<XWin*>(c->mSkip), static_cast<XWin*>(c->mMenu),
                     static_cast<XWin*>(c->mTurnLabel), static_cast<XWin*>(c->mPause)})
    EXPECT_EQ(gone->mParent.get(), nullptr);
  EXPECT_NE(c->mRestart->mParent.get(), nullptr);
  EXPECT_NE(c->mExit->mParent.get(), nullptr);
  c->onPlay();
  c->onB4();  // changes the speed only
  EXPECT_EQ(screen->mPlaybackPaused, 1);
  EXPECT_EQ(enTimer::TimeScale, 2.0f);
  c->Invalidate();
}

TEST_F(EndOfGame, VictoryButtonsByMaskLaidOutInTheirOrder) {
  // The demo's buttons, at their sizes.
  XLocalButton::button_hash_table.Restore(UI_DEMO_LOCAL "buttons.txt");
  struct Case {
    int mask;
    std::vector<std::string> keys;
  };
  // 0x04 brings the exit button, 0x40 OK, 0x80 revenge, 0x02 play again, 0x08 finish them and 0x10
  // play next; 0x01 and 0x20 together bring the first two. The row does not follow bit order: in
  // 0xA5 exit (0x04) stands after revenge (0x80).
  const std::vector<Case> cases = {
      {0x25, {"vs_save_replay", "vs_statistics", "vs_exit"}},
      {0x61, {"vs_save_replay", "vs_statistics", "mb_ok"}},
      {0xA5, {"vs_save_replay", "vs_statistics", "igm_revenge", "vs_exit"}},
      {0x04, {"vs_exit"}},
      {0x27, {"vs_save_replay", "vs_statistics", "vs_play_again", "vs_exit"}},
      {0x2D, {"vs_save_replay", "vs_statistics", "vs_finish_them", "vs_exit"}},
      {0x35, {"vs_save_replay", "vs_statistics", "vs_playnext", "vs_exit"}},
  };
  for (const Case& c : cases) {
    // The trace prints the mask in decimal, so 0x25 appears as 37.
    SCOPED_TRACE(c.mask);
    auto* d = new XVictoryDialog(c.mask, ALIENS, true, -1);
    std::vector<XLocalButton*> buttons;
    for (auto& child : d->mChildren)
      if (auto* b = dynamic_cast<XLocalButton*>(child.get())) buttons.push_back(b);
    ASSERT_EQ(buttons.size(), c.keys.size());
    // Gaps of 20 lie only between buttons: three buttons give 40 plus their widths.
    int total = 20 * static_cast<int>(buttons.size() - 1);
    for (XLocalButton* b : buttons) total += b->width();
    int x = d->mLeft + (XVictoryDialog::WIDTH - total) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
      XLocalButton* b = buttons[i];
      EXPECT_EQ(b->mRectLog.Key(), c.keys[i]);
      EXPECT_EQ(b->mLeft, x);
      EXPECT_EQ(b->mTop, d->mTop + 390);
      x += b->width() + 20;
    }
    // The row stays inside the dialog.
    EXPECT_GE(buttons.front()->mLeft, d->mLeft);
    EXPECT_LE(buttons.back()->mRight, d->mRight);
    d->Invalidate();
  }
}

TEST_F(EndOfGame, TheAnswerIsTheBitOfTheClosingButton) {
  auto* d = new XVictoryDialog(0x3F, HUMANS, true, 0);
  EXPECT_EQ(d->mChosen, 0);
  d->onSaveReplay();
  d->onStats();
  EXPECT_EQ(d->mChosen, 0);  // both keep the dialog open
  d->onPlayNext();
  EXPECT_EQ(d->mChosen, 16);
  // An answer replaces the one before it: after 16 this gives 128, not 144. The handler answers
  // even though the mask 0x3F lacks bit 0x80.
  d->onRevenge();
  EXPECT_EQ(d->mChosen, 128);
  d->onOk();
  EXPECT_EQ(d->mChosen, 64);
  d->Invalidate();
}

TEST_F(EndOfGame, TheJingleIsWaitedFor) {
  // The recording screen does not queue its sounds: queue the jingle here and
  // let it end after a few frames.
  int frames = 0;
  enSoundController* sounds = mEngine->mSoundController;
  sounds->PlaySoundA(EN_EFFECT_TYPE{609});
  // The hook must be set before the dialog is created, because the wait happens inside the
  // constructor.
  mEngine->onPass = [&] {
    if (++frames == 3) sounds->mEffectQueue.clear();
  };
  auto* d = new XVictoryDialog(0x04, ALIENS, false, 5);
  // Without the wait, frames would still be below 3 here.
  EXPECT_GE(frames, 3);
  EXPECT_TRUE(sounds->mEffectQueue.empty());
  d->Invalidate();
}

}  // namespace
