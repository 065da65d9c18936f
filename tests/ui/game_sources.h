// The game's C++ sources read whole, for tests that check the demo data
// against what the code names.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace uitest {

struct GameSource {
  std::string name;  // the path below the folder
  std::string text;
};

// Every .cpp and .h file below the folder.
inline std::vector<GameSource> gameSources(const std::filesystem::path& root) {
  std::vector<GameSource> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    files.push_back({.name = entry.path().lexically_relative(root).string(),
                     .text = {std::istreambuf_iterator<char>(in), {}}});
  }
  return files;
}

}  // namespace uitest
