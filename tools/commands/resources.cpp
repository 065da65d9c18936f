// resources --missing RESOURCES: every resource the game names, with those
// that its data adds (skin textures, frames, music tracks), that the
// resources folder lacks; and every text key the game looks up by a table's
// name (unit types, phases, the countries of each map) that its text tables
// lack.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/resource/datarchive.h"
#include "lib/namedresources.h"
#include "lib/toolcommand.h"
#include "lib/writers.h"
#include "ui/core/xwin.h"

namespace {

int RunResources(int argc, char** argv);

const Tools::Command kResources{"resources", "resources --missing RESOURCES",
                                "list the resources the game names that a resources folder lacks",
                                RunResources};

constexpr const char* kMusicList = "/music.ini";

constexpr const char* kMapsFolder = "maps";
constexpr const char* kTextFolder = "./local/";

// The text keys the game asks for on the resources folder (the working
// folder), and which of them its text tables lack.
Tools::ResourceCheck CheckTextKeys() {
  std::vector<std::string> keys = Tools::GameTextKeys();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(kMapsFolder, error))
    if (entry.path().extension() == ".map")
      for (const std::string& k : Tools::MapCountryKeys(entry.path().filename().string()))
        keys.push_back(k);
  Windows::XWin::LoadTextTables(kTextFolder);
  const Tools::ResourceReader lookUp = [](const std::string& key, std::string*) {
    return Windows::XWin::TestString(key.c_str()) != nullptr;
  };
  return Tools::CheckResources(keys, lookUp);
}

// Each missing name, each missing text key as "text KEY", then
// "checked <n>" and "missing <n>"; 1 when any is missing.
int RunResources(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "--missing") return Tools::ToolUsage(kResources);
  std::error_code absent;
  const std::string folder = std::filesystem::absolute(argv[2], absent).string();
  if (!std::filesystem::is_directory(folder))
    return Tools::ToolError("resources", "not a folder: " + std::string(argv[2]));
  // The maps and text tables are read as the game reads them: from the
  // resources folder as the working folder.
  std::filesystem::current_path(folder, absent);
  if (absent) return Tools::ToolError("resources", "cannot enter " + folder);
  Windows::enFileSystemManager files((folder + "\\data\\*.dat").c_str());
  const Tools::ResourceReader read = [&files](const std::string& name, std::string* bytes) {
    unsigned char* data = nullptr;
    unsigned long size = 0;
    if (files.FindResourceA(name.c_str(), &data, &size) != 0) return false;
    bytes->assign(reinterpret_cast<const char*>(data), size);
    delete[] data;
    return true;
  };
  std::vector<std::string> names = Tools::GameResourceNames();
  Tools::Bytes music;
  std::string error;
  if (!Tools::ReadFileBytes(folder + kMusicList, &music, &error))
    return Tools::ToolError("resources", error);
  for (const std::string& t : Tools::MusicTracks(std::string(music.begin(), music.end())))
    names.push_back(t);
  const Tools::ResourceCheck check = Tools::CheckResources(names, read);
  const Tools::ResourceCheck texts = CheckTextKeys();
  for (const std::string& n : check.missing) std::printf("%s\n", n.c_str());
  for (const std::string& k : texts.missing) std::printf("text %s\n", k.c_str());
  const size_t missing = check.missing.size() + texts.missing.size();
  std::printf("checked %zu\nmissing %zu\n", check.checked + texts.checked, missing);
  return missing == 0 ? 0 : 1;
}

Tools::CommandRegistrar registerResources(kResources);

}  // namespace
