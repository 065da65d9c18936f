// mkfont SIZE OUT.fnt [FACE.ttf]: the built-in bitmap font at a pixel size,
// or the TrueType face rasterised for it, as a ".fnt" file and, beside it,
// the glyph atlas TGA that the font's id names.
#include <string>

#include "lib/fontwriter.h"
#include "lib/texturewriter.h"
#include "lib/toolcommand.h"
#include "lib/truetype.h"
#include "lib/writers.h"

namespace {

int RunMkfont(int argc, char** argv);

const Tools::Command kMkfont{
    "mkfont", "mkfont SIZE OUT.fnt [FACE.ttf]",
    "write a bitmap font (10, 13, 16, 18, 22 or 24 pixels; built in or from a TrueType face) "
    "and its atlas TGA",
    RunMkfont};

int RunMkfont(int argc, char** argv) {
  if (argc != 3 && argc != 4) return Tools::ToolUsage(kMkfont);
  long size = 0;
  const std::string out = argv[2];
  if (!Tools::ParseNumber(argv[1], 1, 1000, &size) || out.size() < 4 ||
      out.compare(out.size() - 4, 4, ".fnt") != 0)
    return Tools::ToolUsage(kMkfont);
  Tools::BitmapFont font;
  std::string error;
  if (argc == 4) {
    Tools::TrueTypeFace face;
    if (!face.Load(argv[3], &error) ||
        !Tools::BuildTrueTypeFont(static_cast<int>(size), face, &font, &error))
      return Tools::ToolError("mkfont", error);
  } else if (!Tools::BuildBitmapFont(static_cast<int>(size), &font, &error)) {
    return Tools::ToolError("mkfont", error);
  }
  const size_t slash = out.find_last_of('/');
  const std::string atlas =
      (slash == std::string::npos ? std::string() : out.substr(0, slash + 1)) + font.textureName;
  if (!Tools::WriteFilesBytes(
          {{out, Tools::FontFileBytes(font.id, font.glyphs)}, {atlas, Tools::TgaBytes(font.atlas)}},
          &error))
    return Tools::ToolError("mkfont", error);
  return 0;
}

Tools::CommandRegistrar registerMkfont(kMkfont);

}  // namespace
