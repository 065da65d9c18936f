// Script and step records: ownership and deep copies.
#include "scene/node/script.h"

#include <memory>

#include "rules/data/helpers.h"

namespace Windows {

enSimpleScriptInstruction& enSimpleScriptInstruction::operator=(
    const enSimpleScriptInstruction& other) {
  if (this == &other) return *this;
  SAFE_DELETE(Params);
  Params = other.Params ? new enEffectParameters(*other.Params) : nullptr;
  Type = other.Type;
  Wait = other.Wait;
  return *this;
}

enSimpleScriptInstruction::~enSimpleScriptInstruction() {
  SAFE_DELETE(Params);
}

enSimpleScript& enSimpleScript::operator=(const enSimpleScript& other) {
  if (this == &other) return *this;
  SAFE_DELETE_ARRAY(Instructions);
  Count = 0;
  apiSetSize(other.Count);
  for (uint32_t i = 0; i < Count; ++i) Instructions[i] = other.Instructions[i];
  return *this;
}

enSimpleScript::~enSimpleScript() {
  SAFE_DELETE_ARRAY(Instructions);
}

void enSimpleScript::apiSetSize(unsigned long n) {
  // Held until every kept step is copied, so a failed copy leaks nothing
  // and leaves the script as it was.
  std::unique_ptr<enSimpleScriptInstruction[]> steps(n ? new enSimpleScriptInstruction[n]
                                                       : nullptr);
  for (unsigned long i = 0; i < n && i < Count; ++i) steps[i] = Instructions[i];
  SAFE_DELETE_ARRAY(Instructions);
  Instructions = steps.release();
  Count = static_cast<uint32_t>(n);
}

}  // namespace Windows
