// One script set: per command type a built-in script (owned) and the name of
// an external script (owned; never filled by the built-in tables).
#pragma once

#include "scene/node/script.h"

namespace Windows {

class enScriptSet {
 public:
  enScriptSet() = default;
  enScriptSet(const enScriptSet&) = delete;
  enScriptSet& operator=(const enScriptSet&) = delete;
  virtual ~enScriptSet();

  // Registers a copy of script for type. With addEndStep, a non-empty script
  // whose last step is not type 18 and whose type is none of 11, 16, 19 first
  // grows (in the caller's script) by the end step: type 18, wait, time 0.001.
  // A type outside the set is refused with an assertion line.
  void apiAddScript(EN_COMMAND_TYPE type, enSimpleScript* script, int addEndStep);
  // Stores a copy of name (null clears) as the external script of type.
  void setExternalName(EN_COMMAND_TYPE type, const char* name);
  // Frees every script and name.
  void clear();

  enSimpleScript* Scripts[kCommandTypeCount] = {};
  char* ExternalNames[kCommandTypeCount] = {};
};

// The end step's timer effect and its duration.
constexpr int32_t kEndStepEffectType = 18;
constexpr float kEndStepTime = 0.001f;

}  // namespace Windows
