// Light maps: their texture and their entry in the current map's list.
#include "effects/lights/lightmap.h"

#include "effects/common/effecttextures.h"
#include "engine/device/texture.h"
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {
// Loads one of two textures for the light map and keeps the effect's pointer in the current map's
// list from construction to destruction.
constexpr unsigned long kLightMapTextureType = 0;
}

enLigtMapEffect::enLigtMapEffect(float size, unsigned long colour, unsigned long shadow)
    : lightMapColour(static_cast<uint32_t>(colour)), lightMapSize(size) {
  lightMapTexture = effectTexture(shadow ? "shadowmap.tga" : "lightmap.tga", kLightMapTextureType);
  if (std::list<enTransform*>* maps = sceneHooks()->lightMaps()) maps->push_back(this);
}

enLigtMapEffect::~enLigtMapEffect() {
  // The entry is found by pointer value, so a list that does not hold this effect stays as it was.
  if (std::list<enTransform*>* maps = sceneHooks()->lightMaps()) maps->remove(this);
  SAFE_RELEASE(lightMapTexture);
}

}  // namespace Windows
