// One request through a connection dialog, messages and typed texts.
#include "online/dialogs/lobbyrequest.h"

#include <algorithm>
#include <cstring>

#include "engine/core/engine.h"
#include "online/base/session.h"
#include "online/net/connectiondialog.h"
#include "online/net/protocol.h"
#include "ui/controls/editctrl.h"
#include "ui/dialogs/dialogbox.h"

namespace Windows::Online {

// Carries the lobby dialogs' requests and modal text questions. Each request gets its own
// connection dialog, held until the result of SentPacket is known; SendLobbyMessage packs its
// record and takes the same path. Both packets belong to the caller, who reads the reply only
// after a nonzero result.
int SendLobbyRequest(XPacket& request, XPacket& reply, const char* text) {
  auto* dialog = new XConnectionDialog(false);
  XPtr<XWin> hold(dialog);
  const int done = dialog->SentPacket(&request, &reply, text);
  dialog->Remove();
  return done;
}

int SendLobbyMessage(const char* peer, const char* text) {
  MESSAGE2_RECORD message;
  std::strncpy(message.peer, peer ? peer : "", sizeof(message.peer) - 1);
  std::strncpy(message.text, text ? text : "", sizeof(message.text) - 1);
  XPacket request, reply;
  request.PackInt(REQ_SEND_MESSAGE);
  PackRecord(request, message);
  return SendLobbyRequest(request, reply, LookupText("Sending Message..."));
}

// The size must be at least 1, since size - 1 would wrap around at 0. A 20-character text in a
// 15-byte field keeps 14 characters and a NUL.
void CopyRecordText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

bool QuitPending() {
  return enEngine::theEngine && enEngine::theEngine->quitPending();
}

int AskLobbyText(const char* caption, std::string* text) {
  auto* box = new XInputBox(caption);
  XPtr<XWin> hold(box);
  int result = box->DoModal(false);
  if (QuitPending()) result = 1;
  // The caller's text is written only after an OK; otherwise it keeps its old value.
  if (result == 0 && box->mInput && text) *text = box->mInput->GetText();
  box->Invalidate();
  return result;
}

}  // namespace Windows::Online
