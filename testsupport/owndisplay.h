// An X server of the test process's own, for a GL test that reads back what
// it drew and must hold beside any other test: no other window can cover
// its window, take its pointer or change its screen.
#pragma once

#include <string>

namespace testsupport {

// The environment variable that asks the GL test window for a display of
// the process's own ("1"); CTest sets it for such tests.
inline constexpr const char* kOwnDisplayVariable = "TESSARCH_OWN_DISPLAY";

// True when the process asks for a display of its own.
bool ownDisplayWanted();

// Starts Xvfb (1024 x 768, 24 bits, no reset, no TCP) on a display number
// the server picks itself, so that servers started side by side never take
// the same one, and points DISPLAY at it. The server ends with the calling
// thread (call it from the main thread, before the first window). False,
// with the reason in *error, when no server answered; DISPLAY is then
// unchanged.
bool startOwnDisplay(std::string* error);

}  // namespace testsupport
