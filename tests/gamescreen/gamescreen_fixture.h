// The game screen's fixture: the dialog tests' engine, toolkit and demo text
// tables; a recording 3D view as the one view; the game screen's rules hooks;
// a scratch copy of the demo resources as the working folder; and small
// games built in code.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ai/turn/xgamemaker.h"
#include "dialog_env.h"
#include "engine/base/timer.h"
#include "gamescreen/gamemain.h"
#include "gamescreen/replayfile.h"
#include "gamescreen/seams/hooks.h"
#include "lib/gamebuilder.h"
#include "platform/settings/profile.h"
#include "recording_view.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/hooks.h"
#include "rules/game/command.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "ui/controls/textctrl.h"
#include "ui/dialogs/helpmessage.h"

namespace gamescreentest {

using namespace Windows;
namespace fs = std::filesystem;

// A game screen that records the sounds it is asked for.
class RecordingScreen : public XGameMain {
 public:
  using XGameMain::MakeSound;
  EN_EFFECT_TYPE MakeSound(EN_EFFECT_TYPE effect) override {
    sounds.push_back(static_cast<int>(effect));
    return effect;
  }
  // The orders given, kept; what the history would get.
  int AddToHistory(XBasicCmd* cmd) override {
    added.emplace_back(cmd);
    return 1;
  }
  std::vector<int> sounds;
  std::vector<std::unique_ptr<XBasicCmd>> added;
};

// The ids of kTwoLands' two capitals (city id 13000 + 256 * country id).
inline constexpr unsigned kArcadiaCity = 13000 + 256 * 1;
inline constexpr unsigned kBorduriaCity = 13000 + 256 * 2;

// 8 x 8 plain land: Arcadia (id 1, columns 0-3, capital (2, 2)) and Borduria
// (id 2, columns 4-7, capital (6, 2)).
inline const char* kTwoLands =
    "size 8 8\n"
    "country A 1 \"Arcadia\" econ 0 capital 2 2\n"
    "country B 2 \"Borduria\" econ 1 capital 6 2\n"
    "terrain\n22222222\n22222222\n22222222\n22222222\n22222222\n22222222\n22222222\n22222222\n"
    "owners\nAAAABBBB\nAAAABBBB\nAAAABBBB\nAAAABBBB\nAAAABBBB\nAAAABBBB\nAAAABBBB\nAAAABBBB\n";

// A text block's wrapped lines joined again.
inline std::string joinedLines(const XTextCtrlEx& block) {
  std::string text;
  for (const TEXT_CTRL_REC& line : block.mLines)
    text += (text.empty() ? "" : " ") + std::string(line.label->GetText());
  return text;
}
// What the screen's help line shows: one text per message.
inline std::vector<std::string> shownHelp(const XGameMain& s) {
  std::vector<std::string> out;
  if (!s.mHelpLine) return out;
  for (const XTextCtrlEx* m : s.mHelpLine->mMessages) out.push_back(joinedLines(*m));
  return out;
}
// The text a dialog shows: its first text block.
inline std::string dialogText(const XWin* dialog) {
  for (const XPtr<XWin>& child : dialog->mChildren)
    if (auto* block = dynamic_cast<XTextCtrlEx*>(child.get())) return joinedLines(*block);
  return "";
}
// A standard dialog that opened: its type and its text (dialogText).
struct OpenedDialog {
  int type = 0;
  std::string text;
  bool operator==(const OpenedDialog&) const = default;
};
inline void PrintTo(const OpenedDialog& d, std::ostream* os) {
  *os << d.type << " \"" << d.text << "\"";
}
// The texts of the help line's keys.
inline std::vector<std::string> helpTexts(const std::vector<std::string>& keys) {
  std::vector<std::string> out;
  for (const std::string& k : keys) out.emplace_back(XWin::GetString(k.c_str()));
  return out;
}

class GameScreenTest : public dialogtest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    mDir = fs::temp_directory_path() /
           ("tessarch-gamescreen-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(mDir);
    fs::create_directories(mDir);
    for (const char* folder : {"maps", "scenarios"})
      fs::copy(fs::path(TESSARCH_RESOURCES_DIR) / folder, mDir / folder,
               fs::copy_options::recursive);
    mOldDir = fs::current_path();
    fs::current_path(mDir);
    view = new RecordingView;
    X3DViewport::World = view;
    RulesHooks rules;
    provideGameScreenHooks(rules);
    mRules.emplace(std::move(rules));
    enTimer::m_lastFrameDelta = 0.1f;
    enTimer::TimeScale = 1.0f;
    XGameMain::isExitingFromGame = 0;
  }
  void TearDown() override {
    if (screen) screen->Invalidate();
    screen = nullptr;
    X3DViewport::World = nullptr;
    view->Invalidate();
    mRules.reset();
    XGameMain::isExitingFromGame = 0;
    fs::current_path(mOldDir);
    fs::remove_all(mDir);
    DialogTest::TearDown();
    mFrontEndHooks.reset();
  }

  // The demo scenario's replay record, as the end of a game writes it.
  static REPLAY_FILE demoReplay() {
    XGameData* first = nullptr;
    XGameData* second = nullptr;
    XGameMaker::CreateGame(first, second, GT_SCENARIO, "./scenarios/twinisles.scn", ALIENS, true,
                           nullptr);
    std::unique_ptr<XGameData> a(first), b(second);
    REPLAY_FILE r;
    EXPECT_TRUE(a && CollectReplay(*a, "Ann", "Bob", r));
    return r;
  }

  // The game screen asks the given front end for the rest of the test.
  void useFrontEnd(XFrontEndSeam* fe) {
    mFrontEndHooks.emplace(GameScreenHooks{.frontEnd = Quarn::hookTo<XFrontEndSeam>(fe)});
  }

  RecordingScreen* newScreen() {
    screen = new RecordingScreen;
    return screen;
  }
  // A game on kTwoLands (or the text given) for the side of the race.
  static std::unique_ptr<XGameData> twoLands(GAME_PHASE phase = GPH_COMBAT, RACE side = ALIENS,
                                             GAME_TYPE type = GT_SCENARIO,
                                             const char* map = kTwoLands) {
    std::string error;
    auto game = Tools::GameBuilder().TextMap(map).Side(side).Type(type).Phase(phase).Build(&error);
    EXPECT_TRUE(game) << error;
    return game;
  }
  // The "dialogs" switch of a standard dialog's group: 0 shows none.
  static void dialogsOff(std::initializer_list<const char*> keys) {
    for (const char* k : keys) enVelkorProfile::WriteInt("dialogs", k, 0);
  }

  RecordingView* view = nullptr;
  RecordingScreen* screen = nullptr;
  std::optional<ScopedRulesHooks> mRules;
  fs::path mDir, mOldDir;
  std::optional<ScopedGameScreenHooks> mFrontEndHooks;
};

}  // namespace gamescreentest
