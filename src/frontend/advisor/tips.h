// The advisor's tips: the texts of a tip for a game situation and a country,
// built from the text tables, and the tip dialog (title, a text the more
// button unfolds, one or two buttons, and a box asking not to show the
// dialog again).
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/base/effecttype.h"
#include "ui/dialogs/dialog.h"

namespace Windows {

class XCheckBox;
class XGameData;
class XLocalButton;
class XMultiLineCtrl;
class XTextCtrlEx;

// The number of a tip situation, 0 to 18.
using TIP_DIALOGS_NUMBER = int;
inline constexpr int TIP_DIALOGS_COUNT = 19;

// One row of the tips table: the buttons and the sound of the dialog.
struct TIP_DIALOG_INFO {
  static constexpr int KEY_SIZE = 25;
  int32_t used = 1;
  int32_t buttons = 1;
  char first[KEY_SIZE] = {};
  char second[KEY_SIZE] = {};
  EN_EFFECT_TYPE sound = static_cast<EN_EFFECT_TYPE>(0);
};
extern const std::array<TIP_DIALOG_INFO, TIP_DIALOGS_COUNT> tips_table;

class XMessageGenerator {
 public:
  static constexpr size_t TIP_OFFSET = 2000;
  static constexpr size_t TIP_SIZE = 8192;

  // The short text of the tip on the country (an XCountry); empty for 0, 15
  // and numbers above 18.
  const char* GetShortText(TIP_DIALOGS_NUMBER n, void* country, XGameData* game);
  // The longer tip text; empty for numbers without one.
  const char* GetTips(TIP_DIALOGS_NUMBER n, void* country, XGameData* game);

  std::string mShort;
  std::string mTip;
};

class XMessageTipsDialogBox : public XDialog {
 public:
  static constexpr int WIDTH = 500;
  static constexpr int SMALL_HEIGHT = 255;
  static constexpr int LARGE_HEIGHT = 487;
  // Tips up to this number have a more button.
  static constexpr unsigned int LAST_WITH_MORE = 11;

  XMessageTipsDialogBox(unsigned int n, const char* title, const char* text,
                        const char* name = nullptr);
  ~XMessageTipsDialogBox() override;
  const char* GetWindowClassName() override { return "XMessageTipsDialogBox"; }
  void Invalidate() override;

  int onDraw() override;
  int onAnyKeyDown() override;
  int onResize() override;
  int onOk();
  int onCancel();
  int onDontShow();
  int onButtonPressed();
  void UpdateView();

  unsigned int mTip = 0;
  int32_t mSmallView = 1;
  int32_t mShowAgain = 1;
  std::string mName;
  std::unique_ptr<XUiSprite> mSmallImage, mLargeImage;
  XLocalButton* mFirst = nullptr;
  XLocalButton* mSecond = nullptr;
  XLocalButton* mMore = nullptr;
  XTextCtrlEx* mTitle = nullptr;
  XMultiLineCtrl* mText = nullptr;
  XCheckBox* mDontShow = nullptr;
  EN_EFFECT_TYPE mSound = static_cast<EN_EFFECT_TYPE>(0);

 private:
  void Close(int result);
};

}  // namespace Windows
