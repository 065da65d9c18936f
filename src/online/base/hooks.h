// What the online library asks of the program around it, in one record: the
// text tables, the new-turn notice and the way into the lobby screen. The
// program installs it in one place; tests install fakes with
// ScopedOnlineHooks. An empty field gives the inert answer written beside it.
#pragma once

#include <functional>

#include "platform/base/hooks.h"

namespace Windows {
class XWin;
}

namespace Windows::Online {

struct OnlineHooks {
  // Text of a key in the text tables; "" or null when the key has none.
  // Empty: every key has none.
  std::function<const char*(const char* key)> textLookup = {};
  // Tells the user a new turn has come: plays the sound file once and asks
  // for attention (flashes the game window). Empty: nothing is told.
  std::function<void(const char* soundFile)> newTurnNotice = {};
  // Opens the lobby screen in the opening mode (XBattlenetMenu) inside the
  // parent window: the way the account dialogs, which sit below the lobby,
  // hand over to it. Empty: no lobby opens (the caller's screen stays).
  std::function<void(XWin* parent, int mode)> openLobby = {};
};

// Installs the whole record and returns the one it replaced.
OnlineHooks installOnlineHooks(OnlineHooks hooks);
const OnlineHooks& installedOnlineHooks();
// Appends "online.<field>" for every field.
void listHooks(const OnlineHooks& hooks, Quarn::HookList& list);
using ScopedOnlineHooks = Quarn::ScopedHooks<OnlineHooks, &installOnlineHooks>;

}  // namespace Windows::Online
