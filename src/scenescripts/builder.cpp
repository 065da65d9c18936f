// The one loop that turns data rows into registered scripts.
#include "scenescripts/builder.h"

#include "platform/base/logging.h"
#include "rules/data/helpers.h"
#include "scene/node/transform.h"

namespace Windows::ScriptTable {

namespace {
// Turns data rows into entries of enTransform::ScriptSets and reports the progress to an observer.
// forSets, forCommands and operator+ prepare the ordered registration lists that the rows carry,
// and runBuilder replays the rows. This do-nothing observer stands in when none is set, so
// gObserver is never null and runBuilder calls it without a test.
BuildObserver gNoObserver;
BuildObserver* gObserver = &gNoObserver;
}  // namespace

std::vector<Registration> forSets(const std::vector<int32_t>& sets, int32_t command, int32_t flag) {
  std::vector<Registration> out;
  for (int32_t s : sets) out.push_back({s, command, flag});
  return out;
}

std::vector<Registration> forCommands(int32_t set, const std::vector<int32_t>& commands,
                                      int32_t flag) {
  std::vector<Registration> out;
  for (int32_t c : commands) out.push_back({set, c, flag});
  return out;
}

// Keeps order and duplicates; runBuilder registers in exactly this sequence.
std::vector<Registration> operator+(std::vector<Registration> a,
                                    const std::vector<Registration>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void setBuildObserver(BuildObserver* observer) {
  gObserver = observer ? observer : &gNoObserver;
}

void runBuilder(BuilderId id, const std::vector<ScriptRows>& scripts, void (*then)()) {
  enSimpleScript script;
  enSimpleScriptInstruction instruction;
  // Lives across all scripts of the builder, so a value stored by one script is still there in the
  // next. Reordering scripts can therefore change their blocks.
  enEffectParameters running{};
  gObserver->builderStarted(id);
  for (const ScriptRows& rows : scripts) {
    script.apiSetSize(0);
    gObserver->scriptStarted(id, rows.name, running);
    for (const StepRow& row : rows.steps) {
      for (const BlockChange& change : row.block.changes) {
        const bool stored = applyChange(running, change);
        // A refused change leaves the field's earlier value in place.
        QN_ASSERT(stored);
      }
      // The instruction is reused for each step, so the previous block must go first; otherwise a
      // kNone step would still carry it.
      SAFE_DELETE(instruction.Params);
      instruction.Type = EN_EFFECT_TYPE{row.type};
      if (row.block.present) instruction.Params = new enEffectParameters(running);
      instruction.Wait = row.wait;
      script.apiSetSize(script.Count + 1);
      script.Instructions[script.Count - 1] = instruction;
    }
    for (const Registration& r : rows.registrations) {
      const bool inTable = r.set >= 0 && static_cast<uint32_t>(r.set) < kScriptSetCount;
      QN_ASSERT(inTable);
      // Skips this registration alone, and the observer is not told of it.
      if (!inTable) continue;
      enTransform::ScriptSets[r.set].apiAddScript(EN_COMMAND_TYPE{r.command}, &script, r.flag);
      gObserver->registered(id, r);
    }
  }
  // Runs before builderEnded, so the events of builders started here fall between this builder's
  // start and end.
  if (then) then();
  gObserver->builderEnded(id, running);
}

}  // namespace Windows::ScriptTable
