// mkstore IN OUT: a local store of online games from a text description.
#include "lib/storewriter.h"
#include "lib/toolcommand.h"

namespace {

int RunMkstore(int argc, char** argv);

const Tools::Command kMkstore{"mkstore", "mkstore IN OUT",
                              "write a local store of online games under OUT/save/", RunMkstore};

int RunMkstore(int argc, char** argv) {
  if (argc != 3) return Tools::ToolUsage(kMkstore);
  std::string error;
  if (!Tools::WriteStore(argv[1], argv[2], &error)) return Tools::ToolError("mkstore", error);
  return 0;
}

Tools::CommandRegistrar registerMkstore(kMkstore);

}  // namespace
