// Image buttons placed and drawn from the button table: a key gives the
// button's offset in its parent, its size and its five images.
#pragma once

#include <memory>
#include <string>

#include "rules/data/quickhash.h"
#include "ui/core/functor.h"
#include "ui/core/xwin.h"

namespace Windows {

struct BUTTON_LOCAL_INFO {
  static constexpr int IMAGE_COUNT = 5;
  static constexpr int NAME_SIZE = 256;

  int32_t x = 0, y = 0, width = 0, height = 0;
  // Normal, under the mouse, pressed, disabled, focused; the last two may
  // be empty.
  char image[IMAGE_COUNT][NAME_SIZE] = {};

  // Reads the record part of a table line (after the key): x, y, width,
  // height as decimal tokens (missing or empty fails), three image names
  // (missing gives empty), two optional image names. Names are cut to 255
  // characters; a quote never closed fails. 1 on success.
  int Restore(const char* line);
};

template <>
int XQuickHash<BUTTON_LOCAL_INFO>::Parse(const char* line);

// When "Debug" "LogButtonRects" is 1, logs a button's table key and screen
// rectangle each time it is drawn at a new place:
// "button-rect KEY LEFT TOP RIGHT BOTTOM", and each press that reaches its
// callback: "button-pressed KEY".
class XButtonRectLog {
 public:
  explicit XButtonRectLog(const char* key);
  void Drawn(const XWin& button);
  void Pressed() const;
  const std::string& Key() const { return mKey; }

 private:
  std::string mKey;
  bool mOn = false;
  int32_t mLogged[4] = {-1, -1, -1, -1};
};

class XLocalButton : public XWin {
 public:
  enum STATE : int32_t { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_PRESSED = 2, STATE_DISABLED = 3 };

  // Starts the game log and reads ".\local\buttons.txt".
  static void BaseInit();
  // The record of the key into info; a missing key logs, reports and leaves
  // info unchanged. 1 when found.
  static int GetInfoForKey(const char* key, BUTTON_LOCAL_INFO* info);
  // Whether the key's pictures carry its word: they are its own, named after
  // it ("<key>_normal.tga" first), and the data draws the key's text on
  // those; pictures several keys share carry none, so a control drawn with
  // them writes the word itself. False for a missing key, which is not logged.
  static bool PicturesCarryWord(const char* key);
  // A button from the record of the key at (0, 0), not yet placed.
  XLocalButton(Functor0<int> callback, const char* key);
  // Built, added to parent and placed at the record's offset in it.
  static XLocalButton* Create(Functor0<int> callback, const char* key, XWin* parent, bool keep);

  const char* GetWindowClassName() override { return "XLocalButton"; }
  int onDraw() override;
  int onLeftButtonDown(XPoint* p) override;
  int onLeftButtonUp(XPoint* p) override;
  int onMouseIn() override;
  int onMouseOut() override;
  // The pending click of a press that left the button (no tooltip step).
  int Run() override;

  // How long a press left pending still clicks, and how far the press time
  // moves back after a click.
  static constexpr float PENDING_SECONDS = 0.5f;
  static constexpr float PRESS_RESET_SECONDS = 2.0f;

  std::unique_ptr<XUiSprite> mNormal, mPressed, mHover, mDisabled, mFocused;
  // 1 while the callback runs, from a release on the button or from its
  // pending click: the owner of several buttons tells them apart by it.
  DWORD mInCallback = 0;
  int32_t mX = 0, mY = 0;
  float mPressTime = 0.0f;
  DWORD mClickPending = 0;
  int32_t mState = STATE_NORMAL;
  Functor0<int> mCallback;
  XButtonRectLog mRectLog;

  static XQuickHash<BUTTON_LOCAL_INFO> button_hash_table;
};

}  // namespace Windows
