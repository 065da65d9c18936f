// What the toolkit calls above itself, as one record: the graphics its
// controls draw with. An empty field (or a finder that finds nothing) gives
// the inert answer its comment names.
#pragma once

#include <functional>

#include "platform/base/hooks.h"

namespace Windows {

class XUiGraphics;

struct UiHooks {
  // The sprites, fonts and strings the controls draw with (uiGraphics());
  // none: controls load nothing and draw no text.
  std::function<XUiGraphics*()> graphics = {};
};

UiHooks installUiHooks(UiHooks hooks);
const UiHooks& installedUiHooks();
void listHooks(const UiHooks& hooks, Quarn::HookList& list);
using ScopedUiHooks = Quarn::ScopedHooks<UiHooks, &installUiHooks>;

}  // namespace Windows
