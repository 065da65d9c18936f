// The message box that shows a notice of the lobby server: its text and,
// when the notice names one, a web address the player can open.
#pragma once

#include "online/records/records.h"
#include "ui/dialogs/dialogbox.h"

namespace Windows {

class XNetMessageBox : public XMessageBox {
 public:
  // The box of the notice's text (a copy, bounded by the record's field):
  // "mt_OK", and "mi_go" after it when the notice has a link.
  explicit XNetMessageBox(MESSAGE_RECORD message);
  ~XNetMessageBox() override;
  const char* GetWindowClassName() override { return "XNetMessageBox"; }

  // Runs the box: 0 for "mt_OK" (or Enter), 1 for "mi_go" (or Escape). On 1
  // a link is opened in the browser, only as an http or https address. A
  // quit that ends the box answers 0 and opens nothing.
  int DoModal(bool release) override;

  // The notice's link as the browser would get it: false unless it is an
  // http or https address free of control characters.
  static bool WebLink(const char* link, std::string* address);

  MESSAGE_RECORD mMessage;
};

}  // namespace Windows
