// Built-in scene scripts: a script is a list of steps, each adding one effect
// type to the node that runs it and perhaps waiting on the result.
#pragma once

#include <cstdint>

#include "scene/node/effectparameters.h"

namespace Windows {

class enSimpleScriptInstruction {
 public:
  enSimpleScriptInstruction() = default;
  enSimpleScriptInstruction(const enSimpleScriptInstruction& other) { *this = other; }
  // Copies type and wait; the block is deep-copied (none stays none).
  enSimpleScriptInstruction& operator=(const enSimpleScriptInstruction& other);
  virtual ~enSimpleScriptInstruction();

  EN_EFFECT_TYPE Type{};                 // 0: the step adds nothing
  enEffectParameters* Params = nullptr;  // owned, or null
  int32_t Wait = 0;                      // 1: wait on what adding returns
};

class enSimpleScript {
 public:
  enSimpleScript() = default;
  enSimpleScript(const enSimpleScript& other) { *this = other; }
  // Deep copy of every step and its block.
  enSimpleScript& operator=(const enSimpleScript& other);
  virtual ~enSimpleScript();

  // Exactly n steps: existing ones kept (blocks deep-copied), new ones empty.
  void apiSetSize(unsigned long n);

  enSimpleScriptInstruction* Instructions = nullptr;  // new[]; null when Count is 0
  uint32_t Count = 0;
};

}  // namespace Windows
