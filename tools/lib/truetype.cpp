// The TrueType rasteriser's body: compiled once, outside the unity batches.
#include "lib/truetype.h"

#include <cmath>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace Tools {

struct TrueTypeFace::Impl {
  Bytes file;
  stbtt_fontinfo info{};
};

TrueTypeFace::TrueTypeFace() : mImpl(std::make_unique<Impl>()) {}
TrueTypeFace::~TrueTypeFace() = default;

bool TrueTypeFace::Load(const std::string& path, std::string* error) {
  if (!ReadFileBytes(path, &mImpl->file, error)) return false;
  const int offset = stbtt_GetFontOffsetForIndex(mImpl->file.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&mImpl->info, mImpl->file.data(), offset))
    return Fail(error, path + ": not a TrueType font");
  return true;
}

int TrueTypeFace::Ascent(float pixels) const {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&mImpl->info, &ascent, &descent, &gap);
  return static_cast<int>(std::ceil(ascent * stbtt_ScaleForPixelHeight(&mImpl->info, pixels)));
}

int TrueTypeFace::Descent(float pixels) const {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&mImpl->info, &ascent, &descent, &gap);
  return static_cast<int>(std::ceil(-descent * stbtt_ScaleForPixelHeight(&mImpl->info, pixels)));
}

float TrueTypeFace::Advance(float pixels, int codepoint) const {
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&mImpl->info, codepoint, &advance, &bearing);
  return static_cast<float>(advance) * stbtt_ScaleForPixelHeight(&mImpl->info, pixels);
}

GlyphBitmap TrueTypeFace::Glyph(float pixels, int codepoint) const {
  const float scale = stbtt_ScaleForPixelHeight(&mImpl->info, pixels);
  GlyphBitmap g;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBitmapBox(&mImpl->info, codepoint, scale, scale, &x0, &y0, &x1, &y1);
  if (x1 <= x0 || y1 <= y0) return g;
  g.width = x1 - x0;
  g.height = y1 - y0;
  g.left = x0;
  g.top = y0;
  g.coverage.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.height), 0);
  stbtt_MakeCodepointBitmap(&mImpl->info, g.coverage.data(), g.width, g.height, g.width, scale,
                            scale, codepoint);
  return g;
}

int TrueTypeFace::TextWidth(float pixels, const std::string& text) const {
  const float scale = stbtt_ScaleForPixelHeight(&mImpl->info, pixels);
  float x = 0.0f;
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    x += Advance(pixels, c);
    if (i + 1 < text.size())
      x += scale * static_cast<float>(stbtt_GetCodepointKernAdvance(
                       &mImpl->info, c, static_cast<unsigned char>(text[i + 1])));
  }
  return static_cast<int>(std::ceil(x));
}

void TrueTypeFace::DrawText(ArgbImage* image, float pixels, int x, int y, uint32_t colour,
                            const std::string& text) const {
  const float scale = stbtt_ScaleForPixelHeight(&mImpl->info, pixels);
  float pen = static_cast<float>(x);
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    const GlyphBitmap g = Glyph(pixels, c);
    const int gx = static_cast<int>(std::lround(pen)) + g.left, gy = y + g.top;
    for (int row = 0; row < g.height; ++row)
      for (int col = 0; col < g.width; ++col) {
        const int px = gx + col, py = gy + row;
        if (px < 0 || py < 0 || px >= static_cast<int>(image->width) ||
            py >= static_cast<int>(image->height))
          continue;
        const uint32_t a =
            g.coverage[static_cast<size_t>(row) * g.width + col] * (colour >> 24) / 255u;
        if (a == 0) continue;
        uint32_t& dst = image->pixels[static_cast<size_t>(py) * image->width + px];
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t s = (colour >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
          out |= ((s * a + d * (255u - a)) / 255u) << shift;
        }
        const uint32_t da = dst >> 24;
        out |= (a + da * (255u - a) / 255u) << 24;
        dst = out;
      }
    pen += Advance(pixels, c);
    if (i + 1 < text.size())
      pen += scale * static_cast<float>(stbtt_GetCodepointKernAdvance(
                         &mImpl->info, c, static_cast<unsigned char>(text[i + 1])));
  }
}

}  // namespace Tools
