// The installed effects factory.
#include "scene/node/effectsfactory.h"

#include "scene/node/transform.h"

namespace Windows {

namespace {
enEffectsFactory gNoFactory;
enEffectsFactory* gFactory = &gNoFactory;
}  // namespace

enEffectsFactory* effectsFactory() { return gFactory; }
void setEffectsFactory(enEffectsFactory* factory) { gFactory = factory ? factory : &gNoFactory; }

void addInterpolantsFromDescription(const enEffectsCreationParameters& d, float startTime,
                                    enTransform* node) {
  for (const InterpolatorInfo_tag& info : d.interpolators) {
    enInterpolator curve = info.curve;
    node->AddInterpolatorInstance(&curve, info.targetMember, startTime);
  }
}

}  // namespace Windows
