// The hot-seat menu: the deathmatch maps, the two players' names, and the
// start of a game between two people at one machine.
#include <cstdio>
#include <memory>
#include <string>

#include "frontend/menus/menus.h"
#include "frontend/scenarios/scenarioctrl.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/waits/waits.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/board/country.h"
#include "rules/game/gamedata.h"
#include "rules/script/scriptparser.h"
#include "ui/controls/editctrl.h"

namespace Windows {

namespace {

// Starting a game gathers and checks everything before the menu is given up. The names are asked
// first, then the script is opened and a state is built for each side. Up to that point a failure
// or a cancel returns to the menu with the focus on the map list. Only when both states are
// initialized does the game screen take them and the menu's place.
Quarn::Logging sHotSeatLog("code", Quarn::sourceFileBaseName(__FILE__), 2);

constexpr int kHotSeatLoaded = 100;

// The typed name into the screen's name field.
void keepName(char* out, size_t size, const XTextInputCtrl* input) {
  // A missing control or text gives an empty name, and a long one is cut to the field.
  const char* text = input ? input->GetText() : nullptr;
  std::snprintf(out, size, "%s", text ? text : "");
}

}  // namespace

int XHotSeatMenu::onStart() {
  XPtr<XWin> self(this);
  XPtr<XWin> ctrl(mCtrl);
  if (!mParent || !mCtrl) return 0;
  const std::string script = ScenarioScriptPath(mCtrl->GetScenarioPath(), mCtrl->selected_file);

  XPtr<XHotSeatNameInput> names(new XHotSeatNameInput(1));
  names->DoModal(false);
  const int answer = names->mResult;
  // Both names are stored before the answer is looked at, so even a cancelled dialog changes them.
  keepName(XGameMain::hotseat_name1, sizeof XGameMain::hotseat_name1, names->mName1);
  keepName(XGameMain::hotseat_name2, sizeof XGameMain::hotseat_name2, names->mName2);
  names->Invalidate();
  if (answer != 0) {
    if (mCtrl->mList) SetFocus(mCtrl->mList);
    return 0;
  }

  XScriptParser parser;
  if (script.empty() || !parser.OpenScript(script.c_str())) {
    sHotSeatLog.error("hot seat: \"%s\" cannot be opened; the menu stays", script.c_str());
    if (mCtrl->mList) SetFocus(mCtrl->mList);
    return 0;
  }
  XWin::ShowProgressBar(PROGRESSBAR_LOADING, nullptr);
  XGameMain* screen = OpenNewGameScreen();
  XCountryList countries;
  // The map's countries come first and the script's scenario setup is then applied to them; both
  // states are built from this one list.
  countries.RestoreFromMap(parser.GetMapInfo());
  parser.SetupScenarioCountries(&countries);
  auto first = std::make_unique<XGameData>(0, script.c_str(), GT_HOTSEAT, 0, PT_HUMAN, &countries,
                                           true, true);
  auto second = std::make_unique<XGameData>(1, script.c_str(), GT_HOTSEAT, 0, PT_HUMAN, &countries,
                                            true, true);
  // The states are still owned here, so returning frees them both.
  if (!first->initialized || !second->initialized) {
    DropNewGameScreen(screen);
    sHotSeatLog.error("hot seat: \"%s\" cannot be set up; the menu stays", script.c_str());
    if (mCtrl->mList) SetFocus(mCtrl->mList);
    return 0;
  }
  // Held before Remove, because the game screen is added to the same parent afterwards.
  XPtr<XWin> parent = mParent;
  Remove();
  // Ownership of both states passes to the screen here.
  screen->SetupGame(first.release(), second.release());
  XWin::UpdateProgressBar(kHotSeatLoaded);
  XWin::HideProgressBar();
  parent->Add(screen, false);
  SetFocus(screen);
  screen->RunGame();
  return 0;
}

}  // namespace Windows
