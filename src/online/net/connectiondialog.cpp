// The connection dialog.
#include "online/net/connectiondialog.h"

#include "ui/core/uiengine.h"

namespace Windows {

namespace {
// The Cancel button's flag bit ("mt_cancel").
constexpr unsigned int kCancelButton = 0x2;
}  // namespace

XConnectionDialog::XConnectionDialog(bool serviceLogin)
    : XOriginalDialogBox(kCancelButton, nullptr, EN_EFFECT_TYPE{}),
      mConnection(std::make_unique<Online::XLobbyConnection>(serviceLogin)) {
  Open();
}

XConnectionDialog::XConnectionDialog(const char* name, const char* password)
    : XOriginalDialogBox(kCancelButton, nullptr, EN_EFFECT_TYPE{}),
      mConnection(std::make_unique<Online::XLobbyConnection>(name, password)) {
  Open();
}

XConnectionDialog::~XConnectionDialog() {
  mConnection.reset();
}

void XConnectionDialog::Open() {
  AddExclusive(this, false);
  // Escape, Return and Space abort: the key changes of a text typed just
  // before (a note), still waiting in the keyboard's buffer on a slow frame,
  // are not the player's answer to this dialog.
  uiForgetKeys();
  RunLoop();
}

void XConnectionDialog::RunLoop() {
  SetFocus(this);
  mConnection->Start();
  MainLoop();
}

int XConnectionDialog::SentPacket(XPacket* request, XPacket* reply, const char* text) {
  if (!mConnection->BeginRequest(request, reply, text)) return 0;
  RunLoop();
  return mConnection->Result();
}

int XConnectionDialog::Run() {
  mConnection->Start();
  // Only the dialog's own loop ends: a window above it runs a loop of its own.
  if (FrontExclusive() == this && mConnection->TakeBreak()) BreakLoop();
  return 0;
}

int XConnectionDialog::onIdle() {
  return Run();
}

int XConnectionDialog::onDraw() {
  XOriginalDialogBox::onDraw();
  const std::vector<std::string> lines = mConnection->VisibleLines();
  if (mLines.size() < lines.size()) mLines.resize(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    std::unique_ptr<XUiString>& shown = mLines[i];
    if (shown)
      shown->setText(lines[i].c_str());
    else
      shown = CreateString(lines[i].c_str(), font13);
    if (shown) DrawStringRel(60, 25 + 14 * static_cast<int>(i), shown.get(), 0);
  }
  return 0;
}

int XConnectionDialog::onAnyKeyDown() {
  if (isKeyDown(KEY_ESCAPE) || isKeyDown(KEY_RETURN) || isKeyDown(KEY_SPACE)) {
    mConnection->Abort();
    BreakLoop();
  }
  return 0;
}

int XConnectionDialog::onButtonPressed() {
  mConnection->Abort();
  BreakLoop();
  return 0;
}

}  // namespace Windows
