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

// ---- Replays.
int XGameMain::onCreateReplay() {
  return notYet("onCreateReplay");
}
int XGameMain::ShowReplay(char*) {
  return notYet("ShowReplay");
}

// ---- Saved games.
int XGameMain::SaveGame(XPacket&) {
  return notYet("SaveGame");
}
int XGameMain::SaveGame(char*) {
  return notYet("SaveGame");
}
int XGameMain::onSaveGame() {
  return notYet("onSaveGame");
}
int XGameMain::LoadGame(char*) {
  return notYet("LoadGame");
}
int XGameMain::onLoadGame() {
  return notYet("onLoadGame");
}
void XGameMain::SaveBeginOfTurnState() {
  notYet("SaveBeginOfTurnState");
}

// ---- Victory, restart and leaving.
int XGameMain::CheckForVictory() {
  return notYet("CheckForVictory");
}
int XGameMain::RestartGame() {
  return notYet("RestartGame");
}
int XGameMain::onExitThisGame(bool, bool, bool) {
  return notYet("onExitThisGame");
}
// Until leaving a game exists, the screen only marks that it is being left.
int XGameMain::ExitFromGame() {
  notYet("ExitFromGame");
  isExitingFromGame = 1;
  return 0;
}
int XGameMain::onMainMenu() {
  return notYet("onMainMenu");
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

// ---- Undo and rollback.
int XGameMain::Undo() {
  return notYet("Undo");
}
int XGameMain::Rollback() {
  return notYet("Rollback");
}
int XGameMain::RollbackFor(unsigned int, XBasicCmd*, XBasicCmd*) {
  return notYet("RollbackFor");
}
int XGameMain::RollbackFor(unsigned int, int) {
  return notYet("RollbackFor");
}
int XGameMain::UndoFire(unsigned int, int) {
  return notYet("UndoFire");
}
int XGameMain::UndoBomb(unsigned int, int) {
  return notYet("UndoBomb");
}
void XGameMain::CreateUndoList(std::list<UNDO_DATA>*) {
  notYet("CreateUndoList");
}
int XGameMain::AreAnyDifferences(XUnit*, UNDO_DATA*) {
  return notYet("AreAnyDifferences");
}
int XGameMain::AreAnyDifferences(UNDO_DATA*) {
  return notYet("AreAnyDifferences");
}
void XGameMain::ResetupUnits(std::list<UNDO_DATA>*) {
  notYet("ResetupUnits");
}
void XGameMain::ResetupCapitals(std::list<UNDO_DATA>*, bool) {
  notYet("ResetupCapitals");
}
void XGameMain::ResetupDeadUnits() {
  notYet("ResetupDeadUnits");
}

}  // namespace Windows
