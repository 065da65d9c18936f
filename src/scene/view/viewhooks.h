// What the 3D view answers for the libraries below it, as fields of their hook
// records. It fills them and installs nothing; the game's root and the test
// fixtures install the records.
#pragma once

#include "scene/base/hooks.h"

namespace Windows {

// The scene's collision probe over the world of the view that exists
// (X3DViewport::World); nothing is hit while there is none.
void provideViewHooks(SceneHooks& scene);

}  // namespace Windows
