// The second-generation player's installed hook record, and display records
// passed on to the game screen.
#include "ai2/core/hooks.h"

#include <utility>

#include "rules/data/hooks.h"

namespace Windows {

Ai2Hooks installAi2Hooks(Ai2Hooks hooks) {
  return Quarn::InstalledHooks<Ai2Hooks>::install(std::move(hooks));
}

const Ai2Hooks& installedAi2Hooks() {
  return Quarn::InstalledHooks<Ai2Hooks>::get();
}

void listHooks(const Ai2Hooks& hooks, Quarn::HookList& list) {
  static_assert(Quarn::kHookFields<Ai2Hooks> == 2, "every field is listed below");
  Quarn::listHook(list, "ai2.progressBar", hooks.progressBar);
  Quarn::listHook(list, "ai2.skipFirstGenerationBlock", hooks.skipFirstGenerationBlock);
}

XAI2ProgressBar* GetAI2ProgressBar() {
  return Quarn::findHook<XAI2ProgressBar>(installedAi2Hooks().progressBar, nullptr);
}

void ai2ExecuteCommand(COMMAND_DATA* data) {
  if (HookShowAI()) HookExecuteCommand(data);
}

}  // namespace Windows
