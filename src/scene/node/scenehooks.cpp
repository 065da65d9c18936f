// The installed scene hooks.
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {
enSceneHooks gNoHooks;
enSceneHooks* gHooks = &gNoHooks;
}  // namespace

enSceneHooks* sceneHooks() { return gHooks; }
void setSceneHooks(enSceneHooks* hooks) { gHooks = hooks ? hooks : &gNoHooks; }

}  // namespace Windows
