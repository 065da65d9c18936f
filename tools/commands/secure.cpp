// secure encode|decode IN OUT: the scrambled container.
#include <string>

#include "lib/toolcommand.h"
#include "lib/writers.h"

namespace {

// Turns the first argument into a choice between the container's encoder and decoder, which take
// the input path and then the output path. A wrong count or mode ends in the usage text before a
// file is touched, and a library failure is reported under the mode's name.
int RunSecure(int argc, char** argv);

const Tools::Command kSecure{"secure", "secure encode|decode IN OUT",
                             "write or read the scrambled data container", RunSecure};

int RunSecure(int argc, char** argv) {
  if (argc != 4) return Tools::ToolUsage(kSecure);
  const std::string mode = argv[1];
  std::string error;
  if (mode == "encode") {
    if (!Tools::SecureEncodeFile(argv[2], argv[3], &error))
      return Tools::ToolError("secure encode", error);
  } else if (mode == "decode") {
    if (!Tools::SecureDecodeFile(argv[2], argv[3], &error))
      return Tools::ToolError("secure decode", error);
  } else {
    return Tools::ToolUsage(kSecure);
  }
  return 0;
}

Tools::CommandRegistrar registerSecure(kSecure);

}  // namespace
