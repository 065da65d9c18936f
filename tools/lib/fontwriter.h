// Bitmap fonts for the ".fnt" reader: the file of glyph records and its glyph
// atlas, drawn from a small built-in 5 x 7 pixel font scaled to the size or
// rasterised from a TrueType face.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/font.h"
#include "lib/ddswriter.h"
#include "lib/truetype.h"
#include "lib/writers.h"

namespace Tools {

struct FontGlyph {
  uint32_t code = 0;
  float values[Windows::kFontGlyphFloats] = {};  // in Windows::EN_GLYPH_FIELD order
};

// A ".fnt" file: the id, then one record a glyph.
Bytes FontFileBytes(uint32_t id, const std::vector<FontGlyph>& glyphs);

struct BitmapFont {
  uint32_t id = 0;
  std::string textureName;  // the atlas's file name the id names
  std::vector<FontGlyph> glyphs;
  ArgbImage atlas;  // white glyphs, coverage in alpha
};

// The pixel sizes of the font ids, from Windows::kFontIdFirst on.
extern const int kFontSizes[Windows::kFontIdCount];

// The built-in font at one of kFontSizes: characters 32 to 126 except 96,
// whose advance is the letter spacing. False with a message for another
// size.
bool BuildBitmapFont(int size, BitmapFont* out, std::string* error);

// The face rasterised for one of kFontSizes, characters 32 to 127 as above
// (127 a solid block): each glyph white with a dark rim, so that it reads on
// any background, in a cell as high as the line and as wide as its advance,
// or as its ink where that reaches further; the smallest sizes are drawn a
// little larger (TrueTypeFontPixels). The rim stays out of a cell's first
// and last column and out of gaps of one or two pixels between strokes, so
// that the gaps hinting leaves between letters, and between an i's dot and
// its stem, stay clear. The letter spacing is 0: the advances hold it.
bool BuildTrueTypeFont(int size, const TrueTypeFace& face, BitmapFont* out, std::string* error);
// The pixel height the face is drawn at for a font size.
float TrueTypeFontPixels(int size);

}  // namespace Tools
