// The rules' hooks into the higher subsystems, inert while none is installed.
#include "rules/board/seams.h"

namespace Windows {

namespace {
// Keeps one function pointer per hook; the setters replace it and the Seam calls test it at each
// use. Installing null therefore brings back the inert answer at once.
GetStringHook gGetString = nullptr;
CurrentCountryListHook gCurrentCountryList = nullptr;
ExecuteCommandHook gExecuteCommand = nullptr;
ShowAIHook gShowAI = nullptr;
BorderColorChangedHook gBorderColorChanged = nullptr;
}  // namespace

void SetGetStringHook(GetStringHook hook) {
  gGetString = hook;
}

const char* SeamGetString(const char* key) {
  if (!gGetString || !key) return "";
  const char* text = gGetString(key);
  // A null from the hook also becomes "", so callers can use the result without a test.
  return text ? text : "";
}

void SetCurrentCountryListHook(CurrentCountryListHook hook) {
  gCurrentCountryList = hook;
}

XCountryList* SeamCurrentCountryList() {
  return gCurrentCountryList ? gCurrentCountryList() : nullptr;
}

int gGodMode = 0;
int gMobOn = 0;

void SetExecuteCommandHook(ExecuteCommandHook hook) {
  gExecuteCommand = hook;
}

void SeamExecuteCommand(COMMAND_DATA* cmd) {
  // A null command is dropped here and never reaches the hook.
  if (gExecuteCommand && cmd) gExecuteCommand(cmd);
}

void SetShowAIHook(ShowAIHook hook) {
  gShowAI = hook;
}

bool SeamShowAI() {
  return gShowAI ? gShowAI() : false;
}

void SetBorderColorChangedHook(BorderColorChangedHook hook) { gBorderColorChanged = hook; }

void SeamBorderColorChanged() {
  if (gBorderColorChanged) gBorderColorChanged();
}

}  // namespace Windows
