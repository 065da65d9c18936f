// What the online library asks of the program around it: the open player
// profile (its alias and the folder the store lies in), the clock and the
// text tables (OnlineHooks::textLookup). The front end sets them at
// start-up; tests install fakes.
#pragma once

#include <cstdint>

namespace Windows::Online {

// The player whose store and login the online library uses: the open
// profile (XPlayerProfile) unless SetCurrentPlayer names another (tests, the
// store writer). `alias` as the lobby knows it, `folder` the profile's
// folder name under "./save" (the store's root is "./save/<folder>/net/").
// Both are copied; null clears them, and the open profile counts again.
void SetCurrentPlayer(const char* alias, const char* folder);
// The open profile's alias; "" when none is open.
const char* CurrentAlias();
// The logged player name (the profile's folder name); "" when none is open.
const char* LoggedPlayerName();

// The lobby password of the player SetCurrentPlayer named (else the open
// profile's), kept in memory only; null clears it.
void SetCurrentPassword(const char* password);
const char* CurrentPassword();

// The local clock in seconds since 1970; the system clock unless a test
// installs another. Null restores the system clock.
using ClockHook = int64_t (*)();
void SetClock(ClockHook clock);
int64_t Now();

// Text of a key in the text tables (OnlineHooks::textLookup); "" when the
// key has none. Without a lookup every key has none.
const char* LookupText(const char* key);

}  // namespace Windows::Online
