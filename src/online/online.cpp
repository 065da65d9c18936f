// Online play's start-up.
#include "online/online.h"

#include "online/base/hooks.h"
#include "online/store/clientstorage.h"
#include "rules/data/hooks.h"
#include "ui/core/xwin.h"

namespace Windows::Online {

void installOnline() {
  installOnlineHooks(
      {.textLookup = [](const char* key) -> const char* { return XWin::GetString(key); }});
  RulesHooks rules = installedRulesHooks();
  provideStoreHooks(rules);
  installRulesHooks(std::move(rules));
}

}  // namespace Windows::Online
