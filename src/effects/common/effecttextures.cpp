// Texture look-ups of the glowing effects.
#include "effects/common/effecttextures.h"

#include "engine/resource/resourcemanager.h"
#include "engine/resource/texture.h"

namespace Windows {

enTexture* effectTexture(const char* name, unsigned long type) {
  enResourceManager* cache = engineResources();
  if (!cache || !name || !*name) return nullptr;
  enResource* found = nullptr;
  cache->GetResource(name, &found, type, true);
  auto* texture = dynamic_cast<enTexture*>(found);
  if (!texture && found) found->Release();
  return texture;
}

}  // namespace Windows
