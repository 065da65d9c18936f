// TrueType faces rasterised into images: the demo fonts' glyph atlases and
// the labels drawn on the demo's pictures.
#pragma once

#include <memory>
#include <string>

#include "lib/ddswriter.h"
#include "lib/writers.h"

namespace Tools {

// One glyph's coverage (0..255), left to right, top first.
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;  // from the pen position
  int top = 0;   // from the baseline, downwards
  std::vector<uint8_t> coverage;
};

class TrueTypeFace {
 public:
  TrueTypeFace();
  ~TrueTypeFace();
  TrueTypeFace(const TrueTypeFace&) = delete;
  TrueTypeFace& operator=(const TrueTypeFace&) = delete;

  // Reads a ".ttf" file; false with a message for a missing or bad one.
  bool Load(const std::string& path, std::string* error);

  // Metrics at a pixel height (ascent minus descent): whole pixels above
  // and below the baseline, and a character's advance.
  int Ascent(float pixels) const;
  int Descent(float pixels) const;
  float Advance(float pixels, int codepoint) const;
  GlyphBitmap Glyph(float pixels, int codepoint) const;

  // The text's width at the pixel height, kerning included.
  int TextWidth(float pixels, const std::string& text) const;
  // Draws the text blended over the image with its left end at x and its
  // baseline at y, clipped to the image.
  void DrawText(ArgbImage* image, float pixels, int x, int y, uint32_t colour,
                const std::string& text) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace Tools
