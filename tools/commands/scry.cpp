// scry encode|decode IN OUT: the platform's "scry" scrambled files.
#include <string>

#include "lib/toolcommand.h"
#include "lib/writers.h"

namespace {

// Checks for exactly three arguments, then hands both paths to the library's encoder or decoder by
// the exact word in the first one. The registrar at the end makes the command known, and a mode
// other than the two gets the usage text.
int RunScry(int argc, char** argv);

const Tools::Command kScry{"scry", "scry encode|decode IN OUT",
                           "write or read a platform file tagged \"scry\"", RunScry};

int RunScry(int argc, char** argv) {
  if (argc != 4) return Tools::ToolUsage(kScry);
  const std::string mode = argv[1];
  std::string error;
  if (mode == "encode") {
    if (!Tools::ScryEncodeFile(argv[2], argv[3], &error))
      return Tools::ToolError("scry encode", error);
  } else if (mode == "decode") {
    if (!Tools::ScryDecodeFile(argv[2], argv[3], &error))
      return Tools::ToolError("scry decode", error);
  } else {
    return Tools::ToolUsage(kScry);
  }
  return 0;
}

Tools::CommandRegistrar registerScry(kScry);

}  // namespace
