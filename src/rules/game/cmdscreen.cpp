// The game screen the commands show themselves on, inert until one is installed.
#include "rules/game/cmdscreen.h"

#include "rules/data/hooks.h"

namespace Windows {

namespace {
XCommandScreen gInert;
}  // namespace

XCommandScreen& CommandScreen() {
  return *Quarn::findHook(installedRulesHooks().commandScreen, &gInert);
}

}  // namespace Windows
