// The installed effects factory.
#include "scene/node/effectsfactory.h"

#include "scene/base/hooks.h"
#include "scene/node/transform.h"

namespace Windows {

namespace {
// Hands out the installed effects factory, or this inert one that creates nothing, and copies a
// description's curves onto a node.
enEffectsFactory gNoFactory;
}  // namespace

enEffectsFactory* effectsFactory() {
  return Quarn::findHook(installedSceneHooks().effectsFactory, &gNoFactory);
}

void addInterpolantsFromDescription(const enEffectsCreationParameters& d, float startTime,
                                    enTransform* node) {
  for (const InterpolatorInfo_tag& info : d.interpolators) {
    // The description is const but the call takes a mutable pointer, hence the copy.
    enInterpolator curve = info.curve;
    node->AddInterpolatorInstance(&curve, info.targetMember, startTime);
  }
}

}  // namespace Windows
