// effecttable --type N | --summary: the built-in effect description table.
#include <cstdio>
#include <string>

#include "lib/effecttabledump.h"
#include "lib/toolcommand.h"

namespace {

// Checks the command line, fills a fresh effect table in memory and prints either its summary or
// the description of one type. The text is built completely before anything goes to standard
// output, so a failed lookup prints no partial description.
int RunEffectTable(int argc, char** argv);

const Tools::Command kEffectTable{"effecttable", "effecttable --type N | --summary",
                                  "print an effect description or the table's counts",
                                  RunEffectTable};

int RunEffectTable(int argc, char** argv) {
  const std::string option = argc >= 2 ? argv[1] : "";
  const bool summary = argc == 2 && option == "--summary";
  const bool byType = argc == 3 && option == "--type";
  if (!summary && !byType) return Tools::ToolUsage(kEffectTable);
  long type = 0;
  // The message spells out its range as plain text, so it has to be changed together with
  // kEffectTypeCount.
  if (byType && !Tools::ParseNumber(argv[2], 0, Windows::kEffectTypeCount - 1, &type)) {
    return Tools::ToolError("effecttable",
                            std::string("not an effect type (0 to 1779): ") + argv[2]);
  }
  Windows::enEffectDescriptionTable table;
  // Fills the table, so it has to run before either of the two readers below.
  table.InitializeEffectsDescriptions();
  std::string text, error;
  if (summary) {
    text = Tools::EffectTableSummary(table);
  } else if (!Tools::DescribeEffectType(table, type, &text, &error)) {
    return Tools::ToolError("effecttable", error);
  }
  std::fputs(text.c_str(), stdout);
  return 0;
}

Tools::CommandRegistrar registerEffectTable(kEffectTable);

}  // namespace
