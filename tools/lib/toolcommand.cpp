#include "lib/toolcommand.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Tools {

namespace {
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}
}  // namespace

void RegisterCommand(const Command& command) {
  Registry().push_back(command);
}

std::vector<Command> Commands() {
  std::vector<Command> all = Registry();
  std::sort(all.begin(), all.end(),
            [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
  return all;
}

const Command* FindCommand(const std::string& name) {
  for (const Command& c : Registry())
    if (name == c.name) return &c;
  return nullptr;
}

int ToolError(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "tessarch-tool: %s: %s\n", what.c_str(), why.c_str());
  return 1;
}

int ToolUsage(const Command& command) {
  std::fprintf(stderr, "usage: tessarch-tool %s\n", command.usage);
  return 2;
}

}  // namespace Tools
