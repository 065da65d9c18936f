// The online library's installed hook record.
#include "online/base/hooks.h"

#include <utility>

namespace Windows::Online {

OnlineHooks installOnlineHooks(OnlineHooks hooks) {
  return Quarn::InstalledHooks<OnlineHooks>::install(std::move(hooks));
}

const OnlineHooks& installedOnlineHooks() {
  return Quarn::InstalledHooks<OnlineHooks>::get();
}

void listHooks(const OnlineHooks& hooks, Quarn::HookList& list) {
  // The count ties this list to the struct: a fourth field in OnlineHooks stops the build here
  // until the number is raised, which is the moment to add its listHook line too.
  static_assert(Quarn::kHookFields<OnlineHooks> == 3, "every field is listed below");
  Quarn::listHook(list, "online.textLookup", hooks.textLookup);
  Quarn::listHook(list, "online.newTurnNotice", hooks.newTurnNotice);
  Quarn::listHook(list, "online.openLobby", hooks.openLobby);
}

}  // namespace Windows::Online
