// effectassets FOLDER [ARCHIVE...]: placeholder files for every resource the
// game's code and tables name that none of the archives holds, written into
// FOLDER.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "lib/datwriter.h"
#include "lib/effectassets.h"
#include "lib/namedresources.h"
#include "lib/toolcommand.h"
#include "platform/win32/textcase.h"

namespace {

int RunEffectAssets(int argc, char** argv);

const Tools::Command kEffectAssets{
    "effectassets", "effectassets FOLDER [ARCHIVE...]",
    "write placeholders for the named resources that the archives lack", RunEffectAssets};

// As the game finds it: the name itself, or for ".dds" the same ".tga".
bool held(const std::set<std::string>& have, const std::string& name) {
  const std::string n = Quarn::foldedCase(name);
  if (have.count(n)) return true;
  return n.size() > 4 && n.compare(n.size() - 4, 4, ".dds") == 0 &&
         have.count(n.substr(0, n.size() - 4) + ".tga");
}

int RunEffectAssets(int argc, char** argv) {
  if (argc < 2) return Tools::ToolUsage(kEffectAssets);
  const std::string folder = argv[1];
  std::string error;
  std::set<std::string> have;
  for (int i = 2; i < argc; ++i) {
    std::vector<Tools::DatEntry> entries;
    if (!Tools::ListDat(argv[i], &entries, &error)) return Tools::ToolError("effectassets", error);
    for (const Tools::DatEntry& e : entries) have.insert(Quarn::foldedCase(e.name));
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Tools::ToolError("effectassets", folder + ": " + ec.message());

  std::vector<std::string> wanted = Tools::GameResourceNames();
  // Textures that the placeholders name join the list as they come.
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (held(have, wanted[i])) continue;
    std::vector<std::string> written, needs;
    if (!Tools::WriteEffectPlaceholder(folder, wanted[i], &written, &needs, &error))
      return Tools::ToolError("effectassets", error);
    for (const std::string& w : written) have.insert(Quarn::foldedCase(w));
    wanted.insert(wanted.end(), needs.begin(), needs.end());
  }
  return 0;
}

Tools::CommandRegistrar registerEffectAssets(kEffectAssets);

}  // namespace
