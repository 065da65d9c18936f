// Textures and fonts of the effects: fetched by name from the engine's
// resource cache, with a reference for the caller.
#pragma once

namespace Windows {

class enTexture;
class enFont;

// The cached texture name loaded with the load parameter type, with one
// reference for the caller; null without a cache or when the name does not
// give a texture (the cache logs the failure).
enTexture* effectTexture(const char* name, unsigned long type);
// The same for a font (load parameter 0).
enFont* effectFont(const char* name);

}  // namespace Windows
