// The container's hooks into the scene: previews from the engine, the 3D
// part into an enMap.
#include "scene/map/mapfilehooks.h"

#include "engine/device/texture.h"
#include "engine/render/sprite.h"
#include "rules/board/mapfile.h"
#include "rules/data/hooks.h"
#include "scene/map/map.h"

namespace Windows {

namespace {

// Wraps the engine's textures and sprites and the map's loader in plain functions, whose addresses
// provideMapFileHooks writes into the rules' table for the container to call.
enTexture* makePreviewTexture(const BYTE* image, DWORD size) {
  auto* at = const_cast<unsigned char*>(image);
  return CreateResourceTextureFromMemory(kPreviewTextureType, &at, size);
}

enComplexSprite* makePreviewSprite(enTexture* texture) {
  auto* sprite = new enComplexSprite;
  // A negative result means failure: the new sprite is released here, so the caller gets null and
  // has no sprite to drop.
  if (sprite->Initialize(texture, nullptr) < 0) {
    sprite->Release();
    return nullptr;
  }
  sprite->setMaterialType(kPreviewSpriteMaterial);
  return sprite;
}

void releaseTexture(enTexture* texture) {
  texture->Release();
}

void releaseSprite(enComplexSprite* sprite) {
  sprite->Release();
}

// A null map gives false before the stream is touched; otherwise the result is that of Load.
bool loadPhysic(enMap* map, MyFileStream* stream) {
  return map && map->Load(stream);
}

}  // namespace

void provideMapFileHooks(RulesHooks& rules) {
  rules.makeMapTexture = &makePreviewTexture;
  rules.makeMapSprite = &makePreviewSprite;
  rules.releaseMapTexture = &releaseTexture;
  rules.releaseMapSprite = &releaseSprite;
  rules.loadMapPhysic = &loadPhysic;
}

}  // namespace Windows
