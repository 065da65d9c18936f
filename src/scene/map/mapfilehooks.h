// The scene's side of the ".map" container: the preview texture (type 6) and
// sprite (material type 4), their release, and the 3D part's reader.
#pragma once

namespace Windows {

constexpr unsigned kPreviewTextureType = 6;
constexpr unsigned kPreviewSpriteMaterial = 4;

// Installs the hooks of rules/board/mapfile.h; the 3D view calls it at start-up.
void installMapFileHooks();

}  // namespace Windows
