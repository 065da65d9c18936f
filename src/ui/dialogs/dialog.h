// The base of every modal window: DoModal runs a nested engine loop with the
// window as the exclusive input target; and what the dialogs share (the
// framed background, the centred row of buttons, centring on the screen).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/core/xwin.h"

namespace Windows {

class XDialog : public XWin {
 public:
  XDialog() { RememberFocus(); }
  explicit XDialog(XRect* rect) : XWin(rect) { RememberFocus(); }

  // Makes the dialog the innermost exclusive window with the focus, runs a
  // nested loop until the dialog breaks it (or a quit ends every loop), takes
  // it out of the tree and the exclusive stack, and gives the focus back to
  // the window that had it before the dialog (FocusBefore). With dispose the
  // dialog is then invalidated; otherwise its user reads it and calls
  // Invalidate. Returns the dialog result.
  virtual int DoModal(bool dispose);

  // The window the focus goes back to when the dialog closes: the focused
  // one, unless the dialog took the focus while it was built (the focused
  // window is the dialog or one of its windows); then the one focused when
  // the dialog was made. None when that window has ended.
  XWin* FocusBefore() const;

  int32_t mResult = 0;

 private:
  void RememberFocus();

  // The id of the window focused when the dialog was made, if any.
  bool mHadFocusBefore = false;
  unsigned int mFocusBeforeId = 0;
};

// With "Debug" "LogButtonRects" 1, a modal loop is logged for the tests to
// wait on: "modal-opened CLASS LEFT TOP RIGHT BOTTOM" (the screen rectangle
// the dialog and its windows cover; 0 0 0 0 for one that draws nothing) when made, "modal-closed
// CLASS" when it goes, after the loop.
class XModalLog {
 public:
  explicit XModalLog(XWin* dialog);
  ~XModalLog();
  XModalLog(const XModalLog&) = delete;
  XModalLog& operator=(const XModalLog&) = delete;

 private:
  std::string mClass;
  bool mOn = false;
};

// A background of a top image, middle images and a bottom image, each below
// the previous one.
struct XDialogFrame {
  // The frame of the tall dialogs: "8320.tga", middles times "8321.tga",
  // "8322.tga".
  static XDialogFrame Tall(int middles);

  // Middle images step down by step pixels; with step 0 each by the height
  // of the image above it. The bottom image follows the last middle one.
  void Draw(int x, int y, int step) const;

  std::unique_ptr<XUiSprite> top;
  std::vector<std::unique_ptr<XUiSprite>> middle;
  std::unique_ptr<XUiSprite> bottom;
};

// Moves the window to the middle of the current screen (divisions rounding
// toward zero).
void CentreOnScreen(XWin* win);

// Lays a row of buttons out at the bottom of the dialog: 40 pixels apart for
// fewer than three buttons, else 20; centred; 110 pixels above the bottom.
void LayOutButtonRow(XWin* dialog, const std::vector<XWin*>& buttons);

}  // namespace Windows
