// The first-generation player's installed hook record.
#include "ai/core/hooks.h"

#include <utility>

namespace Windows {

// Swaps a whole AiHooks record in and out through Quarn::InstalledHooks, reads the installed one
// back, and lists its single field by name for a hook listing.
AiHooks installAiHooks(AiHooks hooks) {
  return Quarn::InstalledHooks<AiHooks>::install(std::move(hooks));
}

const AiHooks& installedAiHooks() {
  return Quarn::InstalledHooks<AiHooks>::get();
}

void listHooks(const AiHooks& hooks, Quarn::HookList& list) {
  static_assert(Quarn::kHookFields<AiHooks> == 1, "every field is listed below");
  Quarn::listHook(list, "ai.gameEnded", hooks.gameEnded);
}

}  // namespace Windows
