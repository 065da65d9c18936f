// The game screen's hint panel.
#include "ui/dialogs/helpmessage.h"

#include "platform/settings/profile.h"
#include "ui/controls/textctrl.h"

namespace Windows {

// Stacks hint texts in a column: AddMsg sums the heights of the messages already held and puts the
// new one under them, until Clear empties the list.
XHelpMessageCtrl::XHelpMessageCtrl()
    : mDisabled(enVelkorProfile::GetInt("misc", "HelpIsNotAllowed", 0) > 0 ? 1 : 0) {}

int XHelpMessageCtrl::AddMsg(const char* text) {
  if (mDisabled) return 0;
  mColour = mColour == COLOUR_B ? COLOUR_A : COLOUR_B;
  int sum = 0;
  for (XTextCtrlEx* m : mMessages) sum += m->GetTextHeight();
  auto* m = new XTextCtrlEx(text, mColour, mWidth, MESSAGE_HEIGHT, font13, 0);
  mMessages.push_back(m);
  Add(m, false);
  m->MoveTo(mLeft, mTop + sum);
  const int height = m->GetTextHeight();
  mBottom = mTop + sum + height;
  mRight = mLeft;
  return sum + height;
}

void XHelpMessageCtrl::Clear() {
  // AddMsg flips the colour before use, so COLOUR_B here makes the next message COLOUR_A.
  mColour = COLOUR_B;
  for (XTextCtrlEx* m : mMessages) m->Remove();
  mMessages.clear();
}

}  // namespace Windows
