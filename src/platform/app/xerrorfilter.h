// A filter in front of Xlib's error handler for one harmless error: an event
// sent to a window that was destroyed at the same moment.
#pragma once

namespace Quarn {

// SDL wakes its event wait by sending an event to its newest window; when
// that window is destroyed meanwhile, the server answers BadWindow, and
// Xlib's default handler ends the process on it. The filter logs and drops
// that one error and passes every other to the handler it found. Install it
// before SDL's video starts (SDL's handler then passes other errors on to
// it, and SDL puts it back when its video ends) and again after (it is then
// on top of SDL's handler). Installing it while it is on top does nothing.
void installStaleWindowErrorFilter();

// How many errors the filter has dropped.
unsigned long staleWindowErrorsIgnored();

}  // namespace Quarn
