// The playback panel of the game screen: five speeds (the engine's time
// scale, remembered in "misc"/"combat_speed"), pause and play, skip, the
// in-game menu, the side and turn being played, and at the end of a replay
// restart and exit. Shown in the lower right corner while recorded commands
// play back; never run modally.
#pragma once

#include <memory>

#include "ui/dialogs/dialog.h"

namespace Windows {

class XLocalButton;
class XTextCtrl;
class XUiSprite;

class XCombatSpeedCtrl : public XDialog {
 public:
  static constexpr int WIDTH = 256;
  static constexpr int HEIGHT = 150;
  static constexpr int SPEEDS = 5;
  // The five speeds, in button order ("ps_4x_speed" gives 3.0).
  static constexpr float kSpeeds[SPEEDS] = {0.5f, 0.75f, 1.0f, 2.0f, 3.0f};

  XCombatSpeedCtrl();
  // Stores the speed, puts the time scale back to 1.0, disposes of the kept
  // children.
  ~XCombatSpeedCtrl() override;
  const char* GetWindowClassName() override { return "XCombatSpeedCtrl"; }
  int onDraw() override;
  // Lower right corner of the screen.
  int onResize() override;

  void SetPlayingSpeed(float speed);
  // Time scale 1.0 and the 1x button marked; the stored speed stays.
  void ResetPlayingSpeed();
  void EnableAll();
  int onB1();
  int onB2();
  int onB3();
  int onB4();
  int onB5();
  int onPause();
  int onPlay();
  // Space toggles pause and play.
  void CheckKeys();
  int onSkip();
  int onMenu();
  int onExit();
  // A replay has reached its end: restart and exit instead of skip, menu
  // and the turn label.
  void SwitchToEnd();
  int onRestart();
  void SetSideAndTurn(int side, int turn);

  std::unique_ptr<XUiSprite> mBackground;
  XLocalButton* mSpeed[SPEEDS] = {};
  XLocalButton *mPause = nullptr, *mPlay = nullptr, *mSkip = nullptr, *mMenu = nullptr,
               *mExit = nullptr, *mRestart = nullptr;
  std::unique_ptr<XUiSprite> mSide1, mSide2;
  int mSide = 0;
  XTextCtrl* mTurnLabel = nullptr;
  float mPlayingSpeed = 1.0f;
  int mAtEnd = 0;

 private:
  // Adds a kept child at the offset when it is not in the tree.
  void Place(XWin* child, int x, int y);
  int Speed(int n);
  void SetPause(int paused);
};

}  // namespace Windows
