// The toolkit's installed hook record.
#include "ui/core/hooks.h"

#include <utility>

namespace Windows {

namespace {
UiHooks gUi;
}  // namespace

UiHooks installUiHooks(UiHooks hooks) {
  std::swap(gUi, hooks);
  return hooks;
}

const UiHooks& installedUiHooks() {
  return gUi;
}

void listHooks(const UiHooks& hooks, Quarn::HookList& list) {
  static_assert(Quarn::kHookFields<UiHooks> == 1, "every field is listed below");
  Quarn::listHook(list, "ui.graphics", hooks.graphics);
}

}  // namespace Windows
