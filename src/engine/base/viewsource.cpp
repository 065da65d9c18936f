// The installed view source.
#include "engine/base/viewsource.h"

#include "engine/base/hooks.h"

namespace Windows {

namespace {
enViewSource gNoView;
}  // namespace

enViewSource* viewSource() {
  return Quarn::findHook(installedEngineHooks().view, &gNoView);
}

}  // namespace Windows
