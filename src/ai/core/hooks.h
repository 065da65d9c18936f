// What the first-generation computer player's series of games asks of the
// program that runs it, in one record: the end of each game. A program
// installs it for its own run; tests install recording fakes with
// ScopedAiHooks. An empty field gives the inert answer written beside it.
#pragma once

#include <functional>

#include "platform/base/hooks.h"

namespace Windows {

struct AIGameResult;

struct AiHooks {
  // Hears of every game of a series as it ends (ai/turn/xgamemaker.h).
  // Empty: nobody hears.
  std::function<void(const AIGameResult& result)> gameEnded = {};
};

// Installs the whole record and returns the one it replaced.
AiHooks installAiHooks(AiHooks hooks);
const AiHooks& installedAiHooks();
// Appends "ai.<field>" for every field.
void listHooks(const AiHooks& hooks, Quarn::HookList& list);
using ScopedAiHooks = Quarn::ScopedHooks<AiHooks, &installAiHooks>;

}  // namespace Windows
