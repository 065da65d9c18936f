// The main, single-player and hot-seat menus on the toolkit's windows, with
// the demo scenarios and real saved games on disk: the handover between the
// screens, the starts of every kind of game, the campaign's question, and
// loading a save from the main menu.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ai/turn/xgamemaker.h"
#include "frontend/controls/universalmenu.h"
#include "frontend/menus/menus.h"
#include "frontend/mission.h"
#include "frontend/scenarios/scenarioctrl.h"
#include "frontend/settingsdialog.h"
#include "frontend/tutorial/mobdialog.h"
#include "frontend_screen_fixture.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/savegame.h"
#include "gamescreen/seams/online.h"
#include "gamescreen/waits/waits.h"
#include "lib/gamedump.h"
#include "logcapture.h"
#include "platform/settings/profile.h"
#include "rules/game/gamedata.h"
#include "rules/script/scriptparser.h"
#include "ui/controls/editctrl.h"
#include "ui/controls/textctrl.h"
#include "ui/core/scrdata.h"
#include "ui/dialogs/dialogbox.h"
#include "ui/dialogs/filedialog.h"

namespace {

using namespace Windows;
namespace fs = std::filesystem;
using MenuBytes = std::vector<char>;

// The words of a message box's text, one blank between lines.
std::string menuBoxText(XMessageBox* box) {
  std::string out;
  if (!box || !box->mText) return out;
  for (const TEXT_CTRL_REC& r : box->mText->mLines) {
    if (!out.empty()) out += ' ';
    out += r.label ? r.label->GetText() : "";
  }
  return out;
}

MenuBytes menuFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return MenuBytes(std::istreambuf_iterator<char>(in), {});
}

// The online seam's player selection, answered as told.
class MenuOnlineSeam : public XOnlineSeam {
 public:
  int EnterFromMainMenu() override {
    ++asked;
    return opens;
  }
  int asked = 0;
  int opens = 0;
};

class MenuScreens : public frontendtest::FrontEndScreenTest {
 protected:
  void SetUp() override {
    FrontEndScreenTest::SetUp();
    fs::create_directories("savegame");
    fs::create_directories("replays");
    dialogsOff({"ShowPhase", "YourAction", "EnemyAction", "ShowSpentNonthing"});
    // Scripted passes first; any other modal window is answered with Return.
    mEngine->onPass = [this] {
      if (mPass < mSteps.size()) {
        drive();
      } else if (front()) {
        ++mAnswered;
        press(KEY_RETURN);
      }
    };
    XGameData::ai_simulation = 0;
    XGameMain::mission_name[0] = 0;
  }
  void TearDown() override {
    for (XPtr<XWin> w : std::vector<XPtr<XWin>>(mMain->mChildren.begin(), mMain->mChildren.end()))
      if (w->mParent) w->Remove();
    enVelkorProfile::WriteInt("misc", "menu2", 0);
    FrontEndScreenTest::TearDown();
  }

  template <class T>
  T* shown() const {
    for (const auto& w : mMain->mChildren)
      if (auto* t = dynamic_cast<T*>(w.get())) return t;
    return nullptr;
  }
  template <class T>
  int count() const {
    int n = 0;
    for (const auto& w : mMain->mChildren) n += dynamic_cast<T*>(w.get()) != nullptr;
    return n;
  }
  XFirstMenu* mainMenu() {
    auto* m = new XFirstMenu;
    mMain->Add(m, false);
    return m;
  }
  static std::vector<XCtrlItem*> items(XUniversalMenu* m) {
    std::vector<XCtrlItem*> out;
    for (const auto& i : m->mItems) out.push_back(i.get());
    return out;
  }
  XTrainWithAIMenu* singleMenu(GAME_TYPE kind, const char* scenario = "") {
    enVelkorProfile::WriteInt("misc", "menu", kind);
    enVelkorProfile::WriteString("misc", "scenario", scenario);
    auto* m = new XTrainWithAIMenu;
    mMain->Add(m, false);
    return m;
  }
  // A game against the computer on the demo scenario, saved to the file.
  std::string savedGame(const std::string& file, GAME_TYPE kind = GT_SCENARIO) {
    XGameData* first = nullptr;
    XGameData* second = nullptr;
    XGameMaker::CreateGame(first, second, kind, "./scenarios/twinisles.scn", ALIENS, true, nullptr);
    EXPECT_TRUE(first && second);
    auto* s = new XGameMain;
    s->SetupGame(first, second);
    std::string path = "savegame/" + file;
    EXPECT_EQ(s->SaveGame(path.data()), 1);
    std::string dump = Tools::DumpGame(*s->pGameData);
    s->Invalidate();
    return dump;
  }

  int mAnswered = 0;
};

TEST_F(MenuScreens, MainMenuStandsInTheCornerWithItsButtonsAndVersion) {
  XScrData::SetResolution(1024, 768);
  XFirstMenu* m = mainMenu();
  const std::vector<const char*> keys = {"mm_single", "mm_hotseat", "mm_multi",   "mm_load",
                                         "mm_replay", "mm_options", "mm_credits", "mm_exit"};
  const auto entries = items(m->mMenu);
  ASSERT_EQ(entries.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i)
    EXPECT_STREQ(static_cast<XLocalTextCtrlItem*>(entries[i])->GetText(), XWin::GetString(keys[i]));
  EXPECT_EQ(m->width(), XFirstMenu::WIDTH);
  EXPECT_EQ(m->height(), m->mMenu->height() + 30);
  EXPECT_EQ(m->mRight, 1024);
  EXPECT_EQ(m->mBottom, 768);
  EXPECT_EQ(XWin::focused.get(), m->mMenu);
  EXPECT_EQ(m->mVersion->mParent.get(), mMain);
  EXPECT_STREQ(m->mVersion->GetText(), "v.1.1.191");
  EXPECT_EQ(m->mVersion->mLeft, 0);
  EXPECT_EQ(m->mVersion->mTop, 30);

  // A change of resolution: the menu follows the corner, the text stays.
  XScrData::SetResolution(800, 600);
  m->onResize();
  EXPECT_EQ(m->mRight, 800);
  EXPECT_EQ(m->mBottom, 600);
  EXPECT_EQ(m->mVersion->mTop, 30);

  XPtr<XTextCtrl> version = m->mVersion;
  m->Remove();
  EXPECT_EQ(version->mParent.get(), nullptr);
  EXPECT_FALSE(version->mValid);
}

TEST_F(MenuScreens, ExitRemovesTheMenuThenQuits) {
  XFirstMenu* m = mainMenu();
  XPtr<XWin> kept(m);
  m->onExit();
  EXPECT_EQ(m->mParent.get(), nullptr);
  EXPECT_NE(mEngine->mQuit, 0);
}

TEST_F(MenuScreens, OnlinePlayGoesOnlyWhenThePlayerSelectionOpened) {
  MenuOnlineSeam online;
  GameScreenHooks hooks = installedGameScreenHooks();
  hooks.online = Quarn::hookTo<XOnlineSeam>(&online);
  ScopedGameScreenHooks scoped(std::move(hooks));
  XFirstMenu* m = mainMenu();
  m->onMulti();
  EXPECT_EQ(online.asked, 1);
  EXPECT_EQ(shown<XFirstMenu>(), m);  // nothing opened: the menu stays
  online.opens = 1;
  m->onMulti();
  EXPECT_EQ(shown<XFirstMenu>(), nullptr);
}

TEST_F(MenuScreens, SingleHotSeatAndBackHandOverAndKeysAct) {
  mainMenu()->onSingle();
  ASSERT_EQ(count<XFirstMenu>(), 0);
  XTrainWithAIMenu* single = shown<XTrainWithAIMenu>();
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->mRight, 800);
  EXPECT_EQ(single->mBottom, 600);
  EXPECT_EQ(single->width(), 510);
  EXPECT_EQ(single->height(), 484);

  key(KEY_TAB, true);  // another key: nothing
  single->onAnyKeyDown();
  key(KEY_TAB, false);
  EXPECT_EQ(shown<XTrainWithAIMenu>(), single);
  key(KEY_ESCAPE, true);
  single->onAnyKeyDown();
  key(KEY_ESCAPE, false);
  EXPECT_EQ(count<XTrainWithAIMenu>(), 0);
  EXPECT_EQ(count<XFirstMenu>(), 1);

  // The main menu's second entry opens the hot-seat menu in its place;
  // Escape brings a main menu with that entry back.
  XFirstMenu* first = shown<XFirstMenu>();
  ASSERT_GE(first->mMenu->Count(), 2);
  XCtrlItem* hotSeatEntry = items(first->mMenu)[1];
  EXPECT_STREQ(static_cast<XLocalTextCtrlItem*>(hotSeatEntry)->GetText(), "Hot seat");
  first->mMenu->onItemSelected(hotSeatEntry);
  EXPECT_EQ(count<XFirstMenu>(), 0);
  XHotSeatMenu* hot = shown<XHotSeatMenu>();
  ASSERT_NE(hot, nullptr);
  EXPECT_EQ(hot->mRight, 800);
  EXPECT_EQ(hot->mBottom, 600);
  key(KEY_ESCAPE, true);
  hot->onAnyKeyDown();
  key(KEY_ESCAPE, false);
  EXPECT_EQ(count<XHotSeatMenu>(), 0);
  ASSERT_EQ(count<XFirstMenu>(), 1);
  EXPECT_STREQ(static_cast<XLocalTextCtrlItem*>(items(shown<XFirstMenu>()->mMenu)[1])->GetText(),
               "Hot seat");
}

// The keys act again in a menu whose dialog closed, however it closed: the
// settings menu after its graphics dialog (Return, then Escape), the main
// menu after the settings menu (Down to "mm_back", Return). Each dialog gave
// its own windows the focus while it was built.
TEST_F(MenuScreens, MenusTakeTheKeysAgainWhenTheirDialogsClose) {
  XFirstMenu* m = mainMenu();
  ASSERT_EQ(XWin::focused.get(), m->mMenu);
  // Only the keys below close the dialogs; a dialog they miss ends the test.
  mEngine->onPass = [this] {
    if (mPass < mSteps.size()) {
      drive();
    } else if (++mPass > mSteps.size() + 20) {
      ADD_FAILURE() << "a dialog the keys should have closed stayed open";
      mEngine->quitRequested();
    }
  };
  XSettingsDialog* settings = nullptr;
  XWin* settingsMenu = nullptr;  // the dialog is gone when the test reads it
  XWin* afterGraphics = nullptr;
  int graphicsShown = 0;
  steps({[&] {
           settings = dynamic_cast<XSettingsDialog*>(front());
           ASSERT_NE(settings, nullptr);
           settingsMenu = settings->mMenu;
           EXPECT_EQ(XWin::focused.get(), settingsMenu);
           press(KEY_RETURN);  // the framed entry: the graphics
           afterGraphics = XWin::focused.get();
         },
         [&] {
           graphicsShown += dynamic_cast<XGraphicsSettingsDialog*>(front()) != nullptr;
           press(KEY_ESCAPE);
         },
         [&] {
           ASSERT_EQ(front(), settings);
           EXPECT_EQ(settings->mMenu->mSelectedIndex, 0);
           for (int i = 0; i < 3; ++i) press(XUniversalMenu::KEY_DOWN);
           EXPECT_EQ(settings->mMenu->mSelectedIndex, 3);
           press(KEY_RETURN);  // "mm_back"
         }});
  m->onOptions();
  EXPECT_EQ(graphicsShown, 1);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(afterGraphics, settingsMenu);
  EXPECT_EQ(mPass, 3u);
  ASSERT_EQ(XWin::focused.get(), m->mMenu);
  press(XUniversalMenu::KEY_DOWN);
  EXPECT_EQ(m->mMenu->mSelectedIndex, 1);
}

// Space starts the selected game of the kind; a deathmatch is kind 4 whatever
// "menu" holds; the menu goes and the game screen has the focus.
TEST_F(MenuScreens, StartFromTheMenuByKind) {
  struct Case {
    GAME_TYPE menuKind;
    const char* file;
    GAME_TYPE played;
  };
  const std::vector<Case> cases = {
      {GT_TRAINING, "firststeps.scn", GT_TRAINING},
      {GT_SCENARIO, "twinisles.scn", GT_SCENARIO},
      {GT_DEATHMATCH, "archipelago.scn", GT_DEATHMATCH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    XTrainWithAIMenu* m = singleMenu(c.menuKind, c.file);
    ASSERT_STREQ(m->mCtrl->selected_file, c.file);
    if (c.menuKind == GT_DEATHMATCH) enVelkorProfile::WriteInt("misc", "menu", GT_SCENARIO);
    key(KEY_SPACE, true);
    m->onAnyKeyDown();
    key(KEY_SPACE, false);
    EXPECT_EQ(count<XTrainWithAIMenu>(), 0);
    XGameMain* s = shown<XGameMain>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->pGameData, nullptr);
    EXPECT_EQ(s->pGameData->game_type, c.played);
    EXPECT_EQ(XWin::focused.get(), s);
    EXPECT_NE(s->pAI, nullptr);
    s->Remove();
  }
}

// The objectives window (the tutorial of a training) shows over the started
// game alone: the single-player menu has left the tree by then.
TEST_F(MenuScreens, TheMenuIsGoneWhileTheStartedGameShowsItsObjectives) {
  for (auto [kind, file] : std::vector<std::pair<GAME_TYPE, const char*>>{
           {GT_TRAINING, "firststeps.scn"}, {GT_SCENARIO, "twinisles.scn"}}) {
    SCOPED_TRACE(file);
    XTrainWithAIMenu* m = singleMenu(kind, file);
    int objectivesShown = 0;
    int menusUnderObjectives = 0;
    const auto answer = mEngine->onPass;
    mEngine->onPass = [&] {
      if (dynamic_cast<XMOBDialog*>(front())) {
        ++objectivesShown;
        menusUnderObjectives += count<XTrainWithAIMenu>();
      }
      answer();
    };
    m->onStart();
    mEngine->onPass = answer;
    EXPECT_GT(objectivesShown, 0);
    EXPECT_EQ(menusUnderObjectives, 0);
    EXPECT_EQ(count<XTrainWithAIMenu>(), 0);
    XGameMain* s = shown<XGameMain>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pGameData->game_type, kind);
    s->Remove();
  }
}

TEST_F(MenuScreens, AStartThatCannotBeSetUpKeepsTheMenu) {
  XTrainWithAIMenu* m = singleMenu(GT_SCENARIO, "twinisles.scn");
  std::memset(m->mCtrl->selected_file, 0, sizeof m->mCtrl->selected_file);  // the map check
  m->onStart();
  EXPECT_EQ(shown<XTrainWithAIMenu>(), m);
  EXPECT_EQ(count<XGameMain>(), 0);

  // The next scenario: a kind other than 1 and 2, or a name that is not a
  // file of the folder, starts nothing; the single-player menu comes back.
  m->Remove();
  for (auto [name, kind] :
       std::vector<std::pair<std::string, GAME_TYPE>>{{"archipelago.scn", GT_DEATHMATCH},
                                                      {"../twinisles.scn", GT_SCENARIO},
                                                      {"missing.scn", GT_TRAINING}}) {
    SCOPED_TRACE(name);
    XTrainWithAIMenu::onStartScenario(name.data(), kind, HUMANS);
    EXPECT_EQ(count<XGameMain>(), 0);
    ASSERT_EQ(count<XTrainWithAIMenu>(), 1);
    shown<XTrainWithAIMenu>()->Remove();
  }
  std::string next = "twinisles.scn";
  XTrainWithAIMenu::onStartScenario(next.data(), GT_SCENARIO, HUMANS);
  ASSERT_NE(shown<XGameMain>(), nullptr);
  EXPECT_EQ(shown<XGameMain>()->pGameData->game_type, GT_SCENARIO);
}

// The campaign's question by its state: none at step 0 or when every step is
// done, none when not asked; else continue, cancel or restart.
TEST_F(MenuScreens, CampaignStartsContinuesCancelsAndRestarts) {
  const std::string state = "./scenarios/campaign/coast.st";
  auto writeState = [&](std::vector<uint32_t> words) {
    std::ofstream(state, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(words.data()),
               static_cast<std::streamsize>(words.size() * 4));
  };
  const int stepCount = XMission::GetNumberOfSteps("./scenarios/campaign/coast.msn");
  ASSERT_EQ(stepCount, 2);
  struct Case {
    const char* what;
    std::vector<uint32_t> marks;
    bool ask;
    int answer;  // -1: no question expected
    const char* script;
    std::vector<uint32_t> after;
  };
  const std::vector<Case> cases = {
      {"fresh", {2, 0, 0}, true, -1, "coast1.scn", {2, 0, 0}},
      {"continue", {2, 1, 0}, true, 0, "coast2.scn", {2, 1, 0}},
      {"cancel", {2, 1, 0}, true, 1, nullptr, {2, 1, 0}},
      {"restart", {2, 1, 0}, true, 2, "coast1.scn", {2, 0, 0}},
      {"after a won step", {2, 1, 0}, false, -1, "coast2.scn", {2, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeState(c.marks);
    int questions = 0;
    std::string asked;
    steps({[&] {
      auto* box = dynamic_cast<XMessageBox*>(front());
      if (!box) return;
      ++questions;
      asked = menuBoxText(box);
      ASSERT_EQ(box->mButtons.size(), 3u);
      click(box->mButtons[c.answer < 0 ? 0 : c.answer]);
    }});
    std::string name = "coast.msn";
    XTrainWithAIMenu::onStartCampaign(name.data(), c.ask);
    EXPECT_EQ(questions, c.answer < 0 ? 0 : 1);
    if (c.answer >= 0) {
      EXPECT_EQ(asked, "Campaign: 1 steps won, next is step 2.");
    }
    XGameMain* s = shown<XGameMain>();
    if (!c.script) {
      EXPECT_EQ(s, nullptr);
      EXPECT_EQ(count<XTrainWithAIMenu>(), 1);
    } else {
      ASSERT_NE(s, nullptr);
      ASSERT_NE(s->pGameData, nullptr);
      EXPECT_EQ(s->pGameData->game_type, GT_CAMPAIGN);
      EXPECT_EQ(fs::path(s->pGameData->script_name).filename(), c.script);
      EXPECT_STREQ(XGameMain::mission_name, "coast.msn");
      EXPECT_EQ(s->pAI_GameData->player->player_type, PT_AI);
    }
    MenuBytes expected(reinterpret_cast<const char*>(c.after.data()),
                       reinterpret_cast<const char*>(c.after.data()) + c.after.size() * 4);
    EXPECT_EQ(menuFileBytes(state), expected);
    for (XPtr<XWin> w : std::vector<XPtr<XWin>>(mMain->mChildren.begin(), mMain->mChildren.end()))
      if (w->mParent) w->Remove();
    mSteps.clear();
  }
}

TEST_F(MenuScreens, ACampaignThatCannotBeLoadedSaysSoAndBringsTheMenu) {
  for (std::string name : {"missing.msn", "../coast.msn"}) {
    SCOPED_TRACE(name);
    std::string said;
    steps({[&] {
      if (auto* box = dynamic_cast<XMessageBox*>(front())) {
        said = menuBoxText(box);
        press(KEY_RETURN);
      }
    }});
    XTrainWithAIMenu::onStartCampaign(name.data(), true);
    EXPECT_EQ(said, "Failed to load the campaign");
    EXPECT_EQ(count<XGameMain>(), 0);
    ASSERT_EQ(count<XTrainWithAIMenu>(), 1);
    shown<XTrainWithAIMenu>()->Remove();
  }
}

TEST_F(MenuScreens, HotSeatAsksBothNamesAndStartsKind32) {
  enVelkorProfile::WriteString("misc", "scenario", "other.scn");
  auto* m = new XHotSeatMenu;
  mMain->Add(m, false);
  EXPECT_STREQ(m->mCtrl->selected_file, "archipelago.scn");  // the first map, whatever was before
  std::strcpy(XGameMain::hotseat_name1, "old");

  // Back from the names keeps the menu and what was typed.
  steps({[&] {
           ASSERT_NE(dynamic_cast<XHotSeatNameInput*>(front()), nullptr);
           type("Ann");
         },
         [&] { press(KEY_ESCAPE); }});
  m->onStart();
  EXPECT_STREQ(XGameMain::hotseat_name1, "Ann");
  EXPECT_STREQ(XGameMain::hotseat_name2, "");
  EXPECT_EQ(shown<XHotSeatMenu>(), m);
  EXPECT_EQ(XWin::focused.get(), m->mCtrl->mList);

  // Start with an empty name stays in the dialog on that field; 21
  // characters keep 20.
  XWin* focusAfterEmpty = nullptr;
  steps({[&] {
           auto* d = dynamic_cast<XHotSeatNameInput*>(front());
           ASSERT_NE(d, nullptr);
           type("Ann");
           d->onStart();
           focusAfterEmpty = XWin::focused.get();
           XWin::SetFocus(d->mName2);
           type("Bobbybobbybobbybobby!");
         },
         [&] { press(KEY_RETURN); }});
  m->onStart();
  auto* s = shown<XGameMain>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(count<XHotSeatMenu>(), 0);
  EXPECT_NE(focusAfterEmpty, nullptr);
  EXPECT_STREQ(XGameMain::hotseat_name1, "Ann");
  EXPECT_STREQ(XGameMain::hotseat_name2, "Bobbybobbybobbybobby");
  ASSERT_NE(s->pGameData, nullptr);
  EXPECT_EQ(s->pGameData->game_type, GT_HOTSEAT);
  EXPECT_EQ(s->pAI, nullptr);
  ASSERT_NE(s->mHotSeatOther, nullptr);
  EXPECT_EQ(s->mHotSeatOther->player->player_type, PT_HUMAN);
}

// A view that plays the menu's demo battle: it takes the maps it is given
// and ties itself to a game's logic map as the real view does; ending the
// demo (a new game screen) empties it.
class DemoBattleView : public gamescreentest::RecordingView {
 public:
  void Load(const char* name) override { maps.emplace_back(name ? name : ""); }
  void ConnectToLogic(XLogicMap* map, XCountryList* countries, bool) override {
    X3DViewport::ConnectToLogic(map, countries, false);
  }
  std::vector<std::string> maps;
};

// Every start from the menus while the demo battle plays: the new screen ends
// the demo before the game's states take the view, so the game's map is what
// the view shows when the game runs (its states first would find the view
// emptied under them).
TEST_F(MenuScreens, StartsOverTheDemoBattleLeaveTheViewOnTheGamesMap) {
  savedGame("over-demo.svg");
  auto* demo = new DemoBattleView;
  X3DViewport::World = demo;
  RulesHooks rules;
  provideGameScreenHooks(rules);
  rules.mapView = [demo]() -> XMapView* { return demo; };
  mRules.reset();
  mRules.emplace(std::move(rules));

  struct Case {
    const char* name;
    std::function<void()> start;
    GAME_TYPE played;
  };
  const std::vector<Case> cases = {
      {.name = "training from the single-player menu",
       .start = [&] { singleMenu(GT_TRAINING, "firststeps.scn")->onStart(); },
       .played = GT_TRAINING},
      {.name = "hot seat",
       .start =
           [&] {
             auto* m = new XHotSeatMenu;
             mMain->Add(m, false);
             steps({[&] {
                      type("Ann");
                      XWin::SetFocus(static_cast<XHotSeatNameInput*>(front())->mName2);
                      type("Bob");
                    },
                    [&] { press(KEY_RETURN); }});
             m->onStart();
           },
       .played = GT_HOTSEAT},
      {.name = "load from the main menu",
       .start =
           [&] {
             steps({[&] { press(KEY_RETURN); }});
             mainMenu()->onLoadGame();
           },
       .played = GT_SCENARIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    demo->beginMenuDemoMode();
    ASSERT_FALSE(demo->maps.empty());
    EXPECT_EQ(demo->maps.back(), "intro.map");
    c.start();
    XGameMain* s = shown<XGameMain>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->pGameData, nullptr);
    EXPECT_EQ(s->pGameData->game_type, c.played);
    EXPECT_NE(demo->maps.back(), "intro.map");
    // A hot-seat game ties the view to either side's state.
    const XGameData* other = s->mHotSeatOther;
    EXPECT_TRUE(demo->mLogicMap == s->pGameData->logic_map ||
                (other && demo->mLogicMap == other->logic_map));
    s->Remove();
    for (XFirstMenu* m = shown<XFirstMenu>(); m; m = shown<XFirstMenu>()) m->Remove();
  }
  X3DViewport::World = view;
  demo->Invalidate();
}

// The main menu's load: the file dialog, "menu2" 1, the saved game on a new
// screen in the front-end window with the state it was saved with.
TEST_F(MenuScreens, LoadFromTheMainMenuGivesTheSavedGame) {
  enVelkorProfile::WriteInt("misc", "AILevel", 3);
  const std::string before = savedGame("one.svg");
  enVelkorProfile::WriteInt("misc", "AILevel", 1);
  XFirstMenu* m = mainMenu();
  Quarn::setLogLevelLookup([](const char*, int) { return 1; });
  XSmartLog::logger().reset();
  LogCapture log;
  steps({[&] {
    auto* d = dynamic_cast<XFileDialog*>(front());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(fs::path(d->GetSelectedFileName()).filename(), "one.svg");
    press(KEY_RETURN);
  }});
  m->onLoadGame();
  EXPECT_EQ(count<XFirstMenu>(), 0);
  XGameMain* s = shown<XGameMain>();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->pGameData, nullptr);
  EXPECT_EQ(Tools::DumpGame(*s->pGameData), before);
  EXPECT_EQ(XWin::focused.get(), s);
  EXPECT_EQ(enVelkorProfile::GetInt("misc", "menu2", 0), 1);
  EXPECT_EQ(enVelkorProfile::GetInt("misc", "AILevel", 0), 3);
  EXPECT_TRUE(log.Has("OLD HISTORY LOADED!"));
  Quarn::useSettingsForLogLevels();
  XSmartLog::logger().reset();
  EXPECT_EQ(XWin::progress_bar, nullptr);
}

// Hot seat and campaign saves come back through the menu's loader; a save
// without the level item leaves "AILevel" alone.
TEST_F(MenuScreens, LoadOfHotSeatCampaignAndLevelLessSaves) {
  // Hot seat.
  {
    std::strcpy(XGameMain::hotseat_name1, "Ann");
    std::strcpy(XGameMain::hotseat_name2, "Bob");
    XCountryList countries;
    XScriptParser parser;
    ASSERT_TRUE(parser.OpenScript("./scenarios/net/archipelago.scn"));
    countries.RestoreFromMap(parser.GetMapInfo());
    parser.SetupScenarioCountries(&countries);
    auto* s = new XGameMain;
    s->SetupGame(new XGameData(0, "./scenarios/net/archipelago.scn", GT_HOTSEAT, 0, PT_HUMAN,
                               &countries, true, true),
                 new XGameData(1, "./scenarios/net/archipelago.scn", GT_HOTSEAT, 0, PT_HUMAN,
                               &countries, true, true));
    char file[] = "savegame/hot.svg";
    ASSERT_EQ(s->SaveGame(file), 1);
    const std::string before = Tools::DumpGame(*s->pGameData);
    s->Invalidate();
    XGameMain::hotseat_name1[0] = XGameMain::hotseat_name2[0] = 0;
    enVelkorProfile::WriteInt("misc", "AILevel", 2);
    ASSERT_EQ(XTrainWithAIMenu::onLoadGame(file), 1);
    XGameMain* loaded = shown<XGameMain>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Tools::DumpGame(*loaded->pGameData), before);
    EXPECT_STREQ(XGameMain::hotseat_name1, "Ann");
    EXPECT_STREQ(XGameMain::hotseat_name2, "Bob");
    EXPECT_EQ(enVelkorProfile::GetInt("misc", "AILevel", 0), 2);
    loaded->Remove();
  }
  // Campaign: the mission's state goes back on disk.
  {
    const std::string state = "./scenarios/campaign/coast.st";
    const MenuBytes saved = {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    std::ofstream(state, std::ios::binary).write(saved.data(), 12);
    std::strcpy(XGameMain::mission_name, "coast.msn");
    XGameData* first = nullptr;
    XGameData* second = nullptr;
    XGameMaker::CreateGame(first, second, GT_CAMPAIGN, "./scenarios/campaign/coast2.scn", HUMANS,
                           true, nullptr);
    auto* s = new XGameMain;
    s->SetupGame(first, second);
    char file[] = "savegame/step.svg";
    ASSERT_EQ(s->SaveGame(file), 1);
    s->Invalidate();
    std::ofstream(state, std::ios::binary | std::ios::trunc).write(MenuBytes(12, 0).data(), 12);
    XGameMain::mission_name[0] = 0;
    ASSERT_EQ(XTrainWithAIMenu::onLoadGame(file), 1);
    EXPECT_EQ(menuFileBytes(state), saved);
    EXPECT_STREQ(XGameMain::mission_name, "coast.msn");
    shown<XGameMain>()->Remove();
  }
}

// A save that cannot be opened or read: nothing changes, the main menu
// returns; a mission name that is not a safe ".msn" name writes no file.
TEST_F(MenuScreens, ABadSaveBringsTheMainMenuBackAndWritesNothing) {
  savedGame("good.svg");
  SAVED_GAME good;
  {
    XFileStream f;
    std::string error;
    ASSERT_TRUE(f.Open("savegame/good.svg", XFileStream::OPEN_READ));
    ASSERT_TRUE(ReadSavedGame(&f, good, &error)) << error;
  }
  auto rewritten = [&](const std::string& file, auto change) {
    SAVED_GAME g = good;
    change(g);
    std::string error;
    EXPECT_TRUE(WriteSavedGame(("savegame/" + file).c_str(), g, &error)) << error;
  };
  auto campaign = [](const std::string& mission) {
    return [mission](SAVED_GAME& g) {
      g.gameType = GT_CAMPAIGN;
      g.mission = mission;
      g.missionState = {1, 0, 0, 0};
    };
  };
  rewritten("bad1.svg", campaign("coast.msn.st"));
  rewritten("bad2.svg", campaign("../coast.msn"));
  rewritten("bad3.svg", campaign(std::string(252, 'c') + ".msn"));  // 256 bytes: refused
  rewritten("bad4.svg", campaign("coast.scn"));
  std::ofstream("savegame/bad5.svg", std::ios::binary).write("garbage!", 8);

  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator("scenarios/campaign")) files.push_back(e.path());
  for (std::string file :
       {"bad1.svg", "bad2.svg", "bad3.svg", "bad4.svg", "bad5.svg", "missing.svg"}) {
    SCOPED_TRACE(file);
    XFirstMenu* m = mainMenu();
    steps({[&] {
      auto* d = dynamic_cast<XFileDialog*>(front());
      ASSERT_NE(d, nullptr);
      d->SetDefaultName(file.c_str());
      d->onOk();
    }});
    m->onLoadGame();
    EXPECT_EQ(count<XGameMain>(), 0);
    EXPECT_EQ(count<XFirstMenu>(), 1);
    EXPECT_EQ(XGameMain::theGameMain, nullptr);
    EXPECT_EQ(XWin::progress_bar, nullptr);
    shown<XFirstMenu>()->Remove();
    mSteps.clear();
  }
  std::vector<std::string> after;
  for (const auto& e : fs::directory_iterator("scenarios/campaign")) after.push_back(e.path());
  EXPECT_EQ(after.size(), files.size());
  EXPECT_FALSE(fs::exists("coast.st"));
  EXPECT_EQ(SavedMissionStatePath("coast.msn.st"), "");
}

// A replay that cannot be read keeps the main menu; a cancelled load too.
TEST_F(MenuScreens, AnUnreadableReplayOrACancelledDialogKeepsTheMenu) {
  std::ofstream("replays/gone.rep").put('x');
  XFirstMenu* m = mainMenu();
  steps({[&] {
    ASSERT_NE(dynamic_cast<XFileDialog*>(front()), nullptr);
    fs::remove("replays/gone.rep");  // deleted since it was listed
    press(KEY_RETURN);
  }});
  m->onReplay();
  EXPECT_EQ(shown<XFirstMenu>(), m);
  EXPECT_EQ(count<XGameMain>(), 0);
  EXPECT_EQ(XWin::focused.get(), m->mMenu);
  mSteps.clear();
  steps({[&] { press(KEY_ESCAPE); }});
  m->onLoadGame();
  EXPECT_EQ(shown<XFirstMenu>(), m);
  EXPECT_EQ(XWin::focused.get(), m->mMenu);
}

}  // namespace
