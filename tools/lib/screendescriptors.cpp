// The screen's pictures added to the demo's shared descriptor.
#include "lib/screendescriptors.h"

#include <set>
#include <string>
#include <utility>

#include "engine/device/texture.h"
#include "engine/resource/iniparser.h"
#include "lib/writers.h"
#include "platform/win32/textcase.h"

namespace Tools {

namespace {

// Whether the descriptor reader takes the name whole as a section's name.
bool readsWhole(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // The test uses the unsigned value because a plain char may be negative: bytes from 0x80 up
    // would then count as below 0x20 and be refused.
    if (u < 0x20 || u == 0x7F || c == ' ' || c == '=' || c == '[' || c == ']') return false;
  }
  return true;
}

}  // namespace

std::string TextureTypeSection(const std::string& name, Windows::EN_TEXTURE_TYPE type) {
  return "[" + name + "]\r\n" + Windows::kTextureUsageTypeKey + " = " + std::to_string(type) +
         "\r\n";
}

// Stops at the first bad name; out is written only once every name has passed.
bool ScreenPictureDescriptors(const std::string& base, const std::vector<std::string>& names,
                              std::string* out, std::string* error) {
  Windows::enIniFileParser parsed(reinterpret_cast<const unsigned char*>(base.data()),
                                  static_cast<unsigned long>(base.size()));
  std::string text = base;
  // Without a line end here, the first new "[name]" would be glued to base's last line.
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  std::set<std::string> seen;
  for (const std::string& name : names) {
    if (!readsWhole(name)) return Fail(error, "\"" + name + "\" cannot name a descriptor section");
    // Sections are found by their lower-cased names.
    if (!seen.insert(Quarn::foldedCase(name)).second) return Fail(error, name + " is listed twice");
    // Reset before each lookup, so that the result does not depend on where the previous one left
    // the parser.
    parsed.mCurrentDepth = -1;
    // The parser knows only base's sections, not those appended to text; repeats within names are
    // caught by seen.
    if (parsed.setSection(name.c_str(), 0) == Windows::S_OK)
      return Fail(error, name + " already has a section");
    text += TextureTypeSection(name, Windows::kScreenTextureType);
  }
  *out = std::move(text);
  return true;
}

}  // namespace Tools
