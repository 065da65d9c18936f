// The scene's side of the ".map" container: the preview texture (type 6) and
// sprite (material type 4), their release, and the 3D part's reader.
#pragma once

namespace Windows {

struct RulesHooks;

constexpr unsigned kPreviewTextureType = 6;
constexpr unsigned kPreviewSpriteMaterial = 4;

// Fills the rules' map-file fields (makeMapTexture, makeMapSprite,
// releaseMapTexture, releaseMapSprite, loadMapPhysic). Installs nothing.
void provideMapFileHooks(RulesHooks& rules);

}  // namespace Windows
