// The tutorial player: runs a tutorial script over the game screen step by
// step (camera moves and flights, selections, arrows, speech balloons and
// pauses), with next, repeat, play and skip buttons.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "frontend/tutorial/mobscript.h"
#include "rules/data/hooks.h"
#include "ui/dialogs/dialog.h"

namespace Windows {

class XLocalButton;
class XTextCtrlEx;
class XUiSprite;

// A speech balloon: top, middle and bottom images around a wrapped text,
// with the speaker's portrait when there is a speaker.
class XBallonBox : public XWin {
 public:
  static constexpr int WIDTH = 360;

  // The text (wrapped, "[br]" breaks a line), the style and the speaker
  // (U_EMPTY: none). The balloon is 360 x (100 + 8 n) with n middle pieces.
  XBallonBox(const char* text, MOB_BALLON_STYLE style, UNIT_TYPE speaker);
  const char* GetWindowClassName() override { return "XBallonBox"; }
  int onDraw() override;

  std::unique_ptr<XUiSprite> mTopImage, mBottomImage, mPortrait;
  std::vector<std::unique_ptr<XUiSprite>> mMiddle;
  MOB_BALLON_STYLE mStyle = MBS_ARROW;
  XTextCtrlEx* mText = nullptr;  // a child
};

struct BALLON_REC {
  XBallonBox* box = nullptr;  // a child of the dialog
  int32_t id = 0;
};

class XMOBDialog : public XDialog {
 public:
  // Non-zero while a tutorial dialog exists: the rules' flag, which the 3D
  // view reads.
  static inline int& isMobOn = gMobOn;

  // Reads the named script (an empty name: no script) and runs its first
  // step. The caller runs it with DoModal(true).
  explicit XMOBDialog(const char* script);
  ~XMOBDialog() override;
  const char* GetWindowClassName() override { return "XMOBDialog"; }
  int onDraw() override;
  int onAnyKeyDown() override;
  // The timed pause and the wait for the camera.
  int Run() override;
  int onResize() override { return 0; }

  // The script's commands replace the list; nothing changes when the file
  // cannot be decoded.
  void ReadScript(const char* name);
  // Parses one line into the list; 1 for a good line.
  int ParseLine(const char* line);
  // From the first command.
  void RunScript();
  // Runs commands until one waits or the script ends.
  void PlayScript();

  int onNextKey();
  int onReplay();
  int onStart();
  int onSkip();

  std::list<MOB_CMD> mCommands;
  std::list<MOB_CMD>::iterator mCurrent;
  std::list<BALLON_REC> mBallons;
  std::unique_ptr<XUiSprite> mCorner;
  XLocalButton* mNext = nullptr;  // kept: shown and hidden, never disposed by removal
  XLocalButton* mRepeat = nullptr;
  XLocalButton* mPlay = nullptr;
  XLocalButton* mSkip = nullptr;
  float mTimer = 0;
  int32_t mTimerRunning = 0;
  int32_t mWaitCamera = 0;
  int32_t mSkipping = 0;

 private:
  // Runs one command; true when it waits.
  bool Execute(const MOB_CMD& cmd);
  void ShowBallon(const MOB_CMD& cmd);
  void HideBallon(int32_t id);
  void RemoveBallons();
  void ShowButton(XLocalButton* b, int fromRight);
  static void HideButton(XLocalButton* b);
  static bool Shown(const XLocalButton* b);
};

}  // namespace Windows
