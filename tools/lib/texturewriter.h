// Texture images from a plain-text description, written as TGA, BMP, DDS
// (32-bit pixels or DXT1) or JPEG (no alpha): the demo textures and logos
// and the texture fixtures.
//
// One instruction a line, "#" starts a comment; colours are AARRGGBB hex:
//   size W H                     the image size (first; at most 4096 x 4096)
//   fill COLOUR                  every pixel
//   gradient FROM TO h|v         left to right or top to bottom
//   checker CELL COLOUR COLOUR   squares of CELL pixels
//   rect X Y W H COLOUR          a rectangle (clipped to the image)
//   alpha VALUE                  every pixel's alpha (0..255)
//   spot X Y RX RY COLOUR [SOFT] a soft ellipse about the point x, y
//   stripe x|y C HALF COLOUR [SOFT]  a soft band about the column x = C
//                                (across x) or the row y = C (across y)
//   ring X Y R HALF COLOUR [SOFT]  a soft circle of radius R about x, y
//                                and HALF pixels to each side of it
//   frames COLUMNS ROWS          an atlas grid: each cell is tinted by its
//                                number and framed by a one-pixel line
//   format tga|bmp|argb|dxt1|jpg the file format (default: by the extension)
//   mips                         a DDS file with its mip chain
//   font PATH                    the TrueType face of the labels after it
//   label PIXELS COLOUR TEXT     the rest of the line centred on the image,
//                                smaller where it would not fit
//   text X Y PIXELS COLOUR TEXT  the rest of the line from x, its letters
//                                centred on the row y
// PIXELS is the height of the face's line (TrueTypeFace). A soft shape moves
// each pixel towards its colour (all four channels) by a weight of the
// pixel centre's distance: 1 at the centre, or line, falling smoothly to 0
// at the radius, or half width; SOFT (0..1, default 1) is the outer share
// of that reach that falls, 0 a hard edge.
#pragma once

#include <string>
#include <vector>

#include "lib/ddswriter.h"
#include "lib/writers.h"

namespace Tools {

enum class TextureFileFormat { kTga, kBmp, kDdsArgb, kDdsDxt1, kJpeg };

// Words a description drew: the face's file, the size and the text.
struct DrawnText {
  std::string face;
  float pixels = 0.0f;
  std::string text;
};

struct TextureDescription {
  ArgbImage image;
  TextureFileFormat format = TextureFileFormat::kTga;
  bool formatGiven = false;
  bool mips = false;
  std::vector<DrawnText> texts;  // in the order drawn
};

constexpr uint32_t kMaxTextureSide = 4096;

// Runs the description's instructions; false with a message naming the line
// for a bad one.
bool ParseTextureDescription(const std::string& text, TextureDescription* out, std::string* error);
// The format an output file name asks for: ".tga", ".bmp", ".dds" (argb),
// ".jpg" or ".jpeg".
bool TextureFormatForName(const std::string& name, TextureFileFormat* format);

// Uncompressed 32-bit TGA, rows top first (image type 2, descriptor bit 5).
Bytes TgaBytes(const ArgbImage& image);
// 32-bit BMP with a BITMAPINFOHEADER, rows bottom first.
Bytes BmpBytes(const ArgbImage& image);
// Baseline JPEG of the colours (alpha dropped); empty if it cannot be made.
Bytes JpegBytes(const ArgbImage& image);
// The file in the description's format.
Bytes TextureFileBytes(const TextureDescription& description);

}  // namespace Tools
