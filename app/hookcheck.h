// The start-up hook check: the game's table of every hook of every library,
// and the check of the installed records against it, told in the log.
#pragma once

#include <span>

#include "platform/base/hooks.h"

namespace Windows {

// One row per field of every library's hook record: what the running game
// needs installed, what waits for a part not built yet, what it never needs.
// Whoever installs a waiting hook takes it off this table's waiting rows.
std::span<const Quarn::HookRule> gameHookTable();

// Checks the installed hooks against the table and logs the result: one
// "hook-check waiting <hook> (<what installs it>)" line per waiting hook, one
// "hook-check <fault> <hook>" error per fault, then "hook-check ok: …" or
// "hook-check failed: …". The game goes on either way; the start-up test
// fails without the "ok" line. True when the check passed.
bool checkGameHooks(const Quarn::HookList& hooks);

}  // namespace Windows
