// The installed progress bar and first-generation block hook, and display
// records passed on to the game screen.
#include "ai2/core/ai2seams.h"

#include "rules/data/hooks.h"

namespace Windows {

namespace {
XAI2ProgressBar* gProgressBar = nullptr;
SkipFirstGenerationBlockHook gSkipFirstGenerationBlock = nullptr;
}  // namespace

void SetAI2ProgressBar(XAI2ProgressBar* bar) {
  gProgressBar = bar;
}
XAI2ProgressBar* GetAI2ProgressBar() {
  return gProgressBar;
}

void SetSkipFirstGenerationBlockHook(SkipFirstGenerationBlockHook hook) {
  gSkipFirstGenerationBlock = hook;
}
SkipFirstGenerationBlockHook GetSkipFirstGenerationBlockHook() {
  return gSkipFirstGenerationBlock;
}

void ai2ExecuteCommand(COMMAND_DATA* data) {
  if (HookShowAI()) HookExecuteCommand(data);
}

}  // namespace Windows
