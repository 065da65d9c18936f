// The online library's installed hook record.
#include "online/base/hooks.h"

#include <utility>

namespace Windows::Online {

namespace {
OnlineHooks gOnlineHooks;
}  // namespace

OnlineHooks installOnlineHooks(OnlineHooks hooks) {
  std::swap(gOnlineHooks, hooks);
  return hooks;
}

const OnlineHooks& installedOnlineHooks() {
  return gOnlineHooks;
}

void listHooks(const OnlineHooks& hooks, Quarn::HookList& list) {
  static_assert(Quarn::kHookFields<OnlineHooks> == 1, "every field is listed below");
  Quarn::listHook(list, "online.textLookup", hooks.textLookup);
}

}  // namespace Windows::Online
