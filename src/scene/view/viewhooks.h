// What the 3D view answers for the libraries below it, as fields of their hook
// records. It fills them and installs nothing; the game's root and the test
// fixtures install the records.
#pragma once

#include "engine/base/hooks.h"
#include "rules/data/hooks.h"
#include "scene/base/hooks.h"

namespace Windows {

// Fills the fields the 3D view answers. The engine's renderer and
// lightSource find the live view (X3DViewport::live()), landLighting, smallMap
// and view the scene of its loaded map; segmentTriangleTest is the land's test once a
// map scene has been made (nothing is hit before). The rules' mapView finds
// X3DViewport::World. The scene's collision probe runs over the world of
// X3DViewport::World; nothing is hit while there is none. Every finder finds
// nothing while there is no view.
void provideViewHooks(EngineHooks& engine, RulesHooks& rules, SceneHooks& scene);

}  // namespace Windows
