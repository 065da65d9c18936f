// The modal dialog through which every request to the lobby server passes:
// a running log of what the connection does, a Cancel button, and the
// connection's worker doing the network work meanwhile.
#pragma once

#include <memory>
#include <vector>

#include "online/net/connection.h"
#include "ui/dialogs/dialogbox.h"

namespace Windows {

class XConnectionDialog : public XOriginalDialogBox {
 public:
  // Runs the login modally (profile or service login); returns when it has
  // ended well or badly and the user has dismissed a failure, or the user
  // aborted. Result() then tells whether the login succeeded. Keys pressed
  // before the dialog opened, still buffered, abort nothing.
  explicit XConnectionDialog(bool serviceLogin);
  // The same with the given name and password.
  XConnectionDialog(const char* name, const char* password);
  // Stops the worker and closes the connection.
  ~XConnectionDialog() override;
  const char* GetWindowClassName() override { return "XConnectionDialog"; }

  // 0 at once, sending nothing, after a failure or an abort; else logs the
  // text, runs the modal loop until the reply arrived or the user aborted,
  // and returns 1 when the reply (in `reply`) has status 0.
  int SentPacket(XPacket* request, XPacket* reply, const char* text);
  void AddMessage(const char* text) { mConnection->AddMessage(text); }
  void ResolveError(const char* error) { mConnection->ResolveError(error); }
  int Result() const { return mConnection->Result(); }
  Online::XLobbyConnection& Connection() { return *mConnection; }

  // Start the worker, hand a request over, end the loop when the worker asks.
  int Run() override;
  int onIdle() override;
  // The box, then the last seven lines in font13 from (60, 25), 14 apart.
  int onDraw() override;
  // Escape, Return or Space: result 0, the loop ends.
  int onAnyKeyDown() override;
  // Cancel: the loop ends.
  int onButtonPressed() override;

 private:
  void Open();
  void RunLoop();
  std::unique_ptr<Online::XLobbyConnection> mConnection;
  // The shown lines: the renderer draws a text after onDraw has returned,
  // so the strings live with the dialog.
  std::vector<std::unique_ptr<XUiString>> mLines;
};

}  // namespace Windows
