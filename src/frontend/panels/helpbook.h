// The help book of the game screen (a chapter menu beside the chapter's text
// laid out with the help markup, and a browser of unit cards), and the small
// hint dialog built on the same markup.
#pragma once

#include <memory>

#include "ui/controls/helpctrl.h"
#include "ui/dialogs/dialogbox.h"

namespace Windows {

class XCheckBox;
class XUniversalMenu;
class XUnitCardCtrl;

class XHelpCtrl : public XDialog {
 public:
  static constexpr int WIDTH = 768, HEIGHT = 512;
  static constexpr int TEXT_WIDTH = 387, TEXT_HEIGHT = 330;
  // The chapters the menu's first three buttons lay out.
  static constexpr const char* CONTROLS = "Controls";
  static constexpr const char* RULES = "Rules";
  static constexpr const char* TIPS = "TIPS";

  // The book on the help file (TEXT_PROC_FILE) or on the text itself, with
  // the chapter "Controls" shown; placed for the screen.
  XHelpCtrl(const char* arg, TEXT_PROC_MODE mode);
  ~XHelpCtrl() override;
  const char* GetWindowClassName() override { return "XHelpCtrl"; }

  // The four chapter buttons, in the order Controls, Rules, TIPS, units.
  void FillChapters();
  // The named chapter (matched exactly) from its first line; the unit card
  // goes. A chapter the text lacks leaves the list empty.
  void ChangeChapter(const char* chapter);
  // Each shows its page and highlights its entry of the menu, however it
  // was chosen.
  int on1();
  int on2();
  int on3();
  // The unit card of type 0 in place of the text; nothing while one shows.
  int on4();
  int onClose();

  // Backgrounds, then the children.
  int onDraw() override;
  // Escape ends the book; other keys nothing. Returns 0.
  int onAnyKeyDown() override;
  // The focus goes on to the chapter menu. Returns 0.
  int onGetFocus() override;
  // Centred, 20 pixels left of the middle. Returns 0.
  int onResize() override;

  XMultiLineCtrl* mTextList = nullptr;  // kept child, disposed of here
  std::unique_ptr<XTextProc> mText;
  std::unique_ptr<XUiSprite> mLeftBackground;
  std::unique_ptr<XUiSprite> mRightBackground;
  XUniversalMenu* mMenu = nullptr;
  XUnitCardCtrl* mCard = nullptr;  // kept child while shown, disposed of here

 private:
  // Every line out of the text list; one empty line shown.
  void ClearText();
  void DropCard();
  // The menu's highlight on the entry (0 to 3) of the page shown.
  void MarkEntry(int entry);
};

class XSimpleHelpCtrl : public XOriginalDialogBox {
 public:
  // The flag that sets the text area (the area is the same without it).
  static constexpr unsigned int FLAG_TEXT_AREA = 0x1000;
  static constexpr const char* CHAPTER = "xxx";

  // The dialog with the chapter "xxx" of the markup text and the check box
  // that switches help dialogs off.
  XSimpleHelpCtrl(const char* text, unsigned int flags);
  ~XSimpleHelpCtrl() override;
  const char* GetWindowClassName() override { return "XSimpleHelpCtrl"; }

  // A new text list laid out from the text's chapter "xxx".
  void ChangeText(const char* text);
  // Switches bShow. Returns 1.
  int onDontShow();
  // The bottom right corner on the screen's. Returns 0.
  int onResize() override;

  XMultiLineCtrl* mTextList = nullptr;  // kept child, disposed of here
  std::unique_ptr<XTextProc> mText;
  int32_t mAreaWidth = 425, mAreaHeight = 144, mAreaX = 26, mAreaY = 37;
  XCheckBox* mCheck = nullptr;

  // 1 while help dialogs are shown.
  static int bShow;

 private:
  void LayOut();
};

}  // namespace Windows
