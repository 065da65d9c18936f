// The builders' common frame: scripts held as data rows (effect type, wait,
// block changes or none) and the one loop that replays the running-block rule
// into the script table, with an observer for tools and tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "scenescripts/blockfields.h"

namespace Windows::ScriptTable {

// A step's block: none (the step carries no block), or a copy of the running
// block after the changes are stored (no changes: the block is unchanged).
struct RowBlock {
  bool present = false;
  std::vector<BlockChange> changes;
};

inline const RowBlock kNone{};
inline const RowBlock kUnchanged{true, {}};
inline RowBlock set(std::initializer_list<BlockChange> changes) {
  return RowBlock{true, changes};
}

struct StepRow {
  int32_t type = 0;
  int32_t wait = 0;
  RowBlock block;
};

struct Registration {
  int32_t set = 0;
  int32_t command = 0;
  int32_t flag = 1;
};

// One script: its steps and where the builder registers it, in order. The
// local script is emptied before each script starts.
struct ScriptRows {
  const char* name = "";
  std::vector<StepRow> steps;
  std::vector<Registration> registrations;
};

// The registrations of one command for several sets, in the sets' order.
std::vector<Registration> forSets(const std::vector<int32_t>& sets, int32_t command,
                                  int32_t flag = 1);
// The registrations of several commands for one set, in the commands' order.
std::vector<Registration> forCommands(int32_t set, const std::vector<int32_t>& commands,
                                      int32_t flag = 1);
// a followed by b.
std::vector<Registration> operator+(std::vector<Registration> a,
                                    const std::vector<Registration>& b);

// The builders, as the summary names them: 0 the root builder, 1 to 9 the
// further builders.
using BuilderId = int;
constexpr BuilderId kRootBuilder = 0;

// What a build tells an observer, in order.
class BuildObserver {
 public:
  virtual ~BuildObserver() = default;
  virtual void builderStarted(BuilderId) {}
  // Before the script's first step, with the running block as it then is.
  virtual void scriptStarted(BuilderId, const char* name, const enEffectParameters& running) {}
  virtual void registered(BuilderId, const Registration&) {}
  // After the builder's own scripts and whatever it called.
  virtual void builderEnded(BuilderId, const enEffectParameters& running) {}
};

// The observer told about every later build (null: none). Not thread-safe:
// builds run once, on one thread.
void setBuildObserver(BuildObserver* observer);

// Runs one builder: zeroes its running block, builds and registers the
// scripts in order into enTransform::ScriptSets, then calls then (if any)
// with its locals still alive. An allocation failure throws after the locals
// are released; entries registered before it stay.
void runBuilder(BuilderId id, const std::vector<ScriptRows>& scripts, void (*then)() = nullptr);

// The data of the builders that have rows so far.
const std::vector<ScriptRows>& rootScripts();
const std::vector<ScriptRows>& builder1Scripts();
const std::vector<ScriptRows>& builder3Scripts();
const std::vector<ScriptRows>& builder4Scripts();
const std::vector<ScriptRows>& builder5Scripts();
const std::vector<ScriptRows>& builder6Scripts();
const std::vector<ScriptRows>& builder7Scripts();
const std::vector<ScriptRows>& builder8Scripts();
const std::vector<ScriptRows>& builder9Scripts();
const std::vector<ScriptRows>& builder2Scripts();

// Builder 9's aircraft, each model's scripts followed by its bomb bays'.
const std::vector<ScriptRows>& aircraftScripts();
const std::vector<ScriptRows>& alienAircraftScripts();

}  // namespace Windows::ScriptTable
