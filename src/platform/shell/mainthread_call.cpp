// Main-thread calls over the application's call list.
#include "platform/shell/mainthread_call.h"

#include <future>

#include "platform/shell/appdelegate.h"

namespace Quarn {

// Queues a wrapper that runs fn and then fulfils a promise the caller blocks on; the captures by
// reference hold because this frame stays until the wait ends.
void callOnMainThreadAndWait(const std::function<void()>& fn) {
  FSApplication* app = FSApplication::sharedApplication();
  if (!app || !app->isRunning() || app->isMainThread()) {
    fn();
    return;
  }
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  app->performOnMainThread([&fn, &done] {
    fn();
    done.set_value();
  });
  finished.wait();
}

}  // namespace Quarn
