// TrueType faces rasterised into images: the demo fonts' glyph atlases and
// the labels drawn on the demo's pictures. Glyphs are grid-fitted by the
// face's own hinting instructions, so that stems fall on whole pixels and
// neighbouring strokes keep a pixel of background between them.
#pragma once

#include <memory>
#include <string>
#include <vector>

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

// A size is the pixel height of the face's line (its ascent minus its
// descent); the face is drawn at the nearest whole number of pixels per em,
// which its hinting needs.
class TrueTypeFace {
 public:
  TrueTypeFace();
  ~TrueTypeFace();
  TrueTypeFace(const TrueTypeFace&) = delete;
  TrueTypeFace& operator=(const TrueTypeFace&) = delete;

  // Reads a ".ttf" file; false with a message for a missing or bad one.
  bool Load(const std::string& path, std::string* error);

  // The pixels per em a size is drawn at.
  int PixelsPerEm(float pixels) const;
  // Metrics at a size: whole pixels above and below the baseline, and a
  // character's advance (0 for one the face lacks).
  int Ascent(float pixels) const;
  int Descent(float pixels) const;
  int Advance(float pixels, int codepoint) const;
  GlyphBitmap Glyph(float pixels, int codepoint) const;

  // The text's width at the size: its advances and kerning, and a pixel
  // more wherever a letter would meet the one before it (DrawText).
  int TextWidth(float pixels, const std::string& text) const;
  // Draws the text blended over the image with its left end at x and its
  // baseline at y, clipped to the image; a letter whose strokes would meet
  // those of the one before it (share a pixel or a side) moves right until
  // they part.
  void DrawText(ArgbImage* image, float pixels, int x, int y, uint32_t colour,
                const std::string& text) const;

 private:
  // A glyph of a text and its pen position from the text's start.
  struct Placed {
    GlyphBitmap glyph;
    int pen = 0;
  };
  // The text's glyphs as DrawText places them; *end (when given) is the pen
  // after the last.
  std::vector<Placed> Layout(float pixels, const std::string& text, int* end) const;

  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace Tools
