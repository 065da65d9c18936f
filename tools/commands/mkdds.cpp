// mkdds --format dxt1|dxt3|dxt5|argb [--mips] [--cube] IMAGE OUT.dds: a DDS
// texture from an image file.
#include <string>

#include "lib/ddswriter.h"
#include "lib/toolcommand.h"
#include "platform/base/files.h"

namespace {

// Collects flags and two paths in whatever order they come, reads the source image into memory,
// converts it and writes the DDS file. Usage errors are found before a file is touched, and the
// output is written only after the image has been read.
int RunMkdds(int argc, char** argv);

const Tools::Command kMkdds{
    "mkdds", "mkdds --format dxt1|dxt3|dxt5|argb [--mips] [--cube] IMAGE OUT.dds",
    "write a DDS texture (S3TC blocks or 32-bit pixels) from an image", RunMkdds};

int RunMkdds(int argc, char** argv) {
  Tools::DdsFormat format = Tools::DdsFormat::kDXT1;
  bool haveFormat = false, mips = false, cube = false;
  std::string paths[2];
  int pathCount = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A "--format" that ends the line fails this test and, starting with a dash, drops to the
    // usage branch.
    if (arg == "--format" && i + 1 < argc) {
      if (!Tools::ParseDdsFormat(argv[++i], &format)) return Tools::ToolUsage(kMkdds);
      haveFormat = true;
    } else if (arg == "--mips") {
      mips = true;
    } else if (arg == "--cube") {
      cube = true;
    } else if (!arg.empty() && arg[0] != '-' && pathCount < 2) {
      // The first path is the source and the second the output; a third one is refused.
      paths[pathCount++] = arg;
    } else {
      return Tools::ToolUsage(kMkdds);
    }
  }
  // The format has no default for the user: the initial kDXT1 only gives the variable a value
  // until "--format" sets it.
  if (!haveFormat || pathCount != 2) return Tools::ToolUsage(kMkdds);
  std::string error;
  if (!Quarn::checkReadableFile(paths[0].c_str(), &error)) return Tools::ToolError("mkdds", error);
  Tools::ArgbImage image;
  if (!Tools::ReadArgbImage(paths[0], &image, &error)) return Tools::ToolError("mkdds", error);
  if (!Tools::WriteFileBytes(paths[1], Tools::DdsBytes(image, format, mips, cube), &error))
    return Tools::ToolError("mkdds", error);
  return 0;
}

Tools::CommandRegistrar registerMkdds(kMkdds);

}  // namespace
