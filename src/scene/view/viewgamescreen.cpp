// The game screen's static pointer as the 3D view sees it.
#include "scene/view/viewgamescreen.h"

namespace Windows {

XViewGameScreen* XViewGameScreen::theScreen = nullptr;

}  // namespace Windows
