// The toolkit's graphics over the engine: sprites of cached textures, fonts
// from the resource cache and screen strings.
#pragma once

#include "ui/core/uigraphics.h"

namespace Windows {

class enFont;
class enString;

class XEngineGraphics : public XUiGraphics {
 public:
  std::unique_ptr<XUiSprite> createSprite(const char* name) override;
  std::unique_ptr<XUiFont> loadFont(const char* name) override;
  std::unique_ptr<XUiString> createString(XUiFont* font) override;

  // A text resource over an engine string (taking over its reference).
  static std::unique_ptr<XUiString> wrap(enString* s);
};

}  // namespace Windows
