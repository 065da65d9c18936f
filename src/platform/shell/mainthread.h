// The one way to the main thread. Code that must run there (window system
// calls, SDL's window and cursor calls) hands itself over through these calls,
// as addWindowMessage is the one way into the game thread. The calls run from
// the application's event loop as zero-delay timers of the main run loop;
// FSApplication::performOnMainThread and the game view's deferred cursor calls
// are thin callers of these. The movie players keep their own command queue
// (platform/media/directplayer.cpp), run every two seconds by a timer of that
// loop.
#pragma once

#include <functional>

namespace Quarn {

class RunLoop;

// Queues fn to run on the main thread, after the calls queued before it.
// Any thread; never waits. Calls queued before the shell's loop runs wait for
// it; calls still queued when it ends are dropped.
void runOnMainThread(std::function<void()> fn);

// Runs fn on the main thread and returns once it has run: inline when called
// on the main thread, otherwise queued as above and waited for. When the shell
// is not running, or ends before fn's turn, returns without running it. Never
// call it while holding the application lock (beginOSAccess): the main thread
// needs that lock to turn its loop.
void runOnMainThreadAndWait(std::function<void()> fn);

// The same, except that when the shell is not running fn runs at once on the
// calling thread: for code that also runs without a shell (the graphics
// device in tests and tools).
void runOnMainThreadOrHere(std::function<void()> fn);

// The shell's side, for the application object only: the loop the calls go
// to, given on the main thread when the event loop starts, and null when it
// ends (which also releases every waiter).
void setMainThreadLoop(RunLoop* loop);

}  // namespace Quarn
