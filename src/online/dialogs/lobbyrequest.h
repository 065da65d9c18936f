// What the lobby's dialogs share: one request through a connection dialog of
// its own, a message to a player, and a text typed into the input box.
#pragma once

#include <cstddef>
#include <string>

#include "rules/data/packet.h"

namespace Windows::Online {

// Opens a connection dialog with the player's own login, sends the request
// with the progress text, and removes the dialog; 1 when the reply (in
// `reply`) arrived with status 0.
int SendLobbyRequest(XPacket& request, XPacket& reply, const char* text);
// Request 61: the text to the player `peer`; the reply is not read.
int SendLobbyMessage(const char* peer, const char* text);
// The input box with the caption, run modally: 0 with the typed text after
// OK; 1 after cancel and whenever the engine is quitting.
int AskLobbyText(const char* caption, std::string* text);
// Copies the text into a field of size bytes, cut to size - 1, the rest 0.
void CopyRecordText(char* field, size_t size, const std::string& text);
// True while the engine is asked to quit: nothing a box answered then counts.
bool QuitPending();

}  // namespace Windows::Online
