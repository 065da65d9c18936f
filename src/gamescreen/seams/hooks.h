// What the game screen asks of the libraries above it, in one record: the
// front end (panels, dialogs, menus) and online play. The program installs
// it in one place; tests install fakes with ScopedGameScreenHooks. An empty
// field (or a finder that finds nothing) gives the inert seam, which logs.
#pragma once

#include <functional>

#include "gamescreen/seams/frontend.h"
#include "gamescreen/seams/online.h"
#include "platform/base/hooks.h"

namespace Windows {

struct GameScreenHooks {
  std::function<XFrontEndSeam*()> frontEnd = {};
  std::function<XOnlineSeam*()> online = {};
};

GameScreenHooks installGameScreenHooks(GameScreenHooks hooks);
const GameScreenHooks& installedGameScreenHooks();
// Appends "gamescreen.<field>" for every field.
void listHooks(const GameScreenHooks& hooks, Quarn::HookList& list);
using ScopedGameScreenHooks = Quarn::ScopedHooks<GameScreenHooks, &installGameScreenHooks>;

// The installed seams, or the inert ones; never null.
XFrontEndSeam& FrontEnd();
XOnlineSeam& OnlineSeam();

}  // namespace Windows
