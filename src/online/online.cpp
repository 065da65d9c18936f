// Online play's start-up.
#include "online/online.h"

#include "frontend/menus/menus.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/hooks.h"
#include "online/base/hooks.h"
#include "online/dialogs/challengedialog.h"
#include "online/dialogs/playerdialogs.h"
#include "online/lobby/battlenetmenu.h"
#include "online/store/clientstorage.h"
#include "platform/system/sysmedia.h"
#include "rules/data/hooks.h"
#include "ui/core/xwin.h"

namespace Windows::Online {

namespace {

// The game screen's way back into the lobby: a new lobby in the window the
// game screen hangs in (the front-end window), else the main window.
class LobbySeam : public XOnlineSeam {
 public:
  void OpenLobby(int state) override {
    XWin* screen = XGameMain::theGameMain;
    XPtr<XWin> parent = screen && screen->mParent ? screen->mParent : XWin::main;
    auto* lobby = new XBattlenetMenu(state);
    if (parent)
      parent->Add(lobby, false);
    else
      lobby->Invalidate();
  }
  // A return game: the challenge dialog, prefilled, where the lobby would go.
  int RunChallenge(const char* opponent, RACE race, const char* scriptName) override {
    XWin* screen = XGameMain::theGameMain;
    XPtr<XWin> parent = screen && screen->mParent ? screen->mParent : XWin::main;
    auto* dialog = new XChallengeDialog(opponent, race, scriptName);
    if (parent)
      parent->Add(dialog, false);
    else
      dialog->Invalidate();
    return 1;
  }
  // The player selection in the front-end window.
  int EnterFromMainMenu() override {
    XWin* frontEnd = FrontEndWindow();
    if (!frontEnd) return 0;
    frontEnd->Add(new XSelectPlayerDialog, false);
    return 1;
  }
};

}  // namespace

void installOnline() {
  static LobbySeam lobby;
  GameScreenHooks screen = installedGameScreenHooks();
  screen.online = Quarn::hookTo<XOnlineSeam>(&lobby);
  installGameScreenHooks(std::move(screen));
  installOnlineHooks(
      {.textLookup = [](const char* key) -> const char* { return XWin::GetString(key); },
       .newTurnNotice =
           [](const char* soundFile) {
             PlaySoundA(soundFile, nullptr, SND_FILENAME | SND_ASYNC);
             FlashWindow(nullptr, 1);
           },
       .openLobby =
           [](XWin* parent, int mode) {
             auto* lobby = new XBattlenetMenu(mode);
             if (parent)
               parent->Add(lobby, false);
             else
               lobby->Invalidate();
           }});
  RulesHooks rules = installedRulesHooks();
  provideStoreHooks(rules);
  installRulesHooks(std::move(rules));
}

}  // namespace Windows::Online
