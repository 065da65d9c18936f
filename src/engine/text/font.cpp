// The ".fnt" reader and the cache's maker of fonts.
#include "engine/text/font.h"

#include <cstring>

#include "dx8/gl/cardsettings.h"
#include "engine/device/texture.h"
#include "engine/resource/resourcemanager.h"
#include "platform/base/logging.h"

namespace Windows {

// Turns a font file into a glyph table plus a texture. The loader pair at the end lets the
// resource cache create an empty font and fill it from the file's bytes. Filling first parses
// everything into a local table, then asks the same cache for the texture that the file's id
// names, and only then changes the font, so a failure at either step leaves the old glyphs and
// texture in place.
const char* const fontUIDtoName_tbl[kFontIdCount] = {
    "systemfont10.tga", "systemfont13.tga", "systemfont16.tga",
    "systemfont22.tga", "systemfont24.tga", "systemfont18.tga",
};

namespace {

constexpr unsigned long kFontTextureType = 1;
constexpr float kShiftSize = 0.0009f;
constexpr float kShiftPos = 0.001f;
constexpr float kShiftAdvance = 0.45f;

// Assembles the value byte by byte, so p needs no alignment; the casts come before the shifts so
// that a top byte of 128 or more does not shift into an int's sign bit.
uint32_t u32At(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

float floatAt(const unsigned char* p) {
  const uint32_t bits = u32At(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// A correction is on only where the card's settings switch it on.
bool correction(const char* key) {
  return Quarn::sharedCardSettings().getRaw(key) == 1;
}

}  // namespace

const char* fontTextureName(uint32_t id) {
  // Id 0x49002 gives index 2, "systemfont16.tga"; 0x49006 is the first one past the table.
  if (id < kFontIdFirst || id - kFontIdFirst >= kFontIdCount) return nullptr;
  return fontUIDtoName_tbl[id - kFontIdFirst];
}

enFont::~enFont() {
  SAFE_RELEASE(mTexture);
}

HRESULT enFont::ReadGlyphTable(const unsigned char* bytes, unsigned long size, enFontTable* out,
                               const char** error) {
  const char* unused = nullptr;
  if (!error) error = &unused;
  if (!bytes || size < kFontHeaderSize) {
    *error = "file too short";
    return E_FAIL;
  }
  const uint32_t id = u32At(bytes);
  if (!fontTextureName(id)) {
    *error = "unknown font id";
    return E_FAIL;
  }
  // The header check above keeps this subtraction from wrapping. A size of 136 leaves 132 bytes,
  // three records; a size of 4 leaves none and is accepted.
  const unsigned long body = size - kFontHeaderSize;
  if (body % kFontGlyphRecordSize != 0) {
    *error = "glyph records do not fill the file";
    return E_FAIL;
  }
  const unsigned long count = body / kFontGlyphRecordSize;
  const unsigned char* records = bytes + kFontHeaderSize;
  // All codes are checked before any is used as an index into the glyph table below.
  for (unsigned long i = 0; i < count; ++i) {
    if (u32At(records + i * kFontGlyphRecordSize) >= kFontGlyphCount) {
      *error = "glyph character code above 255";
      return E_FAIL;
    }
  }

  const bool shiftSize = correction("textShiftSize");
  const bool shiftPos = correction("textShiftPos");
  enFontTable t;
  t.id = id;
  for (unsigned long i = 0; i < count; ++i) {
    const unsigned char* r = records + i * kFontGlyphRecordSize;
    float* g = t.glyphs[u32At(r)];
    // A code that occurs twice keeps its last record, and since the floats are reloaded here, the
    // corrections never add up.
    for (uint32_t f = 0; f < kFontGlyphFloats; ++f) g[f] = floatAt(r + 4 + 4 * f);
    // Moves the right and bottom texture edges outwards; the top left corner stays.
    if (shiftSize) {
      g[GLYPH_TOPRIGHT_U] += kShiftSize;
      g[GLYPH_BOTTOMLEFT_V] += kShiftSize;
      g[GLYPH_BOTTOMRIGHT_U] += kShiftSize;
      g[GLYPH_BOTTOMRIGHT_V] += kShiftSize;
    }
    // Moves the left and top texture edges outwards and widens the advance.
    if (shiftPos) {
      g[GLYPH_TOPLEFT_U] -= kShiftPos;
      g[GLYPH_TOPLEFT_V] -= kShiftPos;
      g[GLYPH_TOPRIGHT_V] -= kShiftPos;
      g[GLYPH_BOTTOMLEFT_U] -= kShiftPos;
      g[GLYPH_ADVANCE] += kShiftAdvance;
    }
  }
  // Read after the corrections, so they count: an advance of 1.6 becomes 2.05 and gives a spacing
  // of 2, not 1.
  const float spacing = t.glyphs[kSpacingGlyph][GLYPH_ADVANCE];
  // A spacing outside int's range (a damaged file) counts as none.
  t.letterSpacing = spacing > -2.0e9f && spacing < 2.0e9f ? static_cast<int>(spacing) : 0;
  *out = t;
  return S_OK;
}

HRESULT enFont::CreateFromMemory(const unsigned char* bytes, unsigned long size) {
  const char* name = mFileName ? mFileName : "font";
  enFontTable table;
  const char* error = nullptr;
  if (ReadGlyphTable(bytes, size, &table, &error) < 0) {
    XSmartLog::WriteError("Font [%s]: %s", name, error);
    return E_FAIL;
  }
  enResourceManager* cache = engineResources();
  if (!cache) return E_FAIL;
  enResource* texture = nullptr;
  const HRESULT hr =
      cache->GetResource(fontTextureName(table.id), &texture, kFontTextureType, true);
  if (hr < 0) {
    SAFE_RELEASE(texture);
    return hr;
  }
  // The new texture is already held here, so reloading the same one does not drop its last
  // reference in between.
  SAFE_RELEASE(mTexture);
  mTexture = dynamic_cast<enTexture*>(texture);
  // A resource of another class is not kept, so its reference is given back here.
  if (!mTexture && texture) texture->Release();
  std::memcpy(mGlyphs, table.glyphs, sizeof mGlyphs);
  mLetterSpacing = table.letterSpacing;
  return S_OK;
}

namespace {

enResource* makeFont() {
  return new enFont;
}
HRESULT fillFont(enResource* r, unsigned char** cursor, unsigned long size, unsigned long) {
  return static_cast<enFont*>(r)->CreateFromMemory(*cursor, size);
}

}  // namespace

void registerFontLoader() {
  // Static, because the registry is given its address and this function returns.
  static const enResourceKindLoader kFont{makeFont, fillFont};
  setResourceKindLoader(EN_FILE_FONT, &kFont);
}

}  // namespace Windows
