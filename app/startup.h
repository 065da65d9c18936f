// The game's entry on the game thread: start-up, the main loop and teardown,
// as far as the game is built.
#pragma once

#include <chrono>

#include "platform/win32/wintypes.h"

namespace Windows {

// Where "startup-ms" counts from; main sets it first thing.
void setStartupClock(std::chrono::steady_clock::time_point start);

// Starts the toolkit and the engine on the settings and the data of the
// resources folder (the working directory), plays the intro clips that
// exist, shows the logo screens and the typed story, opens the root window
// of all screens (the menus over the demo battle, or a replay) and runs the
// engine's loop until the game quits; then tears everything down in order.
// Returns 0.
int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int show);

}  // namespace Windows
