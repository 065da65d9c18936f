// The dialog shown when a game ends: the race's picture of victory or defeat
// in its frame, the score of a won mission, and the buttons the caller's mask
// asks for. Saving a replay and the statistics keep it open; every other
// button closes it and leaves its bit as the answer. It waits for the jingle
// before it is shown and plays the victory or defeat track while it is open.
#pragma once

#include <memory>

#include "engine/base/effecttype.h"
#include "gamescreen/seams/frontend.h"
#include "rules/board/player.h"
#include "ui/dialogs/dialog.h"

namespace Windows {

class XUiSprite;

// Runs until the sound effect is neither playing nor queued.
class XInvisiblePlayingDialog : public XDialog {
 public:
  const char* GetWindowClassName() override { return "XInvisiblePlayingDialog"; }
  explicit XInvisiblePlayingDialog(EN_EFFECT_TYPE effect) : mEffect(effect) {}
  int Run() override;

  EN_EFFECT_TYPE mEffect;
};

class XVictoryDialog : public XDialog {
 public:
  static constexpr int WIDTH = 590;
  static constexpr int HEIGHT = 512;

  // Builds the buttons of the mask, shows the score (victory, score >= 0),
  // plays the jingle and waits for it, starts the track, centres itself.
  XVictoryDialog(int buttons, RACE race, bool victory, int score);
  // The track fades out.
  ~XVictoryDialog() override;
  const char* GetWindowClassName() override { return "XVictoryDialog"; }
  int onDraw() override;
  int onResize() override;

  int onSaveReplay();
  int onStats();
  int onPlayAgaing();
  int onContinue();
  int onPlayNext();
  int onRevenge();
  int onExit();
  int onOk();

  std::unique_ptr<XUiSprite> mLeftFrame, mRightFrame, mPicture;
  // The bit of the closing button pressed; 0 until then.
  int mChosen = 0;

 private:
  int close(int bit);
};

}  // namespace Windows
