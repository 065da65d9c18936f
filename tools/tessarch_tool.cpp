// tessarch-tool: writes and converts the game's data formats. The
// subcommands live in tools/commands/, one file each.
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/toolcommand.h"

namespace {

void PrintHelp(FILE* out) {
  std::fprintf(out, "usage: tessarch-tool COMMAND ARGS...\n\ncommands:\n");
  for (const Tools::Command& c : Tools::Commands())
    std::fprintf(out, "  %s\n      %s\n", c.usage, c.summary);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintHelp(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "help" || name == "--help" || name == "-h") {
    PrintHelp(stdout);
    return 0;
  }
  const Tools::Command* command = Tools::FindCommand(name);
  if (!command) {
    std::fprintf(stderr, "tessarch-tool: unknown command '%s'\n", name.c_str());
    PrintHelp(stderr);
    return 2;
  }
  return command->run(argc - 1, argv + 1);
}
