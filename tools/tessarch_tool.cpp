// tessarch-tool: writes and converts the game's data formats. The
// subcommands live in tools/commands/, one file each. The tool is a data
// writer: it reads no user settings.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "lib/toolcommand.h"
#include "platform/base/hugepages.h"

namespace {

void PrintHelp(FILE* out) {
  std::fprintf(out, "usage: tessarch-tool COMMAND ARGS...\n\ncommands:\n");
  for (const Tools::Command& c : Tools::Commands())
    std::fprintf(out, "  %s\n      %s\n", c.usage, c.summary);
}

int UnknownCommand(const std::string& name) {
  std::fprintf(stderr, "tessarch-tool: unknown command '%s'\n", name.c_str());
  PrintHelp(stderr);
  return 2;
}

// "help" alone lists every command; "help COMMAND" shows that one.
int Help(int argc, char** argv) {
  if (argc == 2) {
    PrintHelp(stdout);
    return 0;
  }
  const Tools::Command* command = Tools::FindCommand(argv[2]);
  if (!command || argc > 3) return UnknownCommand(argv[2]);
  std::printf("usage: tessarch-tool %s\n    %s\n", command->usage, command->summary);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Quarn::restartWithHugePageHeap(argv);
  if (argc < 2) {
    PrintHelp(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "help" || name == "--help" || name == "-h") return Help(argc, argv);
  const Tools::Command* command = Tools::FindCommand(name);
  if (!command) return UnknownCommand(name);
  // A command reports its own errors; what escapes it is reported the same way.
  try {
    return command->run(argc - 1, argv + 1);
  } catch (const std::exception& e) {
    return Tools::ToolError(name, e.what());
  } catch (...) {
    return Tools::ToolError(name, "unexpected failure");
  }
}
