// The classic message dialog: a framed box with a row of localised buttons
// chosen by flag bits, and named groups of dialogs the user can stop showing
// (settings section "dialogs"); its two ready-made forms, the message box and
// the input box.
#pragma once

#include <memory>
#include <vector>

#include "engine/base/effecttype.h"
#include "ui/dialogs/dialog.h"

namespace Windows {

class XCheckBox;
class XLocalButton;
class XMultiTextInputCtrl;
class XTextCtrlEx;

// The group of a named dialog; 0 is no group.
enum GR_NAME : int32_t { GN_UKNOWN = 0 };

struct DLG_TABLE_ROW {
  char name[32] = {};
  GR_NAME group = GN_UKNOWN;
};

inline constexpr int DLG_TABLE_SIZE = 24;
extern const DLG_TABLE_ROW dlg_table[DLG_TABLE_SIZE];

// Flag bits of the tall frame and the buttons, in the order the buttons are
// added (which is the order of their results).
inline constexpr unsigned int DLG_TALL_FRAME = 0x800;
struct DLG_FLAG_BUTTON {
  unsigned int bit = 0;
  const char* key = nullptr;
};
inline constexpr int DLG_FLAG_BUTTONS = 21;
extern const DLG_FLAG_BUTTON dlg_flag_buttons[DLG_FLAG_BUTTONS];

class XOriginalDialogBox : public XDialog {
 public:
  static constexpr int WIDTH = 500;
  static constexpr int HEIGHT = 265;
  static constexpr int TALL_WIDTH = 490;
  static constexpr int TALL_HEIGHT = 480;
  static constexpr int TALL_MIDDLES = 7;
  static constexpr int NAME_SIZE = 36;

  // The frame by bit 0x800, the buttons of the flag bits, centred on the
  // screen. name (its first 35 characters) is also the settings key of the
  // dialog's show setting. The effect is accepted and not used.
  XOriginalDialogBox(unsigned int flags, const char* name, EN_EFFECT_TYPE effect);
  const char* GetWindowClassName() override { return "XOriginalDialogBox"; }

  int onDraw() override;
  // Escape: result 1; Return (also the numeric-pad Enter): result 0; either
  // saves the show setting and ends the loop. Then on to the parent.
  int onAnyKeyDown() override;
  int onResize() override;
  // A button's callback: the result is the place of the button that is in
  // its callback (the number of buttons when none is). Returns 0.
  virtual int onButtonPressed();

  // Appends a localised button and lays the row out again.
  void AddButton(const char* key);
  // With the show-again flag 0 and a name: the name's group is not shown
  // any more.
  void SaveStateIfNecessary();

  // Writes 1 (shown) or 0 under every row name of the group.
  static void SetStateForGroup(GR_NAME group, bool shown);
  // The same for the group of the named row; an unknown name reports
  // "gr_name != GN_UKNOWN" and writes nothing.
  static void SetStateForGroup(const char* name, bool shown);
  // The setting of the group's first row equals 1 (missing: 1). A group
  // without rows reports and reads as shown.
  static bool GetStateForGroup(GR_NAME group);
  // 0 for no name, else the name's setting (missing: 1).
  static int CheckIfNeedShow(const char* name);

  std::unique_ptr<XUiSprite> mFrame;  // the small frame, or null
  std::vector<XLocalButton*> mButtons;
  char mName[NAME_SIZE] = {};
  DWORD mTall = 0;
  XDialogFrame mTallFrame;
  XCheckBox* mDontShow = nullptr;
  DWORD mShowAgain = 1;
};

class XMessageBox : public XOriginalDialogBox {
 public:
  // The text centred in a block; a named dialog other than
  // "ShowUnfiredUnits" also gets the don't-show check box.
  XMessageBox(const char* text, unsigned int flags, const char* name, EN_EFFECT_TYPE effect);
  const char* GetWindowClassName() override { return "XMessageBox"; }
  // Replaces the text (green).
  virtual void Load(const char* text);
  // The check box changed: the show-again flag is its inverse. Returns 1.
  int onDontShow();

  XTextCtrlEx* mText = nullptr;
};

class XInputBox : public XOriginalDialogBox {
 public:
  static constexpr int LIMIT = 250;

  // The box as every user assembles it: "mt_OK" and "mt_cancel", the
  // header tab "8024.tga", the caption in font13, a multi-line input of 250
  // characters with the focus, centred, dragged by a left press. After
  // DoModal(false), result 0 accepts the input's text and 1 cancels.
  explicit XInputBox(const char* caption);
  const char* GetWindowClassName() override { return "XInputBox"; }

  int onDraw() override;
  int onChar(int c) override;
  // Escape: result 1; Command or right Control with Return: result 0;
  // either ends the loop. Then on to the parent. A plain Return is a line
  // break in the input.
  int onAnyKeyDown() override;
  // Hands the focus on to the input.
  int onGetFocus() override;
  int onResize() override;

  XMultiTextInputCtrl* mInput = nullptr;
  std::unique_ptr<XUiSprite> mHeaderTab;
  std::unique_ptr<XUiString> mCaption;
};

}  // namespace Windows
