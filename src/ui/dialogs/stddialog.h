// The standard dialogs: one call shows a question or notice built from a row
// of a fixed table of 40 types (text, "more" explanation, placement, settings
// key, buttons, default and Escape answers, sounds) and returns the value of
// the button that closed it. A type switched off in section "dialogs"
// answers its default at once.
#pragma once

#include <array>
#include <list>
#include <memory>

#include "engine/base/effecttype.h"
#include "ui/dialogs/dialog.h"

namespace Windows {

class XCheckBox;
class XLocalButton;
class XMultiLineCtrl;

enum STD_DIALOG_TYPE : int32_t { STDDT_EOF = 40 };
enum STD_DIALOG_BUTTON : int32_t { STDDB_EOF = 18 };

// Ends each sound list of a row.
inline constexpr EN_EFFECT_TYPE STD_SOUND_EOF = static_cast<EN_EFFECT_TYPE>(755);
// Row flag: the dialog sits in the lower left corner of the screen.
inline constexpr DWORD STD_FLAG_LOWER_LEFT = 1;

struct STD_DIALOG_INFO {
  static constexpr int LIST_SIZE = 10;

  STD_DIALOG_TYPE type = STD_DIALOG_TYPE{0};
  const char* text = "";  // empty: the caller gives the text
  const char* more = "";  // empty: no explanation
  DWORD flags = 0;
  const char* key = nullptr;  // null: the dialog cannot be switched off
  STD_DIALOG_BUTTON def = STD_DIALOG_BUTTON{0};
  STD_DIALOG_BUTTON esc = STD_DIALOG_BUTTON{0};
  std::array<STD_DIALOG_BUTTON, LIST_SIZE> buttons = {};  // ended by STDDB_EOF
  // Played on opening, on closing with the default button, on closing with
  // any other; each ended by STD_SOUND_EOF.
  std::array<EN_EFFECT_TYPE, LIST_SIZE> open = {};
  std::array<EN_EFFECT_TYPE, LIST_SIZE> closeDefault = {};
  std::array<EN_EFFECT_TYPE, LIST_SIZE> closeOther = {};
};

struct STD_DIALOG_BUTTON_INFO {
  STD_DIALOG_BUTTON value = STD_DIALOG_BUTTON{0};
  const char* key = nullptr;
};

extern const STD_DIALOG_INFO standard_dialogs[STDDT_EOF];
extern const STD_DIALOG_BUTTON_INFO standard_dialog_buttons[STDDB_EOF];

struct DIALOG_BUTTON_INFO {
  XLocalButton* button = nullptr;
  STD_DIALOG_BUTTON value = STD_DIALOG_BUTTON{0};
};

class XStdDialog : public XDialog {
 public:
  static constexpr int WIDTH = 500;
  static constexpr int HEIGHT = 265;
  static constexpr int MORE_HEIGHT = 487;

  // The row of the type; an unknown type reports "i < STDDT_EOF" and gives
  // row 0.
  static const STD_DIALOG_INFO* GetDialogInfo(STD_DIALOG_TYPE type);
  // No settings key, or its "dialogs" setting (missing: 1) is not 0.
  static bool isEnabled(STD_DIALOG_TYPE type);
  // Writes 1 or 0 under the type's settings key.
  static void SetDialogState(STD_DIALOG_TYPE type, bool shown);
  static STD_DIALOG_BUTTON GetDefaultButton(STD_DIALOG_TYPE type);
  // Switched off: the default button, nothing shown. Otherwise builds the
  // dialog, runs it modally and returns the button that closed it (the
  // Escape button when a quit ended the loop).
  static STD_DIALOG_BUTTON Show(STD_DIALOG_TYPE type, const char* text, const char* more);

  // text null: the row's text. more null: the row's explanation, if any.
  // Queues one of the opening sounds.
  XStdDialog(STD_DIALOG_TYPE type, const char* text, const char* more);
  const char* GetWindowClassName() override { return "XStdDialog"; }

  int onDraw() override;
  // Escape closes with the Escape button; Return, Space or the numeric-pad
  // Enter with the default one. Then on to the parent.
  int onAnyKeyDown() override;
  // The lower left corner (row flag 1) or the middle of the screen.
  int onResize() override;
  // A button's callback: closes with the value of the button in its
  // callback (0, and a report, when none is). Returns 0.
  virtual int onButtonPressed();

  void AddButton(STD_DIALOG_BUTTON button);
  // Stores the answer, ends the loop and queues one of the closing sounds.
  void CloseDialog(STD_DIALOG_BUTTON button);
  // One entry of the list picked by rand(), queued on the engine's sound
  // controller; nothing for an empty list.
  static void PlaySoundA(const EN_EFFECT_TYPE* list);
  // The setting changes at once: 0 when ticked, 1 when not. Returns 0.
  int onDontShowBoxChanged();
  // Opens the long form: the big frame, the dialog 487 high and placed
  // again, the check box moved down, the explanation laid out as help
  // markup. Returns 0.
  int onMoreButtonPressed();

  std::list<DIALOG_BUTTON_INFO> mButtons;
  XDialogFrame mFrame;
  const STD_DIALOG_INFO* mInfo = nullptr;
  STD_DIALOG_BUTTON mClosing = STD_DIALOG_BUTTON{0};
  XCheckBox* mDontShow = nullptr;
  const char* mMore = nullptr;  // not owned
  XLocalButton* mMoreButton = nullptr;
  XMultiLineCtrl* mExplanation = nullptr;
};

}  // namespace Windows
