// The lobby server's notice box.
#include "online/dialogs/netmessagebox.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "engine/core/engine.h"
#include "platform/base/logging.h"
#include "platform/system/sysmedia.h"

namespace Windows {

namespace {

// Shows a server notice and, when it carries a link, adds a second button that opens it in the
// browser. DoModal passes the link through WebLink first, and only an http or https address is
// opened.
constexpr unsigned kOk = 0x4;       // "mt_OK"
constexpr unsigned kGo = 0x200000;  // "mi_go"
constexpr EN_EFFECT_TYPE kSound = static_cast<EN_EFFECT_TYPE>(694);

bool HasLink(const MESSAGE_RECORD& m) {
  return m.link[0] != '\0';
}

}  // namespace

// The base is built from the parameter because mMessage is not initialised until the base
// constructor has finished.
XNetMessageBox::XNetMessageBox(MESSAGE_RECORD message)
    : XMessageBox(RecordText(message.text).c_str(), HasLink(message) ? kOk | kGo : kOk, nullptr,
                  kSound),
      mMessage(message) {}

XNetMessageBox::~XNetMessageBox() = default;

bool XNetMessageBox::WebLink(const char* link, std::string* address) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative and be refused as
  // control characters.
  for (const char* c = link; *c; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) return false;
  if (!Quarn::makeWebAddress(link, address)) return false;
  return strncasecmp(address->c_str(), "http://", 7) == 0 ||
         strncasecmp(address->c_str(), "https://", 8) == 0;
}

int XNetMessageBox::DoModal(bool release) {
  XPtr<XWin> self(this);
  // The base is told not to release the box, because mMessage is still read below; release is
  // honoured at the end.
  int result = XMessageBox::DoModal(false);
  if (enEngine::theEngine && enEngine::theEngine->quitPending()) result = 0;
  const std::string link = RecordText(mMessage.link);
  if (result == 1 && !link.empty()) {
    std::string address;
    if (WebLink(link.c_str(), &address))
      ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, 1);
    else
      XSmartLog::WriteDebug("lobby: the notice's link is not a web address; it stays closed");
  }
  if (release) Invalidate();
  return result;
}

}  // namespace Windows
