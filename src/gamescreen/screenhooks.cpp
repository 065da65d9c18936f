// The game screen's answers to the rules' and the second opponent's hooks.
#include "ai/turn/xai.h"
#include "ai2/core/hooks.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/seams/hooks.h"
#include "rules/game/gamedata.h"
#include "ui/core/xwin.h"

namespace Windows {

namespace {

// The toolkit's progress bar as the opponents show it.
class ScreenProgressBar final : public XAI2ProgressBar {
 public:
  // The opponents know the bar's kind only as a number; it is cast to PROGRESSBAR_TYPE without a
  // range check, so the caller must pass a value of that enum.
  void Show(int type, const char* text) override {
    XWin::ShowProgressBar(static_cast<PROGRESSBAR_TYPE>(type), text);
  }
  void Update(int percent) override { XWin::UpdateProgressBar(percent); }
  void Inc() override { XWin::IncProgressBarValue(); }
  void SetMax(int steps) override { XWin::nProgressBarMaxVal = steps; }
  void Hide() override { XWin::HideProgressBar(); }
};

}  // namespace

// Each hook that needs the screen looks up XGameMain::theGameMain when it is called, not when it
// is installed, so the hooks follow whichever screen is current. Without a screen they answer null
// or false, or do nothing.
void provideGameScreenHooks(RulesHooks& rules) {
  rules.getString = [](const char* key) -> const char* { return XWin::GetString(key); };
  rules.currentCountryList = []() -> XCountryList* {
    XGameMain* screen = XGameMain::theGameMain;
    // Null also while the screen stands without a game, so callers must be ready for no list.
    return screen && screen->pGameData ? screen->pGameData->country_list : nullptr;
  };
  rules.executeCommand = [](COMMAND_DATA* cmd) {
    if (XGameMain::theGameMain) XGameMain::theGameMain->ExecuteCommand(cmd);
  };
  rules.showAI = [] { return XGameMain::theGameMain && XGameMain::theGameMain->mDebugInfo != 0; };
  rules.borderColorChanged = [] {
    XGameMain* screen = XGameMain::theGameMain;
    if (screen && screen->mMiniMap) FrontEnd().RedrawColors(screen->mMiniMap);
  };
  rules.unselectAviation = [](bool flag) {
    if (XGameMain::theGameMain) XGameMain::theGameMain->UnselectAviation(flag);
  };
  rules.computerPlayer = []() -> XAITemplate* {
    return XGameMain::theGameMain ? XGameMain::theGameMain->pAI : nullptr;
  };
  rules.commandScreen = []() -> XCommandScreen* { return XGameMain::theGameMain; };
}

void provideGameScreenHooks(Ai2Hooks& ai2) {
  // Static because the hook record keeps pointing at the bar after this function has returned.
  static ScreenProgressBar bar;
  ai2.progressBar = Quarn::hookTo<XAI2ProgressBar>(&bar);
  ai2.skipFirstGenerationBlock = &XAI::ReadBlockOfFirstGeneration;
}

}  // namespace Windows
