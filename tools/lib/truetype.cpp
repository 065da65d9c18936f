// The TrueType rasteriser: FreeType with the face's bytecode hinting.
#include "lib/truetype.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Tools {

namespace {

// Grey coverage, grid-fitted by the face's instructions. The TrueType
// interpreter of version 35 applies them both ways: the later ones ignore
// horizontal hints, which leave r and n, or the dot of an i and its stem,
// joined by partly covered pixels at small sizes.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;
constexpr FT_UInt kInterpreterVersion = TT_INTERPRETER_VERSION_35;

int wholePixels(FT_Pos v) {
  return static_cast<int>((v + 32) >> 6);
}

}  // namespace

struct TrueTypeFace::Impl {
  Bytes file;  // the face reads from it while it lives
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int ppem = 0;  // the size set on the face

  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  // Sets the size; false if the face takes none.
  bool size(float pixels) {
    if (!face) return false;
    const int want = PixelsPerEm(pixels);
    if (want == ppem) return true;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(want)) != 0) return false;
    ppem = want;
    return true;
  }

  int PixelsPerEm(float pixels) const {
    const int line = face->ascender - face->descender;
    if (line <= 0) return 1;
    return std::max(1, static_cast<int>(std::lround(pixels * face->units_per_EM / line)));
  }

  // Loads and renders the character's glyph at the size; false if it cannot.
  bool load(float pixels, int codepoint) {
    if (!size(pixels)) return false;
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(codepoint));
    return index != 0 && FT_Load_Glyph(face, index, kLoadFlags) == 0 &&
           FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
  }

  // The grid-fitted kerning between two characters at the current size.
  int kerning(int left, int right) const {
    if (!FT_HAS_KERNING(face)) return 0;
    FT_Vector k{};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(left)),
                       FT_Get_Char_Index(face, static_cast<FT_ULong>(right)), FT_KERNING_DEFAULT,
                       &k) != 0)
      return 0;
    return wholePixels(k.x);
  }
};

TrueTypeFace::TrueTypeFace() : mImpl(std::make_unique<Impl>()) {}
TrueTypeFace::~TrueTypeFace() = default;

bool TrueTypeFace::Load(const std::string& path, std::string* error) {
  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->library) != 0) return Fail(error, "FreeType does not start");
  FT_UInt version = kInterpreterVersion;
  if (FT_Property_Set(impl->library, "truetype", "interpreter-version", &version) != 0)
    return Fail(error, "FreeType has no TrueType bytecode interpreter of version 35");
  if (!ReadFileBytes(path, &impl->file, error)) return false;
  if (FT_New_Memory_Face(impl->library, impl->file.data(), static_cast<FT_Long>(impl->file.size()),
                         0, &impl->face) != 0 ||
      !FT_IS_SCALABLE(impl->face) || impl->face->units_per_EM == 0)
    return Fail(error, path + ": not a TrueType font");
  mImpl = std::move(impl);
  return true;
}

int TrueTypeFace::PixelsPerEm(float pixels) const {
  return mImpl->face ? mImpl->PixelsPerEm(pixels) : 0;
}

int TrueTypeFace::Ascent(float pixels) const {
  if (!mImpl->size(pixels)) return 0;
  return wholePixels(mImpl->face->size->metrics.ascender);
}

int TrueTypeFace::Descent(float pixels) const {
  if (!mImpl->size(pixels)) return 0;
  return -wholePixels(mImpl->face->size->metrics.descender);
}

int TrueTypeFace::Advance(float pixels, int codepoint) const {
  if (!mImpl->load(pixels, codepoint)) return 0;
  return wholePixels(mImpl->face->glyph->advance.x);
}

GlyphBitmap TrueTypeFace::Glyph(float pixels, int codepoint) const {
  GlyphBitmap g;
  if (!mImpl->load(pixels, codepoint)) return g;
  const FT_GlyphSlot slot = mImpl->face->glyph;
  const FT_Bitmap& b = slot->bitmap;
  if (b.width == 0 || b.rows == 0 || b.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
  g.width = static_cast<int>(b.width);
  g.height = static_cast<int>(b.rows);
  g.left = slot->bitmap_left;
  g.top = -slot->bitmap_top;
  g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
  for (int row = 0; row < g.height; ++row) {
    const unsigned char* line = b.buffer + static_cast<ptrdiff_t>(row) * b.pitch;
    std::copy(line, line + g.width, g.coverage.begin() + static_cast<ptrdiff_t>(row) * g.width);
  }
  return g;
}

namespace {

// Coverage from which a pixel counts as a stroke's: the faint edge pixels of
// two neighbours may stand side by side and the letters still read apart.
constexpr uint8_t kSolid = 128;

// Whether a stroke of b, drawn at (bx, by), shares a pixel or a side with a
// stroke of a drawn at (ax, ay). Corners may meet: diagonal strokes of
// neighbours (e and v) do at small sizes and still read apart.
bool inkTouches(const GlyphBitmap& a, int ax, int ay, const GlyphBitmap& b, int bx, int by) {
  auto inkOfA = [&](int x, int y) {
    const int col = x - ax, row = y - ay;
    return col >= 0 && row >= 0 && col < a.width && row < a.height &&
           a.coverage[static_cast<size_t>(row) * a.width + col] >= kSolid;
  };
  for (int row = 0; row < b.height; ++row)
    for (int col = 0; col < b.width; ++col) {
      if (b.coverage[static_cast<size_t>(row) * b.width + col] < kSolid) continue;
      const int x = bx + col, y = by + row;
      if (inkOfA(x, y) || inkOfA(x - 1, y) || inkOfA(x + 1, y) || inkOfA(x, y - 1) ||
          inkOfA(x, y + 1))
        return true;
    }
  return false;
}

}  // namespace

std::vector<TrueTypeFace::Placed> TrueTypeFace::Layout(float pixels, const std::string& text,
                                                       int* end) const {
  std::vector<Placed> out;
  int pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    Placed p{.glyph = Glyph(pixels, c)};
    if (i > 0) pen += mImpl->kerning(static_cast<unsigned char>(text[i - 1]), c);
    // Hinting keeps strokes on whole pixels, but a pair may still meet (an
    // r's arm and an n's stem at some sizes, a t's bar and the letter before
    // it): the later letter moves right until their strokes part.
    if (!out.empty()) {
      const Placed& before = out.back();
      const int limit = pen + before.glyph.width + p.glyph.width + 2;
      while (pen < limit && inkTouches(before.glyph, before.pen + before.glyph.left,
                                       before.glyph.top, p.glyph, pen + p.glyph.left, p.glyph.top))
        ++pen;
    }
    p.pen = pen;
    pen += Advance(pixels, c);
    out.push_back(std::move(p));
  }
  if (end) *end = pen;
  return out;
}

int TrueTypeFace::TextWidth(float pixels, const std::string& text) const {
  int width = 0;
  Layout(pixels, text, &width);
  return width;
}

void TrueTypeFace::DrawText(ArgbImage* image, float pixels, int x, int y, uint32_t colour,
                            const std::string& text) const {
  for (const Placed& p : Layout(pixels, text, nullptr)) {
    const GlyphBitmap& g = p.glyph;
    const int gx = x + p.pen + g.left, gy = y + g.top;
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
  }
}

}  // namespace Tools
