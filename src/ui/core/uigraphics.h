// How the toolkit draws: 2D images, fonts and text resources, made by the
// graphics the toolkit is given. The engine's sprites and texts stand behind
// it in the game; tests give a recording double. Without graphics nothing is
// made: images have no size and texts cannot be created.
#pragma once

#include <memory>

#include "platform/win32/wintypes.h"

namespace Windows {

// A 2D image drawn with alpha blending; its size is its texture's screen size.
class XUiSprite {
 public:
  virtual ~XUiSprite() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Top-left corner at the screen point.
  virtual void draw(float x, float y) = 0;
  // Repeats the image over [left, right) x [top, bottom), row by row.
  virtual void tile(int left, int top, int right, int bottom) {
    const int w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    for (int y = top; y < bottom; y += h)
      for (int x = left; x < right; x += w) draw(static_cast<float>(x), static_cast<float>(y));
  }
};

class XUiFont {
 public:
  virtual ~XUiFont() = default;
  virtual void setLineSpacing(int spacing) = 0;
  virtual int lineSpacing() const = 0;
};

// A text in one font, placed on the screen.
class XUiString {
 public:
  virtual ~XUiString() = default;
  virtual void setText(const char* text) = 0;
  virtual const char* text() const = 0;
  // Pixels of the current text, and of any text in this font.
  virtual int textWidth() const = 0;
  virtual int measure(const char* text) const = 0;
  virtual void setPosition(int x, int y, float depth) = 0;
  // A 0xAARRGGBB word; a word with a zero top byte draws opaque.
  virtual void setColour(DWORD colour) = 0;
  // From now on the colour's alpha fades the text: a zero top byte is then
  // transparent and draws nothing.
  virtual void setAlphed() {}
  virtual void draw() = 0;
};

class XUiGraphics {
 public:
  virtual ~XUiGraphics() = default;
  // The image of the named texture, or null when it cannot be loaded.
  virtual std::unique_ptr<XUiSprite> createSprite(const char* name) = 0;
  // The named font, or null.
  virtual std::unique_ptr<XUiFont> loadFont(const char* name) = 0;
  // An empty text in the font, or null.
  virtual std::unique_ptr<XUiString> createString(XUiFont* font) = 0;
};

// The graphics the installed hooks find (UiHooks::graphics); null: none.
XUiGraphics* uiGraphics();

}  // namespace Windows
