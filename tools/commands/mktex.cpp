// mktex DESCRIPTION.txt OUT.(tga|bmp|dds|jpg): a texture image from a plain-text
// description (lib/texturewriter.h lists the instructions).
#include <string>

#include "lib/texturewriter.h"
#include "lib/toolcommand.h"

namespace {

int RunMktex(int argc, char** argv);

const Tools::Command kMktex{"mktex", "mktex DESCRIPTION.txt OUT.tga|OUT.bmp|OUT.dds|OUT.jpg",
                            "write a TGA, BMP, DDS or JPEG texture from a plain-text description",
                            RunMktex};

int RunMktex(int argc, char** argv) {
  if (argc != 3) return Tools::ToolUsage(kMktex);
  const std::string out = argv[2];
  Tools::TextureFileFormat byName;
  if (!Tools::TextureFormatForName(out, &byName)) return Tools::ToolUsage(kMktex);
  Tools::Bytes text;
  std::string error;
  if (!Tools::ReadFileBytes(argv[1], &text, &error)) return Tools::ToolError("mktex", error);
  Tools::TextureDescription description;
  if (!Tools::ParseTextureDescription(std::string(text.begin(), text.end()), &description, &error))
    return Tools::ToolError("mktex", std::string(argv[1]) + ": " + error);
  if (!description.formatGiven) description.format = byName;
  const bool dds = description.format == Tools::TextureFileFormat::kDdsArgb ||
                   description.format == Tools::TextureFileFormat::kDdsDxt1;
  if (dds != (byName == Tools::TextureFileFormat::kDdsArgb) ||
      (!dds && description.format != byName))
    return Tools::ToolError("mktex", "the format does not match the name " + out);
  const Tools::Bytes bytes = Tools::TextureFileBytes(description);
  if (bytes.empty()) return Tools::ToolError("mktex", "the image could not be encoded");
  if (!Tools::WriteFileBytes(out, bytes, &error)) return Tools::ToolError("mktex", error);
  return 0;
}

Tools::CommandRegistrar registerMktex(kMktex);

}  // namespace
