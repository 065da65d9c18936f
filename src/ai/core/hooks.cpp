// The first-generation player's installed hook record.
#include "ai/core/hooks.h"

#include <utility>

namespace Windows {

namespace {
AiHooks gAiHooks;
}  // namespace

AiHooks installAiHooks(AiHooks hooks) {
  std::swap(gAiHooks, hooks);
  return hooks;
}

const AiHooks& installedAiHooks() {
  return gAiHooks;
}

void listHooks(const AiHooks& hooks, Quarn::HookList& list) {
  static_assert(Quarn::kHookFields<AiHooks> == 1, "every field is listed below");
  Quarn::listHook(list, "ai.gameEnded", hooks.gameEnded);
}

}  // namespace Windows
