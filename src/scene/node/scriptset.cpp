// Script sets: registering built-in scripts and external names.
#include "scene/node/scriptset.h"

#include <cstring>

#include "platform/base/logging.h"

namespace Windows {

namespace {
// The array size itself is the first value refused, because types index both tables directly.
bool validType(EN_COMMAND_TYPE type) {
  return type >= 0 && static_cast<uint32_t>(type) < kCommandTypeCount;
}
}  // namespace

enScriptSet::~enScriptSet() {
  clear();
}

void enScriptSet::clear() {
  // Each slot is nulled after its delete, so the set can be filled or cleared again.
  for (uint32_t i = 0; i < kCommandTypeCount; ++i) {
    delete Scripts[i];
    Scripts[i] = nullptr;
    delete[] ExternalNames[i];
    ExternalNames[i] = nullptr;
  }
}

void enScriptSet::apiAddScript(EN_COMMAND_TYPE type, enSimpleScript* script, int addEndStep) {
  QN_ASSERT(validType(type));
  if (!validType(type) || !script) return;
  // The count is tested first because an empty script has no last step to look at.
  if (script->Count > 0 && script->Instructions[script->Count - 1].Type != kEndStepEffectType &&
      addEndStep && type != 11 && type != 16 && type != 19) {
    // Growing reallocates the steps, so the reference to the last one is taken only afterwards.
    script->apiSetSize(script->Count + 1);
    enSimpleScriptInstruction& end = script->Instructions[script->Count - 1];
    end.Type = EN_EFFECT_TYPE{kEndStepEffectType};
    end.Wait = 1;
    end.Params = new enEffectParameters{};
    end.Params->time = kEndStepTime;
  }
  delete Scripts[type];
  // The set owns this deep copy; the caller keeps its own script.
  Scripts[type] = new enSimpleScript;
  *Scripts[type] = *script;
}

void enScriptSet::setExternalName(EN_COMMAND_TYPE type, const char* name) {
  QN_ASSERT(validType(type));
  if (!validType(type)) return;
  delete[] ExternalNames[type];
  ExternalNames[type] = nullptr;
  if (!name) return;
  const size_t n = std::strlen(name);
  // The extra byte holds the terminator: "abc" takes four.
  ExternalNames[type] = new char[n + 1];
  std::memcpy(ExternalNames[type], name, n + 1);
}

}  // namespace Windows
