// The start-up hook check: the game's table of every hook of every library,
// and the check of the installed records against it, told in the log.
#pragma once

#include "platform/base/hooks.h"

namespace Windows {

// Checks the installed hooks against the game's table (in hookcheck.cpp: one
// row per field of every library's hook record, telling whether the running
// game needs it, whether it waits for a part not built yet, or whether the
// game never needs it; whoever installs a waiting hook takes it off the
// waiting rows) and logs the result: one
// "hook-check waiting <hook> (<what installs it>)" line per waiting hook, one
// "hook-check <fault> <hook>" error per fault, then "hook-check ok: …" or
// "hook-check failed: …". The game goes on either way; the start-up test
// fails without the "ok" line. True when the check passed.
bool checkGameHooks(const Quarn::HookList& hooks);

}  // namespace Windows
