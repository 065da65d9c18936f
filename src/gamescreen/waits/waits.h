// The game screen's modal waits: invisible dialogs that run the toolkit's
// modal loop until the 3D view's animations have ended, until its camera
// stands still, or until a delay has passed; and the hot-seat name dialog.
#pragma once

#include <memory>

#include "ui/dialogs/dialog.h"

namespace Windows {

class XTextInputCtrl;

// The longest an animation or camera wait lasts: a view that never reports
// the end is logged and the wait ends.
inline constexpr DWORD kWaitLimitMs = 120000;

// Ends its loop once no animation of the 3D view is active (or after
// kWaitLimitMs).
class XInvisibleAnimationDialog : public XDialog {
 public:
  const char* GetWindowClassName() override { return "XInvisibleAnimationDialog"; }
  XInvisibleAnimationDialog();
  int Run() override;

 private:
  DWORD mStart = 0;
};

// Ends its loop once the camera stands still (or after kWaitLimitMs); keys
// reach nothing meanwhile.
class XInvisibleCameraDialog : public XDialog {
 public:
  const char* GetWindowClassName() override { return "XInvisibleCameraDialog"; }
  XInvisibleCameraDialog();
  int onAnyKeyDown() override { return 0; }
  int Run() override;

 private:
  DWORD mStart = 0;
};

// Ends its loop once ms milliseconds have passed; keys reach nothing
// meanwhile.
class XInvisibleDelayDialog : public XDialog {
 public:
  const char* GetWindowClassName() override { return "XInvisibleDelayDialog"; }
  explicit XInvisibleDelayDialog(int ms);
  int onAnyKeyDown() override { return 0; }
  int Run() override;

  DWORD mStart = 0;
  DWORD mDelay = 0;
};

// Runs a wait of the kind modally (created on the heap, disposed after).
enum class WaitKind { Animation, Camera };
void WaitFor(WaitKind kind);
void WaitDelay(int ms);

// Asks the names of the two hot-seat players. Result 0: confirmed; 1: left
// with "mb_back" or Escape.
class XHotSeatNameInput : public XDialog {
 public:
  static constexpr int WIDTH = 512;
  static constexpr int HEIGHT = 300;
  static constexpr int NAME_LIMIT = 20;

  // Built as its users build it: background, the two name fields, the
  // "mb_start" and "mb_back" buttons, the focus on the field of the side
  // asked (1 or 2), centred on the screen.
  explicit XHotSeatNameInput(int side);
  const char* GetWindowClassName() override { return "XHotSeatNameInput"; }

  int onDraw() override;
  // The window base's keys, then Escape: result 1 and end; Return: onStart.
  int onAnyKeyDown() override;
  // The focus goes on to the field of the side asked.
  int onGetFocus() override;
  // Centred on the screen.
  int onResize() override;
  // Both names given: result 0 and end; else the focus to the first empty
  // field. Returns 0.
  int onStart();
  // Result 1 and end. Returns 0.
  int onBack();

  std::unique_ptr<XUiSprite> mBackground;
  int32_t mSide = 1;
  XTextInputCtrl* mName1 = nullptr;
  XTextInputCtrl* mName2 = nullptr;
};

}  // namespace Windows
