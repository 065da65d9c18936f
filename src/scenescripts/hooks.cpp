// Engine hooks that build the built-in script table at start-up.
#include "scenescripts/hooks.h"

#include "scene/node/transform.h"

namespace Windows {

void enScriptTableHooks::initializeScriptSets() {
  enTransform::InitializeScriptSets();
}

}  // namespace Windows
