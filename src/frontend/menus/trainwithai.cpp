// The single-player menu and every road by which a game against the
// computer begins: a scenario chosen in the menu, the next scenario after a
// victory, a campaign step and a saved game. Each road builds and checks the
// new game first; only a game that could be set up replaces the menu.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ai/turn/xgamemaker.h"
#include "frontend/menus/menus.h"
#include "frontend/mission.h"
#include "frontend/scenarios/scenarioctrl.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/textformat.h"
#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/board/country.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"
#include "rules/script/scriptparser.h"
#include "scene/view/x3dviewport.h"
#include "ui/controls/button.h"
#include "ui/core/scrdata.h"
#include "ui/dialogs/dialogbox.h"

namespace Windows {

namespace {

Quarn::Logging sTrainLog("code", Quarn::sourceFileBaseName(__FILE__), 2);

constexpr int kScreenBuilt = 10;
constexpr int kLoaded = 100;
constexpr EN_EFFECT_TYPE kQuestionSound{694};
constexpr unsigned kOkBox = 0x4;
// Continue, cancel and restart, answered 0, 1 and 2.
constexpr unsigned kCampaignQuestion = 0x602;
enum CampaignAnswer { kContinue = 0, kCancel = 1, kRestart = 2 };

// The two states of a new game, owned until the game screen takes them.
struct NewGame {
  std::unique_ptr<XGameData> player, other;
  bool Ready() const { return player && other && player->initialized && other->initialized; }
};

void addToFrontEnd(XWin* win) {
  if (XWin* frontEnd = FrontEndWindow())
    frontEnd->Add(win, false);
  else
    win->Invalidate();
}

// The progress bar over the script's loading picture.
void showProgress(XScriptParser* script) {
  const char* picture = script ? script->GetPendingWallpaper() : nullptr;
  XWin::ShowProgressBar(PROGRESSBAR_LOADING, picture && *picture ? picture : nullptr);
}

}  // namespace

// The game screen comes before the game's states: making it ends the menu's
// demo battle, and the new game's models must not join the demo's map.
XGameMain* OpenNewGameScreen() {
  auto* screen = new XGameMain;
  XWin::UpdateProgressBar(kScreenBuilt);
  return screen;
}

// A start that failed after its screen was made: the screen goes and the
// demo battle returns.
void DropNewGameScreen(XGameMain* screen) {
  XWin::HideProgressBar();
  screen->Invalidate();
  if (X3DViewport::World) X3DViewport::World->beginMenuDemoMode();
}

namespace {

// The common end of every start: the screen gets the states, joins the
// front-end window with the focus and starts.
void runNewGame(XGameMain* screen, NewGame& game) {
  screen->SetupGame(game.player.release(), game.other.release());
  XWin::UpdateProgressBar(kLoaded);
  XWin::HideProgressBar();
  addToFrontEnd(screen);
  XWin::SetFocus(screen);
  screen->RunGame();
}

// States of a game against the computer from the script, or none in a
// simulation (the series has been played instead).
NewGame createGame(const std::string& script, GAME_TYPE kind, RACE race) {
  XGameData::ai_simulation = enVelkorProfile::GetInt("misc", "AiSimulation", 0);
  XGameData* first = nullptr;
  XGameData* second = nullptr;
  XGameMaker::CreateGame(first, second, kind, script.c_str(), race, true, nullptr);
  NewGame game;
  game.player.reset(first);
  game.other.reset(second);
  return game;
}

// A scenario against the computer: true when it started (or a simulation
// ran in its place); false when its script cannot be set up. The menu it
// was chosen in, if any, leaves the tree once the game stands, before the
// game starts: nothing of it shows over the objectives or the tutorial.
bool startScenario(const std::string& script, GAME_TYPE kind, RACE race, XWin* menu = nullptr) {
  XScriptParser parser;
  if (script.empty() || !parser.OpenScript(script.c_str())) {
    sTrainLog.error("cannot start \"%s\": the script cannot be opened", script.c_str());
    return false;
  }
  showProgress(&parser);
  XWin::SetFocus(nullptr);
  XGameMain* screen = OpenNewGameScreen();
  NewGame game = createGame(script, kind, race);
  if (XGameData::ai_simulation) {
    DropNewGameScreen(screen);
    return true;
  }
  if (!game.Ready()) {
    DropNewGameScreen(screen);
    sTrainLog.error("cannot start \"%s\": the game cannot be set up", script.c_str());
    return false;
  }
  if (menu && menu->mParent) menu->Remove();
  runNewGame(screen, game);
  return true;
}

int messageBox(const char* text, unsigned flags) {
  XPtr<XMessageBox> box(new XMessageBox(text, flags, nullptr, kQuestionSound));
  box->DoModal(false);
  const int answer = box->mResult;
  box->Invalidate();
  return answer;
}

// The campaign cannot go on: said, and the single-player menu comes back.
int campaignFailed() {
  messageBox("Failed to load the campaign", kOkBox);
  addToFrontEnd(new XTrainWithAIMenu);
  return 0;
}

}  // namespace

std::string ScenarioScriptPath(const char* folder, const char* fileName) {
  if (!folder || !fileName || !Quarn::isSafeDataName(fileName)) return {};
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  return path + fileName;
}

// ---- The menu.

XScenarioMenu::XScenarioMenu(bool hotSeat) {
  mRight = mLeft + WIDTH;
  mBottom = mTop + HEIGHT;
  onResize();
  if (hotSeat) enVelkorProfile::WriteString("misc", "scenario", "");
  mCtrl = new XScenarioCtrl(hotSeat);
  mCtrl->SetStartCallback(makeFunctor(*this, &XScenarioMenu::onStart));
  Add(mCtrl, false);
  mCtrl->MoveTo(mLeft, mTop);
  auto* start = new XLocalButton(makeFunctor(*this, &XScenarioMenu::onStart), "mb_start");
  auto* back = new XLocalButton(makeFunctor(*this, &XScenarioMenu::onBack), "mb_back");
  Add(start, false);
  Add(back, false);
  start->MoveTo(mLeft + START_X, mTop + BUTTONS_Y);
  back->MoveTo(mLeft + BACK_X, mTop + BUTTONS_Y);
}

int XScenarioMenu::onResize() {
  const XScrData* screen = XScrData::GetScreenData();
  MoveTo(screen->screenWidth - WIDTH, screen->screenHeight - HEIGHT);
  return 0;
}

int XScenarioMenu::onAnyKeyDown() {
  if (isKeyDown(KEY_SPACE) || isKeyDown(KEY_RETURN))
    onStart();
  else if (isKeyDown(KEY_ESCAPE))
    onBack();
  return 0;
}

int XScenarioMenu::onBack() {
  XPtr<XWin> self(this);
  if (XPtr<XWin> parent = mParent) parent->Add(new XFirstMenu, false);
  Remove();
  return 0;
}

int XTrainWithAIMenu::onStart() {
  XPtr<XWin> self(this);
  XPtr<XWin> ctrl(mCtrl);
  if (!mParent || !mCtrl) return 0;
  const char* folder = mCtrl->GetScenarioPath();
  if (std::strcmp(folder, kCampaignFolder) == 0) {
    std::string name = mCtrl->selected_file;
    Remove();
    onStartCampaign(name.data(), true);
    return 0;
  }
  const std::string script = ScenarioScriptPath(folder, mCtrl->selected_file);
  const GAME_TYPE kind = mCtrl->kind == GT_DEATHMATCH
                             ? GT_DEATHMATCH
                             : GAME_TYPE(enVelkorProfile::GetInt("misc", "menu", GT_TRAINING));
  const RACE race = mCtrl->mRaceLogo ? mCtrl->mRaceLogo->race : HUMANS;
  // The menu goes once the game stands; a simulation leaves it in place.
  startScenario(script, kind, race, this);
  return 0;
}

// ---- The roads of the game screen.

int XTrainWithAIMenu::onStartScenario(char* fileName, GAME_TYPE kind, RACE race) {
  const char* folder = kind == GT_TRAINING   ? kTrainFolder
                       : kind == GT_SCENARIO ? kScenarioFolder
                                             : nullptr;
  if (!folder) {
    sTrainLog.error("onStartScenario: kind %d is neither training nor a single scenario", kind);
    addToFrontEnd(new XTrainWithAIMenu);
    return 0;
  }
  if (!startScenario(ScenarioScriptPath(folder, fileName), kind, race))
    addToFrontEnd(new XTrainWithAIMenu);
  return 0;
}

int XTrainWithAIMenu::onStartCampaign(char* fileName, bool ask) {
  if (!fileName || !Quarn::isSafeDataName(fileName)) return campaignFailed();
  const std::string path = std::string(kCampaignFolder) + fileName;
  XMission mission;
  mission.SetPath(kCampaignFolder);
  if (!mission.Load(path.c_str()) || !mission.LoadMissionState()) return campaignFailed();

  int step = mission.GetCurrentScenario();
  if (step == XMission::GetNumberOfSteps(path.c_str())) step = 0;
  if (step > 0 && ask) {
    const std::string question = FormatText("warning_050", "dd", step, step + 1);
    switch (messageBox(question.c_str(), kCampaignQuestion)) {
      case kRestart: {
        // The state file the mission reads, written afresh.
        const std::string state = MissionStateName(path.c_str());
        if (state.empty()) {
          QN_assert_failed("t", __FILE__, __LINE__);
        } else if (!mission.Load(path.c_str()) || !mission.CreateNewFile(state.c_str()) ||
                   !mission.LoadMissionState()) {
          return campaignFailed();
        }
        step = 0;
        break;
      }
      case kCancel:
        addToFrontEnd(new XTrainWithAIMenu);
        return 0;
      default:
        break;
    }
  }

  const char* stepName = mission.GetNameForScenarioNumber(step);
  const std::string script = stepName ? ScenarioScriptPath(kCampaignFolder, stepName) : "";
  XScriptParser parser;
  if (script.empty() || !parser.OpenScript(script.c_str())) {
    sTrainLog.error("campaign \"%s\": step %d cannot be opened", fileName, step);
    return campaignFailed();
  }
  showProgress(&parser);
  XGameMain* screen = OpenNewGameScreen();

  XCountryList countries;
  {
    XMemoryStream copy;
    mission.countries.Store(&copy);
    copy.Seek(0, XSEEK_BEGIN);
    countries.Restore(&copy);
  }
  countries.RestoreFromMap(parser.GetMapInfo());
  parser.SetupScenarioCountries(&countries);

  int playerSide = 0;
  if (parser.GetPlayersInfo()) {
    const XPlayer* second = parser.ScriptPlayer(2);
    if (second && second->player_type != PT_AI) playerSide = 1;
  }
  NewGame game;
  game.player = std::make_unique<XGameData>(playerSide, script.c_str(), GT_CAMPAIGN, 0, PT_HUMAN,
                                            &countries, true, true);
  game.other = std::make_unique<XGameData>(1 - playerSide, script.c_str(), GT_CAMPAIGN, 0, PT_AI,
                                           &countries, true, true);
  if (!game.Ready()) {
    DropNewGameScreen(screen);
    sTrainLog.error("campaign \"%s\": step %d cannot be set up", fileName, step);
    return campaignFailed();
  }
  std::snprintf(XGameMain::mission_name, sizeof XGameMain::mission_name, "%s", fileName);
  runNewGame(screen, game);
  return 0;
}

int XTrainWithAIMenu::onLoadGame(char* path) {
  if (!path) return 0;
  {
    XFileStream file;
    if (!file.Open(path, XFileStream::OPEN_READ)) return 0;
  }
  XWin::ShowProgressBar(PROGRESSBAR_LOADING, nullptr);
  XGameMain* screen = OpenNewGameScreen();
  const int loaded = screen->LoadGame(path, [screen] {
    XWin::UpdateProgressBar(kLoaded);
    XWin::HideProgressBar();
    addToFrontEnd(screen);
    XWin::SetFocus(screen);
    screen->PlayMusicForThisPlanet();
  });
  if (!loaded) {
    // Nothing was swapped in: the screen goes and the demo battle returns.
    DropNewGameScreen(screen);
    return 0;
  }
  return 1;
}

}  // namespace Windows
