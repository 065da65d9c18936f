// Xlib's error handler chain with the stale-window filter on top. Compiled
// outside the unity batches: the X11 headers define None, Bool, True …
#include "platform/app/xerrorfilter.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <mutex>

#include "platform/base/logging.h"

namespace Quarn {

namespace {

QN_FILE_LOGGER(xErrorLog);

using ErrorHandler = int (*)(Display*, XErrorEvent*);

std::mutex gInstallLock;
// The handler below the filter's newest install, and the one its first
// install found (Xlib's default unless someone set another before).
std::atomic<ErrorHandler> gBelow{nullptr};
std::atomic<ErrorHandler> gBottom{nullptr};
std::atomic<unsigned long> gIgnored{0};
// Set while an error is passed down: a handler below that calls back into
// the filter (SDL's calls the one it found at its start) reaches the bottom.
thread_local bool tPassing = false;

int filterErrors(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
    gIgnored.fetch_add(1, std::memory_order_relaxed);
    xErrorLog.info("Event sent to window 0x%lx after it was destroyed: ignored",
                   static_cast<unsigned long>(error->resourceid));
    return 0;
  }
  ErrorHandler next = tPassing ? gBottom.load() : gBelow.load();
  if (next == nullptr || next == &filterErrors) next = gBottom.load();
  if (next == nullptr || next == &filterErrors) return 0;
  const bool wasPassing = tPassing;
  tPassing = true;
  const int result = next(display, error);
  tPassing = wasPassing;
  return result;
}

}  // namespace

void installStaleWindowErrorFilter() {
  std::lock_guard<std::mutex> lock(gInstallLock);
  const ErrorHandler previous = XSetErrorHandler(&filterErrors);
  if (previous == &filterErrors) return;
  gBelow.store(previous);
  if (gBottom.load() == nullptr) gBottom.store(previous);
}

unsigned long staleWindowErrorsIgnored() {
  return gIgnored.load(std::memory_order_relaxed);
}

}  // namespace Quarn
