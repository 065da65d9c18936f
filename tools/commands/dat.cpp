// dat create|add|list|extract: the engine's ".dat" archives.
#include <cstdio>
#include <string>
#include <vector>

#include "lib/datwriter.h"
#include "lib/toolcommand.h"
#include "lib/writers.h"

namespace {

// Maps the words after "dat" to one call into the archive library for each mode, and prints the
// entries when listing. RunDat is declared ahead because kDat points to it and its body passes
// kDat to ToolUsage. Library failures come back through one error string and end in ToolError,
// while a wrong mode or word count ends in the usage text.
int RunDat(int argc, char** argv);

const Tools::Command kDat{
    "dat",
    "dat create ARCHIVE [FOLDER [NAME...]] | add ARCHIVE FOLDER [NAME...] | list ARCHIVE | "
    "extract ARCHIVE NAME OUT",
    "build, list and unpack data archives; each file is stored under its path relative to FOLDER",
    RunDat};

int RunDat(int argc, char** argv) {
  if (argc < 3) return Tools::ToolUsage(kDat);
  const std::string mode = argv[1];
  const std::string archive = argv[2];
  std::string error;
  if (mode == "create" || mode == "add") {
    if (mode == "add" && argc < 4) return Tools::ToolUsage(kDat);
    // For "add a.dat dir x y" argc is 6 and names holds x and y. With argc 3 or 4 both iterators
    // are argv + argc, which gives an empty list.
    std::vector<std::string> names(argv + (argc > 4 ? 4 : argc), argv + argc);
    // Must return before PackDat below, because at argc 3 argv[3] is the null end of argv.
    if (mode == "create" && argc == 3) {
      if (!Tools::CreateDat(archive, &error)) return Tools::ToolError("dat create", error);
      return 0;
    }
    const bool ok = mode == "create" ? Tools::PackDat(archive, argv[3], names, &error)
                                     : Tools::AddToDat(archive, argv[3], names, &error);
    if (!ok) return Tools::ToolError("dat " + mode, error);
    return 0;
  }
  if (mode == "list" && argc == 3) {
    std::vector<Tools::DatEntry> entries;
    if (!Tools::ListDat(archive, &entries, &error)) return Tools::ToolError("dat list", error);
    for (const Tools::DatEntry& e : entries)
      std::printf("%u %u %u %s\n", e.id, e.offset, e.size, e.name.c_str());
    return 0;
  }
  if (mode == "extract" && argc == 5) {
    std::string bytes;
    if (!Tools::ExtractDat(archive, argv[3], &bytes, &error))
      return Tools::ToolError("dat extract", error);
    if (!Tools::WriteFileBytes(argv[4], Tools::Bytes(bytes.begin(), bytes.end()), &error))
      return Tools::ToolError("dat extract", error);
    return 0;
  }
  return Tools::ToolUsage(kDat);
}

// Has to stay below kDat: objects in one source file are initialised in order, and this one takes
// kDat.
Tools::CommandRegistrar registerDat(kDat);

}  // namespace
