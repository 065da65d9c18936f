// scripttable [--summary]: builds the built-in scene-script table and prints
// every entry, or one line per builder and the table's totals.
#include <cstdio>
#include <cstring>

#include "lib/toolcommand.h"
#include "scenescripts/tabletext.h"

namespace {

int RunScripttable(int argc, char** argv);

const Tools::Command kScripttable{"scripttable", "scripttable [--summary]",
                                  "print the built-in scene-script table", RunScripttable};

int RunScripttable(int argc, char** argv) {
  bool summary = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--summary") == 0)
      summary = true;
    else
      return Tools::ToolUsage(kScripttable);
  }
  Windows::ScriptTable::BuildRecorder recorder;
  Windows::ScriptTable::buildTable(&recorder);
  const std::string text = summary ? Windows::ScriptTable::summaryText(recorder)
                                   : Windows::ScriptTable::tableText(recorder);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : Tools::ToolError("scripttable", "cannot write the output");
}

Tools::CommandRegistrar registerScripttable(kScripttable);

}  // namespace
