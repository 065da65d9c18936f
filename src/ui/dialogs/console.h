// A modal text console: an input line at the bottom, the last twelve lines
// above it, and a history of the confirmed lines that Up and Down recall.
// Nothing is interpreted: a confirmed line is echoed.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "ui/dialogs/dialog.h"

namespace Windows {

class XTextCtrl;
class XTextInputCtrl;

class XConsole : public XDialog {
 public:
  static constexpr int SIZE = 400;
  static constexpr int LINES = 12;
  static constexpr int LINE_STEP = 20;
  static constexpr int LINE_X = 40;
  static constexpr int NEWEST_Y = 270;
  static constexpr int LIMIT = 255;
  static constexpr int MIDDLES = 6;
  static constexpr DWORD COLOUR = 0xD0D0D0;

  // 400 x 400, centred, with its input field.
  XConsole();
  const char* GetWindowClassName() override { return "XConsole"; }

  // Appends a line; past twelve the oldest goes.
  void OutText(const char* text);
  // Echoes a non-empty text.
  void ExecuteString(const char* text);

  // Return confirms the input, Escape or the grave key ends the loop, Up
  // and Down walk the history. Returns 0.
  int onAnyKeyDown() override;
  // Hands the focus on to the input field.
  int onGetFocus() override;
  int onDraw() override;
  int onResize() override;

  XDialogFrame mFrame = XDialogFrame::Tall(MIDDLES);
  XTextInputCtrl* mInput = nullptr;
  std::list<XTextCtrl*> mLines;
  std::vector<std::string> mHistory;
  size_t mHistoryPos = 0;

 private:
  // The history entry at the cursor into the input (empty past the end).
  void ShowHistory();
};

}  // namespace Windows
