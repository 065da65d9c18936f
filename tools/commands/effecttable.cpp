// effecttable --type N | --summary | --missing FOLDER: the built-in effect
// description table, and the resources it names that a resources folder lacks.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/resource/datarchive.h"
#include "lib/effectassets.h"
#include "lib/effecttabledump.h"
#include "lib/toolcommand.h"

namespace {

int RunEffectTable(int argc, char** argv);

const Tools::Command kEffectTable{
    "effecttable", "effecttable --type N | --summary | --missing RESOURCES",
    "print an effect description, the table's counts, or the named resources a folder lacks",
    RunEffectTable};

// Each description's resource that the game would not find in the folder's
// data (loose files and archives), then "missing <n>"; 1 when any is missing.
int PrintMissing(const Windows::enEffectDescriptionTable& table, const std::string& folder) {
  Windows::enFileSystemManager files((folder + "\\data\\*.dat").c_str());
  size_t missing = 0;
  for (const std::string& name : Tools::EffectDescriptionResources(table)) {
    unsigned char* data = nullptr;
    unsigned long size = 0;
    if (files.FindResourceA(name.c_str(), &data, &size) == 0) {
      delete[] data;
      continue;
    }
    std::printf("%s\n", name.c_str());
    ++missing;
  }
  std::printf("missing %zu\n", missing);
  return missing ? 1 : 0;
}

int RunEffectTable(int argc, char** argv) {
  const std::string option = argc >= 2 ? argv[1] : "";
  const bool summary = argc == 2 && option == "--summary";
  const bool byType = argc == 3 && option == "--type";
  const bool missing = argc == 3 && option == "--missing";
  if (!summary && !byType && !missing) return Tools::ToolUsage(kEffectTable);
  long type = 0;
  if (byType && !Tools::ParseNumber(argv[2], 0, Windows::kEffectTypeCount - 1, &type)) {
    return Tools::ToolError("effecttable",
                            std::string("not an effect type (0 to 1779): ") + argv[2]);
  }
  Windows::enEffectDescriptionTable table;
  table.InitializeEffectsDescriptions();
  if (missing && !std::filesystem::is_directory(argv[2]))
    return Tools::ToolError("effecttable", std::string("not a folder: ") + argv[2]);
  if (missing) return PrintMissing(table, argv[2]);
  std::string text, error;
  if (summary) {
    text = Tools::EffectTableSummary(table);
  } else if (!Tools::DescribeEffectType(table, type, &text, &error)) {
    return Tools::ToolError("effecttable", error);
  }
  std::fputs(text.c_str(), stdout);
  return 0;
}

Tools::CommandRegistrar registerEffectTable(kEffectTable);

}  // namespace
