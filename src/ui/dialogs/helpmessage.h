// The game screen's hint panel: a column of wrapped messages whose colours
// alternate, switched off by the "misc" "HelpIsNotAllowed" setting.
#pragma once

#include <list>

#include "ui/core/xwin.h"

namespace Windows {

class XTextCtrlEx;

class XHelpMessageCtrl : public XWin {
 public:
  static constexpr DWORD COLOUR_A = 0xFFFF00;
  static constexpr DWORD COLOUR_B = 0xFFFF;
  static constexpr int MESSAGE_HEIGHT = 20;

  // Empty; disabled when "misc" "HelpIsNotAllowed" is above 0.
  XHelpMessageCtrl();
  const char* GetWindowClassName() override { return "XHelpMessageCtrl"; }

  // The width of the messages; set before the first one.
  void SetWidth(int width) { mWidth = width; }
  // Appends a message below the others in the other colour; the panel's
  // bottom follows it and its right edge becomes its left one. Returns the
  // panel's height, 0 when disabled.
  int AddMsg(const char* text);
  // Removes every message; the next one is yellow.
  void Clear();

  std::list<XTextCtrlEx*> mMessages;
  DWORD mColour = COLOUR_A;
  int32_t mWidth = 0;
  DWORD mDisabled = 0;
};

}  // namespace Windows
