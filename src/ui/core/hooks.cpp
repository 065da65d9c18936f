// The toolkit's installed hook record.
#include "ui/core/hooks.h"

#include <utility>

namespace Windows {

// Keeps the toolkit's hook record in Quarn's holder for this type, where uiGraphics() finds the
// graphics.
UiHooks installUiHooks(UiHooks hooks) {
  return Quarn::InstalledHooks<UiHooks>::install(std::move(hooks));
}

const UiHooks& installedUiHooks() {
  return Quarn::InstalledHooks<UiHooks>::get();
}

void listHooks(const UiHooks& hooks, Quarn::HookList& list) {
  // Adding a field to UiHooks stops the build until this count changes.
  static_assert(Quarn::kHookFields<UiHooks> == 1, "every field is listed below");
  Quarn::listHook(list, "ui.graphics", hooks.graphics);
}

}  // namespace Windows
