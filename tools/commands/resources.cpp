// resources --missing RESOURCES: every resource the game names, with those
// that its data adds (skin textures, frames, music tracks), that the
// resources folder lacks.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/resource/datarchive.h"
#include "lib/namedresources.h"
#include "lib/toolcommand.h"
#include "lib/writers.h"

namespace {

int RunResources(int argc, char** argv);

const Tools::Command kResources{"resources", "resources --missing RESOURCES",
                                "list the resources the game names that a resources folder lacks",
                                RunResources};

constexpr const char* kMusicList = "/music.ini";

// Each missing name, then "checked <n>" and "missing <n>"; 1 when any is
// missing.
int RunResources(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "--missing") return Tools::ToolUsage(kResources);
  const std::string folder = argv[2];
  if (!std::filesystem::is_directory(folder))
    return Tools::ToolError("resources", "not a folder: " + folder);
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
  for (const std::string& n : check.missing) std::printf("%s\n", n.c_str());
  std::printf("checked %zu\nmissing %zu\n", check.checked, check.missing.size());
  return check.missing.empty() ? 0 : 1;
}

Tools::CommandRegistrar registerResources(kResources);

}  // namespace
