// The resources the game names, and the check that a resources folder holds
// them all.
#include "lib/namedresources.h"

#include <set>
#include <sstream>

#include "effects/table/effecttable.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "engine/resource/iniparser.h"
#include "engine/resource/precache.h"
#include "engine/text/font.h"
#include "frontend/panels/rightpanel.h"
#include "lib/effectassets.h"
#include "platform/win32/textcase.h"
#include "rules/board/country.h"
#include "rules/board/countrykey.h"
#include "rules/board/unittype.h"
#include "scene/view/x3dviewport.h"
#include "scene/water/water.h"

namespace Tools {

namespace {

// Gathers the resource names and text keys that the built-in tables give, and follows names from
// one resource into the next. CheckResources queues a list of names, reads each one through the
// caller's ResourceReader and hands the found ones to NamesWithin. Whatever NamesWithin finds goes
// back on the same queue, so a frame list's frames are looked for in their turn. Names are
// compared with letter case folded, while text keys are compared exactly.
constexpr const char* kDescriptorSuffix = ".ini";

// Only name is folded, so suffix must be given in lower case. The size test is strict: a name that
// is nothing but ".txs" does not match.
bool endsWith(const std::string& name, const char* suffix) {
  const std::string n = Quarn::foldedCase(name);
  const std::string s = suffix;
  return n.size() > s.size() && n.compare(n.size() - s.size(), s.size(), s) == 0;
}

std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  // Without this return, a blank line would hand npos to substr, which throws.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The nation textures a descriptor's "skin" section names.
std::vector<std::string> skinTextures(const std::string& bytes) {
  Windows::enIniFileParser descriptor(reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<unsigned long>(bytes.size()));
  Windows::enTextureSkin2 skin;
  std::vector<std::string> names;
  // A descriptor that gives no skin yields an empty list, the same answer as a skin that names no
  // textures.
  if (skin.CreateFromIni(&descriptor) != Windows::S_OK) return names;
  for (const char* n : skin.mNames)
    if (n && *n) names.push_back(n);
  return names;
}

}  // namespace

std::vector<std::string> GameResourceNames() {
  std::set<std::string> folded;
  std::vector<std::string> names;
  auto add = [&](const std::string& n) {
    // The folded name decides whether a name is new, but the spelling met first is the one kept:
    // after "A.tga", "a.tga" is dropped.
    if (!n.empty() && folded.insert(Quarn::foldedCase(n)).second) names.push_back(n);
  };
  Windows::enEffectDescriptionTable table;
  table.InitializeEffectsDescriptions();
  for (const std::string& n : EffectDescriptionResources(table)) add(n);
  for (const std::string& n : EffectCodeResources()) add(n);
  // The list carries no count; an entry that starts with a zero character ends it.
  for (int i = 0; Windows::precache_names[i][0]; ++i) add(Windows::precache_names[i]);
  for (const char* n : Windows::kViewSkins) add(n);
  add(Windows::kWaterTextureName);
  add(Windows::kWaterBumpTextureName);
  for (const char* n : Windows::kDamageTextureNames) add(n);
  for (uint32_t c = 0; c <= Windows::CURSOR_MOVE; ++c) add(Windows::cursorFileName(c));
  for (const char* atlas : Windows::fontUIDtoName_tbl) {
    const std::string a = atlas;
    add(a);
    // Cuts the last four characters, so it counts on an extension such as ".tga": "abc.tga" gives
    // "abc.fnt".
    add(a.substr(0, a.size() - 4) + ".fnt");
  }
  for (const Windows::UNIT& u : Windows::_units_data) {
    add(u.picture);
    add(u.icon);
  }
  return names;
}

std::vector<std::string> GameTextKeys() {
  std::set<std::string> seen;
  std::vector<std::string> keys;
  auto add = [&](const std::string& k) {
    if (!k.empty() && seen.insert(k).second) keys.push_back(k);
  };
  for (const Windows::UNIT& u : Windows::_units_data)
    if (u.type != Windows::U_EMPTY) add(u.name);
  // Both end phases are included. A phase whose label has a null key is passed over.
  for (int p = Windows::GPH_NONE; p <= Windows::GPH_SHOW_REPLAY; ++p)
    if (const char* key = Windows::PhaseLabelFor(static_cast<Windows::GAME_PHASE>(p)).key) add(key);
  return keys;
}

std::vector<std::string> MapCountryKeys(const std::string& mapName) {
  Windows::XCountryList countries;
  std::vector<std::string> keys;
  if (!countries.RestoreFromMap(mapName.c_str())) return keys;
  // Slot 0 is not asked for, and slots without a country are skipped. Repeated keys are kept,
  // unlike in GameTextKeys.
  for (int i = 1; i < Windows::XCountryList::SLOTS; ++i)
    if (const Windows::XCountry* c = countries.Get(static_cast<unsigned int>(i)))
      keys.push_back(Windows::CountryNameKey(*c));
  return keys;
}

std::vector<std::string> NamesWithin(const std::string& name, const ResourceReader& read) {
  std::string bytes;
  if (endsWith(name, ".txs"))
    return read(name, &bytes) ? skinTextures(bytes) : std::vector<std::string>{};
  // The suffix is added to the whole name, not put in place of the extension: "a.smd" reads
  // "a.smd.ini". When that read fails the mesh adds no names, and CheckResources does not list the
  // descriptor as missing.
  if (endsWith(name, ".smd") || endsWith(name, ".rmd") || endsWith(name, ".fmd"))
    return read(name + kDescriptorSuffix, &bytes) ? skinTextures(bytes)
                                                  : std::vector<std::string>{};
  std::vector<std::string> names;
  if (endsWith(name, ".fat") && read(name, &bytes)) {
    std::istringstream lines(bytes);
    // getline leaves the CR of a CRLF line in place; trimmed takes it off, since it would
    // otherwise become part of the frame's name.
    for (std::string line; std::getline(lines, line);)
      if (!trimmed(line).empty()) names.push_back(trimmed(line));
  }
  return names;
}

std::vector<std::string> MusicTracks(const std::string& musicIni) {
  std::vector<std::string> tracks;
  std::istringstream lines(musicIni);
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    // The empty test must come before line[0] is looked at. Section heads, ';' comments and lines
    // without '=' hold no track.
    if (line.empty() || line[0] == '[' || line[0] == ';' || eq == std::string::npos) continue;
    std::istringstream value(line.substr(eq + 1));
    std::string track;
    // Reads up to the first blank, so "k = a.ogg b.ogg" gives "a.ogg"; a key with nothing after
    // '=' adds no track.
    if (value >> track) tracks.push_back(track);
  }
  return tracks;
}

ResourceCheck CheckResources(const std::vector<std::string>& names, const ResourceReader& read) {
  ResourceCheck result;
  std::set<std::string> seen;
  std::vector<std::string> queue;
  auto want = [&](const std::string& n) {
    // A name is marked when it is queued, not when it is read, so resources that name each other
    // cannot keep the loop going.
    if (seen.insert(Quarn::foldedCase(n)).second) queue.push_back(n);
  };
  for (const std::string& n : names) want(n);
  // Goes by index because want may move the queue's storage, and size() is asked anew each pass so
  // that names added meanwhile are reached.
  for (size_t i = 0; i < queue.size(); ++i) {
    const std::string name = queue[i];  // the queue grows below
    ++result.checked;
    std::string bytes;
    if (!read(name, &bytes)) {
      result.missing.push_back(name);
      continue;
    }
    for (const std::string& n : NamesWithin(name, read)) want(n);
  }
  return result;
}

}  // namespace Tools
