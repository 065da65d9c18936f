// The lobby screen's refresh through the connection dialog.
#include "online/lobby/battlenetmenu.h"

#include <memory>
#include <string>

#include "online/lobby/refresh.h"
#include "online/net/connectiondialog.h"

namespace Windows {

namespace {

// A connection dialog as the refresh's link; the dialog leaves the window
// tree with the link.
class DialogLink : public Online::XLobbyLink {
 public:
  DialogLink() : mDialog(new XConnectionDialog(false)) {}
  ~DialogLink() override { mDialog->Remove(); }
  int Result() override { return mDialog->Result(); }
  int SentPacket(XPacket* request, XPacket* reply, const char* text) override {
    return mDialog->SentPacket(request, reply, text);
  }
  void AddMessage(const char* text) override { mDialog->AddMessage(text); }

 private:
  XConnectionDialog* mDialog;
};

}  // namespace

int XBattlenetMenu::onRefreshGameStatus() {
  std::string notice;
  const int done =
      Online::RefreshGameStatus([] { return std::make_unique<DialogLink>(); }, &notice);
  if (done && !notice.empty()) {
    auto* box = new XMessageBox(notice.c_str(), 0x4, nullptr, EN_EFFECT_TYPE{});
    box->DoModal(true);
  }
  return done;
}

}  // namespace Windows
