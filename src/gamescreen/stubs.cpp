// The game screen's operations that later work fills in: each logs that it
// was called and does nothing else.
#include "gamescreen/gamemain.h"
#include "platform/base/logging.h"
#include "rules/game/command.h"

namespace Windows {

namespace {

int notYet(const char* name) {
  XSmartLog::WriteDebug("XGameMain::%s: not built yet", name);
  return 0;
}

}  // namespace

// ---- Help line, statistics, chat and sounds.
void XGameMain::UpdateHelpMessage() {}
int XGameMain::onHelp() {
  return notYet("onHelp");
}
void XGameMain::UpdateForcesStats() {}
int XGameMain::onSendMessage() {
  return notYet("onSendMessage");
}

}  // namespace Windows
