// A temporary folder for tests that touch files, removed with its content;
// and a scope that runs in such a folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarch-XXXXXX").string();
    if (mkdtemp(pattern.data())) mPath = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return mPath; }
  std::string file(const std::string& name) const { return mPath + "/" + name; }

  static std::vector<unsigned char> ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteAll(const std::string& file, const std::vector<unsigned char>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::string mPath;
};

// Runs with a folder (given "maps/") as the working directory, as the game
// runs in its resources folder.
class InFolder {
 public:
  explicit InFolder(const std::string& dir) : mOld(std::filesystem::current_path()) {
    std::filesystem::create_directories(dir + "/maps");
    std::filesystem::current_path(dir);
  }
  ~InFolder() { std::filesystem::current_path(mOld); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path mOld;
};
