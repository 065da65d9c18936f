// mkmap: builds a ".map" file from a plain-text description, or generates one.
#include <cstdint>
#include <cstring>
#include <string>

#include "lib/mapgen.h"
#include "lib/mapwriter.h"
#include "lib/toolcommand.h"

namespace {

// Produces a map file by one of two routes. The plain form hands both paths to the library, while
// "--generate" builds a description in memory from the options, may save it as text and then
// writes the map from it.
int RunMkmap(int argc, char** argv);

const Tools::Command kMkmap{
    "mkmap",
    "mkmap IN.txt OUT.map | mkmap --generate [--seed N] [--size WxH] [--countries N] "
    "[--land PERCENT] [--text OUT.txt] OUT.map",
    "build a map file from a text description, or generate one", RunMkmap};

// Parses from index 2, past "--generate", and writes nothing until all words are accepted and the
// map is generated.
int RunGenerate(int argc, char** argv) {
  Tools::MapGenParams params;
  std::string textOut;
  std::string mapOut;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    std::string error;
    // A negative result is an error, zero means the word is not a generator option, and a positive
    // one means it was used. The index goes by address so that the parser can step over a value.
    const int taken = Tools::ParseMapGenOption(argc, argv, &i, &params, &error);
    if (taken < 0) return Tools::ToolError("mkmap", error);
    if (taken) {
      continue;
    } else if (a == "--text" && hasValue) {
      textOut = argv[++i];
    } else if (mapOut.empty() && a.rfind("--", 0) != 0) {
      // Only the first word without leading dashes becomes the output; a second one is a usage
      // error.
      mapOut = a;
    } else {
      return Tools::ToolUsage(kMkmap);
    }
  }
  if (mapOut.empty()) return Tools::ToolUsage(kMkmap);

  Tools::MapDesc desc;
  std::string error;
  if (!Tools::GenerateMap(params, &desc, &error)) return Tools::ToolError("mkmap", error);
  // Saved before the map, so the description is already on disk to look at if WriteCheckedMapFile
  // fails.
  if (!textOut.empty()) {
    std::string text;
    if (!Tools::FormatMapText(desc, &text, &error) ||
        !Tools::WriteFileBytes(textOut, Tools::Bytes(text.begin(), text.end()), &error))
      return Tools::ToolError("mkmap", error);
  }
  if (!Tools::WriteCheckedMapFile(desc, mapOut, &error)) return Tools::ToolError("mkmap", error);
  return 0;
}

int RunMkmap(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--generate") == 0) return RunGenerate(argc, argv);
  if (argc != 3) return Tools::ToolUsage(kMkmap);
  std::string error;
  if (!Tools::MakeMapFromTextFile(argv[1], argv[2], &error))
    return Tools::ToolError("mkmap", error);
  return 0;
}

Tools::CommandRegistrar registerMkmap(kMkmap);

}  // namespace
