// mktex DESCRIPTION.txt OUT.(tga|bmp|dds|jpg): a texture image from a plain-text
// description (lib/texturewriter.h lists the instructions); mktex --list LIST
// writes every picture a list names, one "DESCRIPTION<tab>OUT" a line, in one run.
#include <string>
#include <string_view>

#include "lib/texturewriter.h"
#include "lib/toolcommand.h"

namespace {

int RunMktex(int argc, char** argv);

const Tools::Command kMktex{
    "mktex", "mktex DESCRIPTION.txt OUT.tga|OUT.bmp|OUT.dds|OUT.jpg | mktex --list LIST.txt",
    "write a TGA, BMP, DDS or JPEG texture from a plain-text description (or each of a list's)",
    RunMktex};

// Writes one picture; the error, or an empty text when it is written.
std::string MakeTexture(const std::string& input, const std::string& out) {
  Tools::TextureFileFormat byName;
  if (!Tools::TextureFormatForName(out, &byName)) return "no texture format has the name " + out;
  Tools::Bytes text;
  std::string error;
  if (!Tools::ReadFileBytes(input, &text, &error)) return error;
  Tools::TextureDescription description;
  if (!Tools::ParseTextureDescription(std::string(text.begin(), text.end()), &description, &error))
    return input + ": " + error;
  if (!description.formatGiven) description.format = byName;
  const bool dds = description.format == Tools::TextureFileFormat::kDdsArgb ||
                   description.format == Tools::TextureFileFormat::kDdsDxt1;
  if (dds != (byName == Tools::TextureFileFormat::kDdsArgb) ||
      (!dds && description.format != byName))
    return "the format does not match the name " + out;
  const Tools::Bytes bytes = Tools::TextureFileBytes(description);
  if (bytes.empty()) return "the image could not be encoded";
  if (!Tools::WriteFileBytes(out, bytes, &error)) return error;
  return "";
}

// Every "DESCRIPTION<tab>OUT" line of a list, blank lines skipped; stops at
// the first picture that cannot be written.
int MakeListedTextures(const std::string& list) {
  Tools::Bytes bytes;
  std::string error;
  if (!Tools::ReadFileBytes(list, &bytes, &error)) return Tools::ToolError("mktex", error);
  const std::string text(bytes.begin(), bytes.end());
  std::size_t lineNo = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::string where = list + ":" + std::to_string(lineNo);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size())
      return Tools::ToolError("mktex", where + ": not DESCRIPTION<tab>OUT");
    error = MakeTexture(std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)));
    if (!error.empty()) return Tools::ToolError("mktex", where + ": " + error);
  }
  return 0;
}

int RunMktex(int argc, char** argv) {
  if (argc != 3) return Tools::ToolUsage(kMktex);
  if (std::string_view(argv[1]) == "--list") return MakeListedTextures(argv[2]);
  Tools::TextureFileFormat byName;
  if (!Tools::TextureFormatForName(argv[2], &byName)) return Tools::ToolUsage(kMktex);
  const std::string error = MakeTexture(argv[1], argv[2]);
  return error.empty() ? 0 : Tools::ToolError("mktex", error);
}

Tools::CommandRegistrar registerMktex(kMktex);

}  // namespace
