// The script table as text: a recorded build, the dump of every entry in the
// table notation (set, command and flag, one row per step with its wait and
// every non-zero block field by name) and the one-line-per-builder summary.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scene/node/script.h"
#include "scenescripts/builder.h"

namespace Windows::ScriptTable {

// Records what a build did, in order.
class BuildRecorder : public BuildObserver {
 public:
  struct Builder {
    BuilderId id = 0;
    int registrations = 0;
  };
  struct ScriptStart {
    BuilderId builder = 0;
    std::string name;
    enEffectParameters running;
  };
  struct Registered {
    BuilderId builder = 0;
    Registration registration;
  };

  void builderStarted(BuilderId id) override;
  void scriptStarted(BuilderId id, const char* name, const enEffectParameters& running) override;
  void registered(BuilderId id, const Registration& r) override;
  void builderEnded(BuilderId id, const enEffectParameters& running) override;

  // The running block before the first script of that name (null if none).
  const enEffectParameters* blockAtStart(const std::string& name) const;
  // The running block when the builder ended (null if it did not run).
  const enEffectParameters* blockAtEnd(BuilderId id) const;

  std::vector<Builder> builders;  // in the order they started
  std::vector<ScriptStart> scripts;
  std::vector<Registered> registrations;
  std::map<BuilderId, enEffectParameters> ends;
  std::map<std::pair<int32_t, int32_t>, int32_t> flags;  // (set, command): the last flag
};

// Empties every set of the table and runs the root builder with recorder
// observing it.
void buildTable(BuildRecorder* recorder);

// The shortest decimal that reads back as v, without exponent.
std::string floatText(float v);
// "none" for no block, "zero" for an all-zero block, else every non-zero item
// as "`name` value" joined by "; " in block order.
std::string blockText(const enEffectParameters* block);
// Whether step is the end step that registration appends.
bool isEndStep(const enSimpleScriptInstruction& step);

// Every filled entry of the table, by set and then command.
std::string tableText(const BuildRecorder& recorder);
// "builder <root|n> registrations <n>" per builder in call order, then
// "table entries <e> sets <s> longest <l>".
std::string summaryText(const BuildRecorder& recorder);

}  // namespace Windows::ScriptTable
