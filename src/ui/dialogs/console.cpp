// The modal text console with its line history.
#include "ui/dialogs/console.h"

#include "ui/controls/editctrl.h"
#include "ui/controls/textctrl.h"

namespace Windows {

XConsole::XConsole() {
  mRight = mLeft + SIZE;
  mBottom = mTop + SIZE;
  XRect r{LINE_X, 300, LINE_X + 392, 320};
  mInput = new XTextInputCtrl(&r, LIMIT, r.right - r.left, false);
  Add(mInput, false);
  CentreOnScreen(this);
}

// Lays all kept lines out again after each append, so the newest ends at NEWEST_Y. With twelve
// lines the oldest starts at 270 - 20 * 11 = 50, and a single line sits at 270.
void XConsole::OutText(const char* text) {
  auto* line = new XTextCtrl(text, COLOUR, font13);
  mLines.push_back(line);
  Add(line, false);
  // The line was added with keep false, so Remove also invalidates it; its raw pointer must leave
  // mLines before the layout loop below runs.
  if (mLines.size() > static_cast<size_t>(LINES)) {
    mLines.front()->Remove();
    mLines.pop_front();
  }
  int y = NEWEST_Y - LINE_STEP * (static_cast<int>(mLines.size()) - 1);
  for (XTextCtrl* l : mLines) {
    l->MoveTo(mLeft + LINE_X, mTop + y);
    y += LINE_STEP;
  }
}

void XConsole::ExecuteString(const char* text) {
  if (text && text[0]) OutText(text);
}

void XConsole::ShowHistory() {
  // A position equal to the history size means past the newest entry and gives an empty input.
  mInput->SetText(mHistoryPos < mHistory.size() ? mHistory[mHistoryPos].c_str() : "");
}

int XConsole::onAnyKeyDown() {
  if (isKeyDown(KEY_RETURN)) {
    // Even an empty input is recorded, though ExecuteString echoes only non-empty text. The
    // position then moves past the end, so the next Up recalls this entry.
    mHistory.emplace_back(mInput->GetText());
    mHistoryPos = mHistory.size();
    ExecuteString(mHistory.back().c_str());
    mInput->SetText("");
    SetFocus(mInput);
  }
  if (isKeyDown(KEY_ESCAPE) || isKeyDown(KEY_GRAVE)) BreakLoop();
  if (isKeyDown(KEY_UP_ARROW)) {
    if (mHistoryPos > 0) --mHistoryPos;
    ShowHistory();
  }
  if (isKeyDown(KEY_DOWN_ARROW)) {
    if (mHistoryPos < mHistory.size()) ++mHistoryPos;
    ShowHistory();
  }
  return 0;
}

int XConsole::onGetFocus() {
  SetFocus(mInput);
  return 0;
}

int XConsole::onDraw() {
  mFrame.Draw(mLeft, mTop, 32);
  return XWin::onDraw();
}

int XConsole::onResize() {
  CentreOnScreen(this);
  return 0;
}

}  // namespace Windows
