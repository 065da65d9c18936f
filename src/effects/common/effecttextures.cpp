// Texture and font look-ups of the effects.
#include "effects/common/effecttextures.h"

#include "engine/device/texture.h"
#include "engine/resource/resourcemanager.h"
#include "engine/text/font.h"

namespace Windows {

namespace {
// Fetches a named resource from the engine's cache and narrows it to the requested class, the
// shared path behind the texture and font look-ups.
template <class T>
T* cachedResource(const char* name, unsigned long type) {
  enResourceManager* cache = engineResources();
  if (!cache || !name || !*name) return nullptr;
  enResource* found = nullptr;
  cache->GetResource(name, &found, type, true);
  auto* resource = dynamic_cast<T*>(found);
  // A resource of another class is not returned, so the reference obtained for it must be given up
  // here.
  if (!resource && found) found->Release();
  return resource;
}
}  // namespace

enTexture* effectTexture(const char* name, unsigned long type) {
  return cachedResource<enTexture>(name, type);
}

enFont* effectFont(const char* name) {
  return cachedResource<enFont>(name, 0);
}

}  // namespace Windows
