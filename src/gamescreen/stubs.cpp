// The game screen's operations that later work fills in: each logs that it
// was called and does nothing else.
#include "gamescreen/gamemain.h"
#include "platform/base/logging.h"
#include "rules/game/command.h"

namespace Windows {

namespace {

constexpr EN_EFFECT_TYPE kNoSound{755};

int notYet(const char* name) {
  XSmartLog::WriteDebug("XGameMain::%s: not built yet", name);
  return 0;
}

}  // namespace

// ---- Replays.
int XGameMain::onCreateReplay() {
  return notYet("onCreateReplay");
}

// ---- Saved games.
int XGameMain::onSaveGame() {
  return notYet("onSaveGame");
}
int XGameMain::onLoadGame() {
  return notYet("onLoadGame");
}

// ---- Help line, statistics, chat and sounds.
void XGameMain::UpdateHelpMessage() {}
int XGameMain::onHelp() {
  return notYet("onHelp");
}
int XGameMain::onStats() {
  return notYet("onStats");
}
void XGameMain::UpdateForcesStats() {}
int XGameMain::onSendMessage() {
  return notYet("onSendMessage");
}
int XGameMain::ShowUnitCard(XUnit*) {
  return notYet("ShowUnitCard");
}
int XGameMain::ShowUnitCard(UNIT_TYPE) {
  return notYet("ShowUnitCard");
}
void XGameMain::ShowHotSeatWellcome() {
  notYet("ShowHotSeatWellcome");
}
EN_EFFECT_TYPE XGameMain::MakeSound(EN_EFFECT_TYPE effect) {
  XSmartLog::WriteDebug("XGameMain::MakeSound %d: not built yet", static_cast<int>(effect));
  return kNoSound;
}
void XGameMain::PlayMusicForThisPlanet() {
  notYet("PlayMusicForThisPlanet");
}

}  // namespace Windows
