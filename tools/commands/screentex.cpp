// screentex BASE.ini NAMES.txt OUT.ini: the shared descriptor BASE with a
// section per picture of NAMES (one file name a line) that gives it the
// texture type of the screen's pictures, which keep their size at every
// texture detail.
#include <string>
#include <string_view>
#include <vector>

#include "lib/screendescriptors.h"
#include "lib/toolcommand.h"
#include "lib/writers.h"
#include "platform/base/files.h"

namespace {

int RunScreentex(int argc, char** argv);

const Tools::Command kScreentex{
    "screentex", "screentex BASE.ini NAMES.txt OUT.ini",
    "write a descriptor that keeps the named pictures at their size at every texture detail",
    RunScreentex};

int RunScreentex(int argc, char** argv) {
  if (argc != 4) return Tools::ToolUsage(kScreentex);
  std::string error;
  Tools::Bytes base, list;
  for (const char* input : {argv[1], argv[2]}) {
    if (!Quarn::checkReadableFile(input, &error)) return Tools::ToolError("screentex", error);
  }
  if (!Tools::ReadFileBytes(argv[1], &base, &error) ||
      !Tools::ReadFileBytes(argv[2], &list, &error))
    return Tools::ToolError("screentex", error);
  // One name a line; blank lines and line ends (LF or CR LF) left out.
  std::vector<std::string> names;
  const std::string text(list.begin(), list.end());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) names.emplace_back(line);
  }
  std::string out;
  if (!Tools::ScreenPictureDescriptors(std::string(base.begin(), base.end()), names, &out, &error))
    return Tools::ToolError("screentex", std::string(argv[2]) + ": " + error);
  if (!Tools::WriteFileBytes(argv[3], Tools::Bytes(out.begin(), out.end()), &error))
    return Tools::ToolError("screentex", error);
  return 0;
}

Tools::CommandRegistrar registerScreentex(kScreentex);

}  // namespace
