// The small modal dialog in which the player types a new password a second
// time.
#pragma once

#include <memory>

#include "ui/dialogs/dialog.h"

namespace Windows {

class XTextInputCtrl;
class XLocalButton;

class XConfirmPasswordDlg : public XDialog {
 public:
  // The input holds at most 15 characters; the confirmed text 15 and its NUL.
  static constexpr int INPUT_LIMIT = 15;
  static constexpr int CONFIRMED_SIZE = 16;

  // Built and centred on the screen; result 0, the confirmed text empty.
  XConfirmPasswordDlg();
  ~XConfirmPasswordDlg() override;
  const char* GetWindowClassName() override { return "XConfirmPasswordDlg"; }

  // The two images, then the children.
  int onDraw() override;
  // Centred again.
  int onResize() override;
  // Runs the dialog until OK or cancel with the focus on the input; 0 after
  // OK, 1 after cancel (also when a quit ended it: a quit confirms nothing).
  // Destroys the dialog afterwards when destroy is true.
  int DoModal(bool destroy) override;

  // The input's text into the confirmed text, the loop ends, result 0.
  int onOk();
  // The loop ends, result 1.
  int onCancel();

  XTextInputCtrl* mInput = nullptr;
  XLocalButton* mOk = nullptr;
  XLocalButton* mCancel = nullptr;
  std::unique_ptr<XUiSprite> mUpper, mLower;
  char mConfirmed[CONFIRMED_SIZE] = {};
};

}  // namespace Windows
