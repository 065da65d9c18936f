// The built-in 5 x 7 bitmap font, its atlas and the ".fnt" writer.
#include "lib/fontwriter.h"

#include <algorithm>
#include <cstring>

namespace Tools {

// The position of a size is its font's index: both builders add it to kFontIdFirst for the id and
// look up the texture name with it. Size 16 is index 2. The order must therefore match
// fontUIDtoName_tbl, and sorting the list, where 18 stands last, would give fonts the wrong ids
// and names.
const int kFontSizes[Windows::kFontIdCount] = {10, 13, 16, 22, 24, 18};

namespace {

// The table's index is the character code less this, so kGlyphs needs one entry for each code from
// 32 to 127, 96 in all, the spacing glyph's blank one included.
constexpr int kFirstChar = 32;
// 127 is the block that hit-point bars are made of.
constexpr int kLastChar = 127;
constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 7;
constexpr int kAtlasColumns = 16;
constexpr uint32_t kInk = 0xFFFFFFFFu;
// Clear, but white like the ink: where a filtered sample mixes ink and paper only the alpha
// changes, and the letters get no dark fringe.
constexpr uint32_t kPaper = 0x00FFFFFFu;

// Rows top first; bit 4 is the leftmost column.
// clang-format off
const uint8_t kGlyphs[kLastChar - kFirstChar + 1][kGlyphRows] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04},  // space !
    {0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A},  // " #
    {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04}, {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03},  // $ %
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}, {0x04, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00},  // & '
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}, {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08},  // ( )
    {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}, {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},  // * +
    {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}, {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},  // , -
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}, {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00},  // . /
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 0 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 2 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 4 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 6 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 8 9
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}, {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08},  // : ;
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}, {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00},  // < =
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}, {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // > ?
    {0x0E, 0x11, 0x01, 0x0D, 0x15, 0x15, 0x0E}, {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11},  // @ A
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}, {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},  // B C
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // D E
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},  // F G
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},  // H I
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}, {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},  // J K
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},  // L M
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}, {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // N O
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},  // P Q
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},  // R S
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // T U
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},  // V W
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}, {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04},  // X Y
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}, {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E},  // Z [
    {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00}, {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E},  // \ ]
    {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F},  // ^ _
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F},  // (spacing) a
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E}, {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E},  // b c
    {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}, {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E},  // d e
    {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}, {0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E},  // f g
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}, {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E},  // h i
    {0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0C}, {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12},  // j k
    {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11},  // l m
    {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}, {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E},  // n o
    {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10}, {0x00, 0x00, 0x0D, 0x13, 0x0F, 0x01, 0x01},  // p q
    {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}, {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E},  // r s
    {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}, {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D},  // t u
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A},  // v w
    {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}, {0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E},  // x y
    {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F}, {0x02, 0x04, 0x04, 0x08, 0x04, 0x04, 0x02},  // z {
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x08, 0x04, 0x04, 0x02, 0x04, 0x04, 0x08},  // | }
    {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00}, {0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F},  // ~ block
};
// clang-format on

void putU32(Bytes& out, uint32_t v) {
  // Lowest byte first whatever the machine's own byte order: 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The smallest power of two not below v: 96 gives 128, 128 stays 128, and 0 gives 1. v may be at
// most 2^31, the largest power that the type holds.
uint32_t nextPowerOfTwo(uint32_t v) {
  uint32_t p = 1;
  while (p < v) p <<= 1;
  return p;
}

// The index of the size in kFontSizes; kFontIdCount with a message for
// another size.
uint32_t fontIndex(int size, std::string* error) {
  for (uint32_t i = 0; i < Windows::kFontIdCount; ++i)
    if (kFontSizes[i] == size) return i;
  *error = "no font of size " + std::to_string(size) + " (10, 13, 16, 18, 22 or 24)";
  // One past the last index serves as the failure value, and both builders test for it before they
  // index a table. The sizes named in the message are written out by hand and have to follow
  // kFontSizes.
  return Windows::kFontIdCount;
}

// Spreads the two u and two v values of an upright rectangle over the four corners. They are
// fractions of the atlas, with v growing downwards like its rows. The advance and the height are
// left to the caller.
void setCorners(FontGlyph* g, float left, float upper, float right, float lower) {
  using namespace Windows;
  g->values[GLYPH_TOPLEFT_U] = left;
  g->values[GLYPH_TOPLEFT_V] = upper;
  g->values[GLYPH_TOPRIGHT_U] = right;
  g->values[GLYPH_TOPRIGHT_V] = upper;
  g->values[GLYPH_BOTTOMLEFT_U] = left;
  g->values[GLYPH_BOTTOMLEFT_V] = lower;
  g->values[GLYPH_BOTTOMRIGHT_U] = right;
  g->values[GLYPH_BOTTOMRIGHT_V] = lower;
}

}  // namespace

// The id comes first, then for each glyph its code and its values in array order. No glyph count
// is written, so a reader has to work it out from the file's length.
Bytes FontFileBytes(uint32_t id, const std::vector<FontGlyph>& glyphs) {
  Bytes out;
  out.reserve(Windows::kFontHeaderSize + glyphs.size() * Windows::kFontGlyphRecordSize);
  putU32(out, id);
  for (const FontGlyph& g : glyphs) {
    putU32(out, g.code);
    for (float f : g.values) {
      uint32_t bits;
      // Copies the float's bit pattern rather than converting its value: 1.0 becomes 0x3F800000,
      // not 1. Going through putU32 gives floats the same byte order as the integers.
      std::memcpy(&bits, &f, 4);
      putU32(out, bits);
    }
  }
  return out;
}

bool BuildBitmapFont(int size, BitmapFont* out, std::string* error) {
  const uint32_t index = fontIndex(size, error);
  if (index == Windows::kFontIdCount) return false;
  using namespace Windows;
  // Whole multiples keep the pixels square and sharp, and seven scaled rows must fit in the cell:
  // 10 and 13 use 1, 16, 18 and 22 use 2, and 24 uses 3 for 21 rows of ink.
  const int scale = size >= 24 ? 3 : (size >= 16 ? 2 : 1);
  // One column more than the glyph, left empty to part it from its right-hand neighbour in the
  // atlas.
  const int cellWidth = kGlyphColumns * scale + 1;
  const int cellHeight = size;
  const int glyphCount = kLastChar - kFirstChar + 1;
  // Rounds up so that a part-filled last row counts: (96 + 15) / 16 = 6.
  const int atlasRows = (glyphCount + kAtlasColumns - 1) / kAtlasColumns;
  BitmapFont f;
  f.id = kFontIdFirst + index;
  f.textureName = fontUIDtoName_tbl[index];
  // At size 16 the cells are 11 wide, so 16 of them take 176 pixels and the atlas is 256 wide; six
  // rows of 16 take 96 and it is 128 high.
  f.atlas.width = nextPowerOfTwo(static_cast<uint32_t>(kAtlasColumns * cellWidth));
  f.atlas.height = nextPowerOfTwo(static_cast<uint32_t>(atlasRows * cellHeight));
  f.atlas.pixels.assign(size_t{f.atlas.width} * f.atlas.height, kPaper);
  const float w = static_cast<float>(f.atlas.width), h = static_cast<float>(f.atlas.height);
  // Centres the ink in the cell's height, with an odd spare row going below: at size 10 there is 1
  // row above and 2 below.
  const int top = (cellHeight - kGlyphRows * scale) / 2;
  for (int c = kFirstChar; c <= kLastChar; ++c) {
    FontGlyph g;
    g.code = static_cast<uint32_t>(c);
    if (c == static_cast<int>(kSpacingGlyph)) {
      // No picture: its advance is the gap between letters.
      g.values[GLYPH_ADVANCE] = static_cast<float>(scale);
      // It is still listed, so the glyphs run through the codes without a hole. Its cell in the
      // atlas stays blank, as the slots are counted from the code.
      f.glyphs.push_back(g);
      continue;
    }
    // 'A' is code 65, slot 33, so column 1 of row 2; at size 16 its cell starts at x = 11, y = 32.
    const int slot = c - kFirstChar;
    const int x0 = (slot % kAtlasColumns) * cellWidth;
    const int y0 = (slot / kAtlasColumns) * cellHeight;
    for (int row = 0; row < kGlyphRows; ++row)
      for (int col = 0; col < kGlyphColumns; ++col) {
        if (!(kGlyphs[slot][row] & (0x10 >> col))) continue;
        // Each set bit becomes a square of scale x scale pixels.
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) {
            const size_t x = static_cast<size_t>(x0 + col * scale + dx);
            const size_t y = static_cast<size_t>(y0 + top + row * scale + dy);
            f.atlas.pixels[y * f.atlas.width + x] = kInk;
          }
      }
    // The right edge stops before the spare column, while the upper and lower edges take in the
    // whole cell, so the margins above and below the ink are part of the drawn glyph.
    const float left = static_cast<float>(x0) / w,
                right = static_cast<float>(x0 + kGlyphColumns * scale) / w;
    const float upper = static_cast<float>(y0) / h, lower = static_cast<float>(y0 + cellHeight) / h;
    setCorners(&g, left, upper, right, lower);
    // The glyph's width without the spare column; the space between letters comes from the spacing
    // glyph's advance.
    g.values[GLYPH_ADVANCE] = static_cast<float>(kGlyphColumns * scale);
    g.values[GLYPH_HEIGHT] = static_cast<float>(cellHeight);
    f.glyphs.push_back(g);
  }
  *out = std::move(f);
  return true;
}

// The two smallest sizes are drawn larger than their names say, 10 at 12 pixels and 13 at 14; the
// others are drawn at their own size.
float TrueTypeFontPixels(int size) {
  return static_cast<float>(size <= 10 ? 12 : (size <= 13 ? 14 : size));
}

// Works in passes over the same cells: gather each glyph's coverage, place the cells in the atlas,
// paint them with a rim, then write the glyph records. The font is built in a local and moved out
// last, so out stays untouched when the size is unknown.
bool BuildTrueTypeFont(int size, const TrueTypeFace& face, BitmapFont* out, std::string* error) {
  const uint32_t index = fontIndex(size, error);
  if (index == Windows::kFontIdCount) return false;
  using namespace Windows;
  const float pixels = TrueTypeFontPixels(size);
  const int ascent = face.Ascent(pixels);
  // All cells share this height with the baseline at row ascent, so letters line up when their
  // quads do. The 1 adds a spare row at the bottom.
  const int cellHeight = ascent + face.Descent(pixels) + 1;
  // Each glyph's coverage in a cell as wide as its advance, or as its ink
  // where that reaches past the advance: a glyph that reaches left of the pen
  // is moved right into its cell.
  struct Cell {
    // The coverage is held row by row, width x cellHeight values from 0 to 255; x and y are the
    // cell's place in the atlas, set once all widths are known.
    int code = 0, x = 0, y = 0, width = 0;
    std::vector<int> cover{};
  };
  std::vector<Cell> cells;
  for (int c = kFirstChar; c <= kLastChar; ++c) {
    // No cell is made for this code, so the cells are one fewer than the codes, and the last loop
    // has to skip the same code to stay in step.
    if (c == static_cast<int>(kSpacingGlyph)) continue;
    Cell cell{.code = c};
    if (c == kLastChar) {
      cell.width = std::max(2, static_cast<int>(pixels) / 2);
      cell.cover.assign(static_cast<size_t>(cell.width) * static_cast<size_t>(cellHeight), 0);
      // The bar block is drawn here rather than taken from the face. It fills the cell from side
      // to side but leaves the first and last rows empty, where the rim can show.
      for (int cy = 1; cy + 1 < cellHeight; ++cy)
        for (int cx = 0; cx < cell.width; ++cx) cell.cover[size_t(cy) * cell.width + cx] = 255;
      cells.push_back(std::move(cell));
      continue;
    }
    const GlyphBitmap g = face.Glyph(pixels, c);
    // Starting values that no ink can leave in place: if inkRight is still -1 after the scan the
    // glyph is blank, as a space is, and only its advance sets the width.
    int inkLeft = g.width, inkRight = -1;
    for (int row = 0; row < g.height; ++row)
      for (int col = 0; col < g.width; ++col)
        if (g.coverage[size_t(row) * g.width + col]) {
          inkLeft = std::min(inkLeft, col);
          inkRight = std::max(inkRight, col);
        }
    // Measured from the first inked column, so empty columns in the bitmap cause no shift. With
    // left = -1 and ink in columns 0 to 8 the shift is 1, the last ink falls in column 8, and an
    // advance of 8 is widened to 9.
    const int shift = inkRight < 0 ? 0 : std::max(0, -(g.left + inkLeft));
    cell.width =
        std::max(face.Advance(pixels, c), inkRight < 0 ? 0 : shift + g.left + inkRight + 1);
    cell.cover.assign(static_cast<size_t>(cell.width) * static_cast<size_t>(cellHeight), 0);
    for (int row = 0; row < g.height; ++row)
      for (int col = 0; col < g.width; ++col) {
        const int cx = shift + g.left + col, cy = ascent + g.top + row;
        // Across, this drops only empty columns, since the shift and width were chosen to hold the
        // ink. Ink above or below the cell is cut off.
        if (cx < 0 || cy < 0 || cx >= cell.width || cy >= cellHeight) continue;
        cell.cover[size_t(cy) * cell.width + cx] = g.coverage[size_t(row) * g.width + col];
      }
    cells.push_back(std::move(cell));
  }
  // Cells left to right in rows of at most kRowWidth pixels, kGap pixels
  // apart: text drawn off the pixel grid samples past a cell's edge, and a
  // neighbour's ink must not show beside a glyph.
  constexpr int kRowWidth = 512;
  constexpr int kGap = 4;
  int x = 0, y = 0;
  for (Cell& cell : cells) {
    // The gap after the last cell of a row need not fit: at x = 500 a cell of 12 ends exactly at
    // 512 and stays, and one of 13 wraps.
    if (x + cell.width > kRowWidth) {
      x = 0;
      y += cellHeight + kGap;
    }
    cell.x = x;
    cell.y = y;
    x += cell.width + kGap;
  }
  BitmapFont f;
  f.id = kFontIdFirst + index;
  f.textureName = fontUIDtoName_tbl[index];
  f.atlas.width = kRowWidth;
  // y is the top of the last row by now, so adding one cell height gives the used height. The
  // width of 512 is a power of two already.
  f.atlas.height = nextPowerOfTwo(static_cast<uint32_t>(y + cellHeight));
  f.atlas.pixels.assign(size_t{f.atlas.width} * f.atlas.height, 0x00000000u);
  const float w = static_cast<float>(f.atlas.width), h = static_cast<float>(f.atlas.height);
  // White ink over a dark rim one pixel wide. The rim keeps out of the gaps
  // that set strokes and letters apart: a run of one or two background
  // pixels between ink, across or down, and a cell's first and last column,
  // beside which the neighbouring letter's ink may stand.
  for (const Cell& cell : cells) {
    // Reads without a bounds check, so a position that may lie outside has to pass inCell first.
    auto at = [&](int cx, int cy) { return cell.cover[size_t(cy) * cell.width + cx]; };
    auto inCell = [&](int cx, int cy) {
      return cx >= 0 && cy >= 0 && cx < cell.width && cy < cellHeight;
    };
    // Whether the background pixel lies in a run of at most two background
    // pixels between ink, along (dx, dy) and against it.
    auto inNarrowGap = [&](int cx, int cy, int dx, int dy) {
      // The run starts at 1 for the pixel itself, which must be background. Between two strokes,
      // two empty pixels give a run of 2 and count as narrow; three give 3 and do not. Leaving the
      // cell before meeting ink means there is a stroke on one side at most, which is no gap.
      int run = 1;
      for (const int sign : {-1, 1}) {
        int nx = cx + sign * dx, ny = cy + sign * dy;
        while (inCell(nx, ny) && at(nx, ny) == 0) {
          if (++run > 2) return false;
          nx += sign * dx;
          ny += sign * dy;
        }
        if (!inCell(nx, ny)) return false;
      }
      return true;
    };
    for (int cy = 0; cy < cellHeight; ++cy)
      for (int cx = 0; cx < cell.width; ++cx) {
        const int cover = at(cx, cy);
        int rim = 0;
        // The rim is the strongest coverage among the pixel and its neighbours, and stays 0 where
        // a background pixel must be kept clear. Testing for ink first also ensures that
        // inNarrowGap is asked about background only.
        if (cover > 0 || (cx > 0 && cx + 1 < cell.width && !inNarrowGap(cx, cy, 1, 0) &&
                          !inNarrowGap(cx, cy, 0, 1)))
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              if (inCell(cx + dx, cy + dy)) rim = std::max(rim, at(cx + dx, cy + dy));
        // The rim, at three quarters strength, fills what the ink leaves uncovered. Next to full
        // ink an empty pixel gets alpha 191 and grey 0; a pixel with coverage 100 gets 100 + 155 *
        // 191 / 255 = 216.
        const int alpha = cover + (255 - cover) * (rim * 3 / 4) / 255;
        // Leaves the clear background as it is and keeps the division below from dividing by zero.
        if (alpha == 0) continue;
        // Thin strokes that fall between two pixels stay white.
        const uint32_t grey = static_cast<uint32_t>(std::min(255, 2 * cover * 255 / alpha));
        // Alpha goes in the top byte with the same grey in red, green and blue: coverage 100 with
        // alpha 216 has grey 236 and is stored as 0xD8ECECEC.
        f.atlas.pixels[size_t(cell.y + cy) * f.atlas.width + size_t(cell.x + cx)] =
            static_cast<uint32_t>(alpha) << 24 | grey << 16 | grey << 8 | grey;
      }
  }
  size_t next = 0;
  for (int c = kFirstChar; c <= kLastChar; ++c) {
    FontGlyph g;
    g.code = static_cast<uint32_t>(c);
    if (c != static_cast<int>(kSpacingGlyph)) {
      // The cells lie in order of code, so next moves on only for codes that have one; the spacing
      // glyph is listed with no place in the atlas.
      const Cell& cell = cells[next++];
      setCorners(&g, static_cast<float>(cell.x) / w, static_cast<float>(cell.y) / h,
                 static_cast<float>(cell.x + cell.width) / w,
                 static_cast<float>(cell.y + cellHeight) / h);
      // The cell's width, not the face's advance: for a glyph whose ink was shifted or reached
      // past its advance, the pen moves on by the wider value.
      g.values[GLYPH_ADVANCE] = static_cast<float>(cell.width);
      g.values[GLYPH_HEIGHT] = static_cast<float>(cellHeight);
    }
    f.glyphs.push_back(g);
  }
  *out = std::move(f);
  return true;
}

}  // namespace Tools
