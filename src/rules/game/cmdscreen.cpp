// The game screen the commands show themselves on, inert until one is installed.
#include "rules/game/cmdscreen.h"

namespace Windows {

namespace {
XCommandScreen gInert;
XCommandScreen* gScreen = nullptr;
}  // namespace

void SetCommandScreen(XCommandScreen* screen) {
  gScreen = screen;
}

XCommandScreen& CommandScreen() {
  return gScreen ? *gScreen : gInert;
}

}  // namespace Windows
