// Hand-over of the OpenAL device: players that use OpenAL from threads of
// their own register how to stop, and whoever shuts the device down stops
// them first, so the device never goes away under a streaming thread.
#pragma once

#include <functional>

namespace Quarn {

// Registers a stop call for a user of OpenAL on another thread (the music
// player's streaming thread). stop must return only once that thread makes
// no more OpenAL calls. Returns a token for removeOpenALUser.
int addOpenALUser(std::function<void()> stop);

// Removes a registration; an unknown token is ignored. Safe from inside a
// stop call.
void removeOpenALUser(int token);

// Calls every registered stop, oldest first. Called before the OpenAL device
// is shut down; the registrations stay.
void stopOpenALUsers();

}  // namespace Quarn
