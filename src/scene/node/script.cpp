// Script and step records: ownership and deep copies.
#include "scene/node/script.h"

namespace Windows {

enSimpleScriptInstruction& enSimpleScriptInstruction::operator=(
    const enSimpleScriptInstruction& other) {
  if (this == &other) return *this;
  delete Params;
  Params = other.Params ? new enEffectParameters(*other.Params) : nullptr;
  Type = other.Type;
  Wait = other.Wait;
  return *this;
}

enSimpleScriptInstruction::~enSimpleScriptInstruction() { delete Params; }

enSimpleScript& enSimpleScript::operator=(const enSimpleScript& other) {
  if (this == &other) return *this;
  delete[] Instructions;
  Instructions = nullptr;
  Count = 0;
  apiSetSize(other.Count);
  for (uint32_t i = 0; i < Count; ++i) Instructions[i] = other.Instructions[i];
  return *this;
}

enSimpleScript::~enSimpleScript() { delete[] Instructions; }

void enSimpleScript::apiSetSize(unsigned long n) {
  enSimpleScriptInstruction* steps = n ? new enSimpleScriptInstruction[n] : nullptr;
  for (unsigned long i = 0; i < n && i < Count; ++i) steps[i] = Instructions[i];
  delete[] Instructions;
  Instructions = steps;
  Count = static_cast<uint32_t>(n);
}

}  // namespace Windows
