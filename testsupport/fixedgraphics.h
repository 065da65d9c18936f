// Toolkit graphics for benchmarks and fuzz targets: images of 16 x 16 that
// draw nothing, texts of a fixed width a character (7 pixels).
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "ui/core/uigraphics.h"

namespace testsupport {

// Lets toolkit layout run without a renderer: sizes are predictable and the drawing calls do
// nothing. The three factory methods ignore their arguments and never return null, so neither an
// image name nor a font changes a result.
class FixedGraphics : public Windows::XUiGraphics {
 public:
  static constexpr int kCharWidth = 7;
  class Sprite : public Windows::XUiSprite {
   public:
    int width() const override { return 16; }
    int height() const override { return 16; }
    void draw(float, float) override {}
  };
  class Font : public Windows::XUiFont {
   public:
    // Only stored and handed back; text measurement takes no account of it.
    void setLineSpacing(int s) override { mSpacing = s; }
    int lineSpacing() const override { return mSpacing; }
    int mSpacing = 0;
  };
  class String : public Windows::XUiString {
   public:
    // Null is stored as an empty text, so text() never returns null and textWidth() is then 0.
    void setText(const char* t) override { mText = t ? t : ""; }
    const char* text() const override { return mText.c_str(); }
    int textWidth() const override { return measure(mText.c_str()); }
    // Counts bytes up to the terminator, so "label" measures 5 * 7 = 35 and a multi-byte character
    // counts once for each byte. The pointer must not be null.
    int measure(const char* t) const override {
      return static_cast<int>(std::strlen(t)) * kCharWidth;
    }
    void setPosition(int, int, float) override {}
    void setColour(Windows::DWORD) override {}
    void draw() override {}
    std::string mText;
  };
  std::unique_ptr<Windows::XUiSprite> createSprite(const char*) override {
    return std::make_unique<Sprite>();
  }
  std::unique_ptr<Windows::XUiFont> loadFont(const char*) override {
    return std::make_unique<Font>();
  }
  std::unique_ptr<Windows::XUiString> createString(Windows::XUiFont*) override {
    return std::make_unique<String>();
  }
};

}  // namespace testsupport
