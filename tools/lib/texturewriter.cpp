// The texture description reader and the TGA and BMP writers.
#include "lib/texturewriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "lib/truetype.h"
#include "platform/win32/textcase.h"

namespace Tools {

namespace {

// Runs a text of drawing instructions into one 32-bit image, then turns that image into the bytes
// of a picture file. ParseTextureDescription takes the lines in order and paints straight into a
// single pixel buffer, so a later instruction covers or mixes with what earlier ones left. The
// buffer exists only once a size has been read, and the labels need a font before them. Pixels are
// held as 0xAARRGGBB, top row first, with column x of row y at index y * width + x.
// TextureFileBytes then chooses the encoder from the format stored beside the image.
constexpr uint8_t kTgaTrueColour = 2;
constexpr uint8_t kTgaTopLeft = 0x20;
constexpr uint8_t kTgaAlphaBits = 8;
constexpr size_t kTgaHeaderSize = 18;
constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kBmpInfoHeaderSize = 40;
constexpr int kJpegQuality = 95;

// Low byte first, as TGA and BMP headers need; bits above the sixteenth are dropped.
void put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so the whole value is little-endian: 54 becomes 36 00 00 00 in hex.
void put32(Bytes& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void putPixel(Bytes& out, uint32_t argb) {
  out.push_back(static_cast<uint8_t>(argb));        // blue
  out.push_back(static_cast<uint8_t>(argb >> 8));   // green
  out.push_back(static_cast<uint8_t>(argb >> 16));  // red
  out.push_back(static_cast<uint8_t>(argb >> 24));  // alpha
}

bool colour(const std::string& word, uint32_t* out) {
  // The digits are checked before std::stoul, which would throw on a word with no number and would
  // let a sign or an "0x" through. Eight hex digits fill exactly 32 bits, so the cast loses
  // nothing.
  if (word.size() != 8 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return false;
  *out = static_cast<uint32_t>(std::stoul(word, nullptr, 16));
  return true;
}

// Mixes each 8-bit channel apart, rounding down: step 0 gives a, step == steps gives b, and from 0
// to 255 step 1 of 3 gives 85. With steps 0 it returns a instead of dividing by zero. The sums
// stay within 32 bits as long as 255 * steps does, which holds even for 4096 * 4096 + 1 steps.
uint32_t blend(uint32_t a, uint32_t b, uint32_t step, uint32_t steps) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    const uint32_t c = steps ? (ca * (steps - step) + cb * step) / steps : ca;
    out |= c << shift;
  }
  return out;
}

// How far a pixel at normalised distance d from a soft shape's centre goes
// towards its colour: all the way inside 1 - soft, nothing from 1 out, and
// a smooth step between.
float softWeight(float d, float soft) {
  if (d >= 1.0f) return 0.0f;
  // A soft of 0 must return here, since the next line divides by it.
  if (soft <= 0.0f || d <= 1.0f - soft) return 1.0f;
  // With soft 0.5 and d 0.75, t is 0.5 and the weight 0.5; with d 0.625, t is 0.75 and the weight
  // about 0.84.
  const float t = (1.0f - d) / soft;
  return t * t * (3.0f - 2.0f * t);
}

// The colour that ends a soft shape's line and its optional soft share
// (default 1); false for a bad colour or a share outside 0..1.
bool softEnd(std::istringstream& words, uint32_t* c, float* soft) {
  std::string word;
  if (!(words >> word) || !colour(word, c)) return false;
  *soft = 1.0f;
  // The line may end after the colour; the share then keeps its default.
  if (!(words >> word)) return true;
  char* end = nullptr;
  *soft = std::strtof(word.c_str(), &end);
  // The number must use up the whole word, so "0.5x" is refused, and a NaN fails both comparisons.
  return *end == 0 && *soft >= 0.0f && *soft <= 1.0f;
}

// Moves every pixel towards target by the weight of its centre's normalised
// distance (distance(x, y) for the pixel centre x, y).
template <class Distance>
void paintSoft(ArgbImage* image, uint32_t target, float soft, Distance distance) {
  for (uint32_t y = 0; y < image->height; ++y)
    for (uint32_t x = 0; x < image->width; ++x) {
      // The half pixel measures from the pixel's centre: a shape centred on x = 8 lies between
      // columns 7 and 8, which are both 0.5 away and get the same weight.
      const float w = softWeight(distance(x + 0.5f, y + 0.5f), soft);
      if (w <= 0.0f) continue;
      uint32_t& p = image->pixels[y * image->width + x];
      uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const float from = static_cast<float>((p >> shift) & 0xFF);
        const float to = static_cast<float>((target >> shift) & 0xFF);
        // A weight of at most 1 keeps the result between from and to, so it fits its 8 bits and
        // cannot spill into the next channel. Half way from 0 to 255 is 127.5, stored as 128.
        out |= static_cast<uint32_t>(std::lround(from + (to - from) * w)) << shift;
      }
      p = out;
    }
}

// The text centred on the image, made smaller (down to 8 pixels) until it
// fits between margins of 3 pixels; the size it was drawn at.
float drawLabel(const TrueTypeFace& face, float pixels, uint32_t colour, const std::string& text,
                ArgbImage* image) {
  // The size falls a pixel at a time. A label asked for at 8 or less is not shrunk, and one still
  // too wide at 8 is drawn anyway, with DrawText skipping the pixels outside the image.
  const int room = static_cast<int>(image->width) - 6;
  while (pixels > 8.0f && face.TextWidth(pixels, text) > room) pixels -= 1.0f;
  const int width = face.TextWidth(pixels, text);
  const int ascent = face.Ascent(pixels), descent = face.Descent(pixels);
  const int x = (static_cast<int>(image->width) - width) / 2;
  // Centres the box of ascent plus descent, then goes down by the ascent to the baseline. With
  // height 64, ascent 15 and descent 5 the box starts at row 22 and the baseline is 37.
  const int baseline = (static_cast<int>(image->height) - ascent - descent) / 2 + ascent;
  face.DrawText(image, pixels, x, baseline, colour, text);
  // The caller records this size, which can be smaller than the one the description asked for.
  return pixels;
}

}  // namespace

bool TextureFormatForName(const std::string& name, TextureFileFormat* format) {
  // The last dot counts, so "a.b.tga" is a TGA. A dot in a folder name alone gives an ending with
  // a slash in it, which matches nothing below, and *format stays as it was.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string ext = Quarn::foldedCase(name.substr(dot));
  if (ext == ".tga")
    *format = TextureFileFormat::kTga;
  else if (ext == ".bmp")
    *format = TextureFileFormat::kBmp;
  else if (ext == ".dds")
    *format = TextureFileFormat::kDdsArgb;
  else if (ext == ".jpg" || ext == ".jpeg")
    *format = TextureFileFormat::kJpeg;
  else
    return false;
  return true;
}

// Stops at the first bad line, leaving in *out whatever the lines before it set and painted.
bool ParseTextureDescription(const std::string& text, TextureDescription* out, std::string* error) {
  *out = TextureDescription{};
  ArgbImage& image = out->image;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Sees number by reference, so the message names the line being read, and returns false so that
  // a caller can fail and return in one statement.
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  // Kept across lines: a font serves every label and text after it until another font line
  // replaces both the face and its path.
  std::unique_ptr<TrueTypeFace> face;
  std::string facePath;
  while (std::getline(lines, line)) {
    ++number;
    // The cut comes before any parsing, so a "#" inside a label's text ends the text too.
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string op;
    // Blank and comment lines are skipped only after being counted, which keeps the line numbers
    // in messages right.
    if (!(words >> op)) continue;
    // Checks no bounds; each instruction below keeps x and y inside the image itself.
    auto at = [&](uint32_t x, uint32_t y) -> uint32_t& {
      return image.pixels[y * image.width + x];
    };
    if (op == "size") {
      long w = 0, h = 0;
      // Read as signed numbers, so that a negative size is seen and refused instead of wrapping to
      // a huge one.
      if (!(words >> w >> h) || w < 1 || h < 1 || w > kMaxTextureSide || h > kMaxTextureSide)
        return fail("size needs a width and height of 1 to 4096");
      image.width = static_cast<uint32_t>(w);
      image.height = static_cast<uint32_t>(h);
      // Starts as opaque black. A second size line throws away all that was painted before it.
      image.pixels.assign(image.width * image.height, 0xFF000000u);
      continue;
    }
    if (op == "format") {
      std::string f;
      words >> f;
      if (f == "tga")
        out->format = TextureFileFormat::kTga;
      else if (f == "bmp")
        out->format = TextureFileFormat::kBmp;
      else if (f == "argb")
        out->format = TextureFileFormat::kDdsArgb;
      else if (f == "dxt1")
        out->format = TextureFileFormat::kDdsDxt1;
      else if (f == "jpg")
        out->format = TextureFileFormat::kJpeg;
      else
        return fail("format is tga, bmp, argb, dxt1 or jpg");
      // Lets the caller tell a chosen format from the default, which is also a valid format.
      out->formatGiven = true;
      continue;
    }
    if (op == "mips") {
      out->mips = true;
      continue;
    }
    if (op == "font") {
      std::string path, why;
      if (!(words >> path)) return fail("font needs a TrueType file");
      face = std::make_unique<TrueTypeFace>();
      if (!face->Load(path, &why)) return fail(why);
      facePath = path;
      continue;
    }
    // All instructions from here on paint, and size never leaves the buffer empty, so an empty one
    // means no size yet. An unknown word before size gets this message too.
    if (image.pixels.empty()) return fail("'" + op + "' before size");
    std::string a, b, dir;
    uint32_t c0 = 0, c1 = 0;
    if (op == "fill") {
      if (!(words >> a) || !colour(a, &c0)) return fail("fill needs a colour AARRGGBB");
      std::fill(image.pixels.begin(), image.pixels.end(), c0);
    } else if (op == "gradient") {
      if (!(words >> a >> b >> dir) || !colour(a, &c0) || !colour(b, &c1) ||
          (dir != "h" && dir != "v"))
        return fail("gradient needs two colours and h or v");
      const bool across = dir == "h";
      // One less than the length, so the last column or row gets exactly the second colour: 5
      // columns make 4 steps, and column 2 is half way. A length of 1 gives 0 steps, where blend
      // returns the first colour.
      const uint32_t steps = (across ? image.width : image.height) - 1;
      for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) at(x, y) = blend(c0, c1, across ? x : y, steps);
    } else if (op == "checker") {
      long cell = 0;
      if (!(words >> cell >> a >> b) || cell < 1 || !colour(a, &c0) || !colour(b, &c1))
        return fail("checker needs a cell size and two colours");
      // The parity of the cell's column plus row picks the colour, so the top left cell has the
      // first one. With cells of 8, pixel (9, 3) is in cell (1, 0) and gets the second.
      for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) at(x, y) = ((x / cell + y / cell) & 1) ? c1 : c0;
    } else if (op == "rect") {
      long x0 = 0, y0 = 0, w = 0, h = 0;
      if (!(words >> x0 >> y0 >> w >> h >> a) || !colour(a, &c0) || w < 0 || h < 0)
        return fail("rect needs x, y, width, height and a colour");
      // Clips by narrowing the loops: x -3 with width 10 paints columns 0 to 6. A width or height
      // of 0 paints nothing.
      for (long y = std::max(0L, y0); y < std::min<long>(image.height, y0 + h); ++y)
        for (long x = std::max(0L, x0); x < std::min<long>(image.width, x0 + w); ++x)
          at(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) = c0;
    } else if (op == "alpha") {
      long v = -1;
      if (!(words >> v) || v < 0 || v > 255) return fail("alpha needs a value 0..255");
      for (uint32_t& p : image.pixels) p = (p & 0x00FFFFFFu) | static_cast<uint32_t>(v) << 24;
    } else if (op == "frames") {
      long cols = 0, rows = 0;
      // Columns and rows may not exceed the size in pixels, so a cell is at least one pixel wide
      // and high and the divisions by cw and ch below never divide by 0.
      if (!(words >> cols >> rows) || cols < 1 || rows < 1 || cols > image.width ||
          rows > image.height)
        return fail("frames needs columns and rows, each at least 1 and at most the size");
      const uint32_t cw = image.width / static_cast<uint32_t>(cols);
      const uint32_t ch = image.height / static_cast<uint32_t>(rows);
      for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
          // Cell sizes are rounded down, so pixels can be left over at the right and bottom. With
          // width 11 and 3 columns a cell is 3 wide, and column 10 would fall in a fourth one; the
          // min puts it in the last.
          const uint32_t col = std::min<uint32_t>(x / cw, cols - 1),
                         row = std::min<uint32_t>(y / ch, rows - 1);
          const uint32_t frame = row * static_cast<uint32_t>(cols) + col;
          const uint32_t total = static_cast<uint32_t>(cols * rows);
          uint32_t& p = at(x, y);
          // The line runs along the left and top edge of a cell only, and keeps the pixel's alpha.
          if (x % cw == 0 || y % ch == 0) {
            p = (p & 0xFF000000u) | 0x00FFFFFFu;
          } else {
            // Frames count from 0 along the rows. Of 8 frames the first is moved 1/9 towards the
            // tint and the last 8/9, so what was painted before still has a share in each. Both
            // colours have the same alpha, so blend leaves it alone.
            p = blend(p, (p & 0xFF000000u) | 0x00FF8000u, frame + 1, total + 1);
          }
        }
    } else if (op == "spot") {
      float cx = 0, cy = 0, rx = 0, ry = 0, soft = 1;
      // The radii are divisors in the distance below, so 0 must be refused.
      if (!(words >> cx >> cy >> rx >> ry) || !(rx > 0) || !(ry > 0) || !softEnd(words, &c0, &soft))
        return fail(
            "spot needs a centre x and y, radii x and y above 0, a colour and a soft "
            "share 0..1");
      paintSoft(&image, c0, soft,
                [&](float x, float y) { return std::hypot((x - cx) / rx, (y - cy) / ry); });
    } else if (op == "stripe") {
      float centre = 0, half = 0, soft = 1;
      if (!(words >> dir >> centre >> half) || (dir != "x" && dir != "y") || !(half > 0) ||
          !softEnd(words, &c0, &soft))
        return fail(
            "stripe needs x or y, a centre, a half width above 0, a colour and a soft "
            "share 0..1");
      const bool acrossX = dir == "x";
      // Only one coordinate counts, so "x" makes a vertical band. With centre 10 and half width 4,
      // column 12 has its centre at 12.5 and a distance of 0.625.
      paintSoft(&image, c0, soft,
                [&](float x, float y) { return std::fabs((acrossX ? x : y) - centre) / half; });
    } else if (op == "ring") {
      float cx = 0, cy = 0, radius = 0, half = 0, soft = 1;
      if (!(words >> cx >> cy >> radius >> half) || !(half > 0) || !softEnd(words, &c0, &soft))
        return fail(
            "ring needs a centre x and y, a radius, a half width above 0, a colour and a "
            "soft share 0..1");
      // Measures how far the pixel is from the circle's line, inwards or outwards: with radius 20
      // and half width 2, a point 21 from the centre has distance 0.5. A radius of 0 gives a soft
      // disc.
      paintSoft(&image, c0, soft, [&](float x, float y) {
        return std::fabs(std::hypot(x - cx, y - cy) - radius) / half;
      });
    } else if (op == "label") {
      long pixels = 0;
      std::string text;
      // Skipping the blanks first and then taking the rest of the line keeps the spaces inside the
      // text; a line with no text fails here.
      if (!(words >> pixels >> a) || pixels < 6 || pixels > 200 || !colour(a, &c0) ||
          !std::getline(words >> std::ws, text) || text.empty())
        return fail("label needs a pixel height 6..200, a colour and a text");
      if (!face) return fail("label before font");
      const float drawn = drawLabel(*face, static_cast<float>(pixels), c0, text, &image);
      out->texts.push_back({.face = facePath, .pixels = drawn, .text = text});
    } else if (op == "text") {
      long x = 0, y = 0, pixels = 0;
      std::string text;
      if (!(words >> x >> y >> pixels >> a) || pixels < 6 || pixels > 200 || !colour(a, &c0) ||
          !std::getline(words >> std::ws, text) || text.empty())
        return fail("text needs x, y, a pixel height 6..200, a colour and a text");
      if (!face) return fail("text before font");
      // Its left edge at x, its letters centred on the row y.
      const float size = static_cast<float>(pixels);
      const int ascent = face->Ascent(size), descent = face->Descent(size);
      // Places the baseline as drawLabel does, but about row y: y 32, ascent 15 and descent 5 give
      // baseline 37. The size is never reduced, so a long text is cut at the image's edge.
      face->DrawText(&image, size, static_cast<int>(x),
                     static_cast<int>(y) - (ascent + descent) / 2 + ascent, c0, text);
      out->texts.push_back({.face = facePath, .pixels = size, .text = text});
    } else {
      return fail("unknown instruction '" + op + "'");
    }
  }
  if (image.pixels.empty()) {
    number = 0;
    return fail("no size given");
  }
  return true;
}

// Writes the 18-byte header field by field, then the pixels in the image's own order, with no row
// padding.
Bytes TgaBytes(const ArgbImage& image) {
  Bytes out;
  out.reserve(kTgaHeaderSize + image.pixels.size() * 4);
  out.push_back(0);  // no image id
  out.push_back(0);  // no colour map
  out.push_back(kTgaTrueColour);
  for (int i = 0; i < 5; ++i) out.push_back(0);  // colour map spec
  put16(out, 0);                                 // x origin
  put16(out, 0);                                 // y origin
  // The header has 16 bits for each side, enough for the 4096 that a description allows.
  put16(out, image.width);
  put16(out, image.height);
  out.push_back(32);
  // The flag tells readers that the first row is the top one; without it the picture would show
  // upside down. The low bits give the number of alpha bits.
  out.push_back(kTgaTopLeft | kTgaAlphaBits);
  for (uint32_t p : image.pixels) putPixel(out, p);
  return out;
}

Bytes BmpBytes(const ArgbImage& image) {
  // Four bytes a pixel make each row a multiple of 4 bytes, as BMP demands, so no padding is
  // counted or written. A 2 x 2 image has 16 pixel bytes after the 54 of the headers, 70 in all.
  const uint32_t pixelBytes = image.width * image.height * 4;
  const uint32_t offset = static_cast<uint32_t>(kBmpFileHeaderSize + kBmpInfoHeaderSize);
  Bytes out;
  out.reserve(offset + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  put32(out, offset + pixelBytes);
  // Two reserved 16-bit fields, written as one.
  put32(out, 0);
  put32(out, offset);
  put32(out, static_cast<uint32_t>(kBmpInfoHeaderSize));
  put32(out, image.width);
  put32(out, image.height);  // positive: rows bottom first
  put16(out, 1);             // planes
  put16(out, 32);            // bits a pixel
  put32(out, 0);             // no compression
  put32(out, pixelBytes);
  put32(out, 2835);  // 72 dots an inch
  put32(out, 2835);
  // This and the next field describe a palette, which 32-bit pixels do not have.
  put32(out, 0);
  put32(out, 0);
  // The test comes before the decrement, so y runs from height - 1 down to 0. A test for y >= 0
  // would never end, as y is unsigned.
  for (uint32_t y = image.height; y-- > 0;)
    for (uint32_t x = 0; x < image.width; ++x) putPixel(out, image.pixels[y * image.width + x]);
  return out;
}

Bytes JpegBytes(const ArgbImage& image) {
  std::vector<uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (uint32_t p : image.pixels) {
    // Packed as red, green, blue, the order stb expects for 3 components.
    rgb.push_back(static_cast<uint8_t>(p >> 16));
    rgb.push_back(static_cast<uint8_t>(p >> 8));
    rgb.push_back(static_cast<uint8_t>(p));
  }
  Bytes out;
  // stb hands over the file in pieces, so each call adds to the end of the buffer. The lambda
  // captures nothing, which lets it serve as a C callback; the buffer comes through context.
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<uint8_t*>(data);
    static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + size);
  };
  // Pieces may already be in the buffer when the encoder fails, so it is cleared: an empty result
  // is the only sign of failure.
  if (!stbi_write_jpg_to_func(append, &out, static_cast<int>(image.width),
                              static_cast<int>(image.height), 3, rgb.data(), kJpegQuality))
    out.clear();
  return out;
}

Bytes TextureFileBytes(const TextureDescription& d) {
  switch (d.format) {
    case TextureFileFormat::kTga:
      return TgaBytes(d.image);
    case TextureFileFormat::kBmp:
      return BmpBytes(d.image);
    case TextureFileFormat::kDdsArgb:
      return DdsBytes(d.image, DdsFormat::kARGB, d.mips, false);
    case TextureFileFormat::kDdsDxt1:
      return DdsBytes(d.image, DdsFormat::kDXT1, d.mips, false);
    case TextureFileFormat::kJpeg:
      return JpegBytes(d.image);
  }
  // Reached only for a value outside the enumeration; the empty result matches that of a failed
  // JPEG.
  return {};
}

}  // namespace Tools
