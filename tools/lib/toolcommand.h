// Subcommands of tessarch-tool. Each lives in its own file in tools/commands/
// and registers itself with a static registrar:
//
//   int RunMkmap(int argc, char** argv);
//   const Tools::Command kMkmap{"mkmap", "mkmap IN OUT", "build a map file", RunMkmap};
//   Tools::CommandRegistrar registerMkmap(kMkmap);
//
// argv[0] is the subcommand's name, argv[1..] its arguments. A command returns
// the exit status: 0 done, 1 failed (after printing the reason with
// ToolError), 2 bad usage (after ToolUsage). The library calls it uses return
// their errors; the command prints them, once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/mapgen.h"

namespace Tools {

using CommandFn = int (*)(int argc, char** argv);

struct Command {
  const char* name;
  const char* usage;    // e.g. "secure encode|decode IN OUT"
  const char* summary;  // one line for the help text
  CommandFn run;
};

void RegisterCommand(const Command& command);
// Every registered command, sorted by name.
std::vector<Command> Commands();
const Command* FindCommand(const std::string& name);

// "tessarch-tool: <what>: <why>" on stderr; returns 1.
int ToolError(const std::string& what, const std::string& why);
// "usage: tessarch-tool <usage>" on stderr; returns 2.
int ToolUsage(const Command& command);

// A whole number written only with digits (no sign, blank or other base)
// within lo..hi; false for anything else, also past 64 bits.
bool ParseNumber(const char* s, long lo, long hi, long* out);

// Reads the map generator's option at argv[*i] (--seed N, --size WxH,
// --countries N, --land PERCENT) with its value into params and moves *i to
// the value. 1 when taken, 0 when argv[*i] is no such option or has no
// value after it, -1 for a bad value (error says which).
int ParseMapGenOption(int argc, char** argv, int* i, MapGenParams* params, std::string* error);

struct CommandRegistrar {
  explicit CommandRegistrar(const Command& command) { RegisterCommand(command); }
};

}  // namespace Tools
