// Online play's start-up.
#include "online/online.h"

#include "online/base/hooks.h"
#include "online/store/clientstorage.h"
#include "platform/system/sysmedia.h"
#include "rules/data/hooks.h"
#include "ui/core/xwin.h"

namespace Windows::Online {

void installOnline() {
  installOnlineHooks(
      {.textLookup = [](const char* key) -> const char* { return XWin::GetString(key); },
       .newTurnNotice =
           [](const char* soundFile) {
             PlaySoundA(soundFile, nullptr, SND_FILENAME | SND_ASYNC);
             FlashWindow(nullptr, 1);
           }});
  RulesHooks rules = installedRulesHooks();
  provideStoreHooks(rules);
  installRulesHooks(std::move(rules));
}

}  // namespace Windows::Online
