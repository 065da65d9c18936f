// Bitmap fonts: the ".fnt" resource, a font texture named by the file's id
// and a table of 256 glyphs (texture corners, advance and height).
#pragma once

#include <cstdint>

#include "engine/base/resource.h"

namespace Windows {

class enTexture;

// ".fnt" layout, little-endian: the font id, then glyph records of a u32
// character code and kFontGlyphFloats floats, as many as the file holds.
inline constexpr uint32_t kFontIdFirst = 0x49000;
inline constexpr uint32_t kFontIdCount = 6;
inline constexpr uint32_t kFontHeaderSize = 4;
inline constexpr uint32_t kFontGlyphFloats = 10;
inline constexpr uint32_t kFontGlyphRecordSize = 4 + 4 * kFontGlyphFloats;  // 44
inline constexpr uint32_t kFontGlyphCount = 256;

// The glyph floats, in file order.
enum EN_GLYPH_FIELD : uint32_t {
  GLYPH_TOPLEFT_U = 0,
  GLYPH_TOPLEFT_V = 1,
  GLYPH_TOPRIGHT_V = 2,
  GLYPH_TOPRIGHT_U = 3,
  GLYPH_BOTTOMLEFT_V = 4,
  GLYPH_BOTTOMLEFT_U = 5,
  GLYPH_BOTTOMRIGHT_U = 6,
  GLYPH_BOTTOMRIGHT_V = 7,
  GLYPH_ADVANCE = 8,
  GLYPH_HEIGHT = 9,
};

// The font texture of each id, from kFontIdFirst on.
extern const char* const fontUIDtoName_tbl[kFontIdCount];
// The texture name of a font id; null for an id outside the table.
const char* fontTextureName(uint32_t id);

// The character whose advance is the letter spacing.
inline constexpr unsigned kSpacingGlyph = 96;

// A font file's contents.
struct enFontTable {
  uint32_t id = 0;
  float glyphs[kFontGlyphCount][kFontGlyphFloats] = {};
  int letterSpacing = 0;
};

class enFont : public enResource {
 public:
  // Reads a ".fnt" file into out: the id must be one of the table's, the
  // records whole, their codes 0..255 (else E_FAIL with the reason in
  // *error, and out untouched); glyphs the file does not give stay zero; the
  // card's corrections are applied; the letter spacing is the whole part of
  // character 96's advance.
  static HRESULT ReadGlyphTable(const unsigned char* bytes, unsigned long size, enFontTable* out,
                                const char** error);

  ~enFont() override;

  // Reads the file (ReadGlyphTable; a bad one is refused with E_FAIL and a
  // log line, changing nothing), then loads the font texture through the
  // engine's cache (type 1; its failure is returned) and takes the table.
  HRESULT CreateFromMemory(const unsigned char* bytes, unsigned long size);

  HRESULT CreateCopy(enResource**) override { return S_OK; }
  HRESULT grDestroyDeviceObjects(int) override { return S_OK; }
  HRESULT grCreateDeviceObjects(int) override { return S_OK; }
  HRESULT grReleaseDeviceObjects() override { return S_OK; }
  HRESULT grRestoreDeviceObjects() override { return S_OK; }

  const float* glyph(unsigned char c) const { return mGlyphs[c]; }

  enTexture* mTexture = nullptr;  // one reference
  float mGlyphs[kFontGlyphCount][kFontGlyphFloats] = {};
  int mLetterSpacing = 0;
};

// Lets the engine's cache make fonts from ".fnt" files.
void registerFontLoader();

}  // namespace Windows
