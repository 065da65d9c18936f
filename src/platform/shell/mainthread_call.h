// The way the media and window code hands window-system calls to the main
// thread: through the application's main-thread calls while it runs; on the
// calling thread when it does not run (tools and tests) or when the caller
// already is the main thread.
#pragma once

#include <functional>

namespace Quarn {

// Runs fn on the main thread and waits until it has run.
void callOnMainThreadAndWait(const std::function<void()>& fn);

}  // namespace Quarn
