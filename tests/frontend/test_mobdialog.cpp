// The tutorial player over a recording 3D view and a camera whose busy count
// the test sets: stepping by pauses and the next button, timed pauses, camera
// waits, repeat, play, skip and the keys; balloons (sizes, places, hiding)
// and unit selections; the tutorial flag while a dialog lives; the demo
// scripts played through the front end.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/turn/xgamemaker.h"
#include "frontend/tutorial/mobdialog.h"
#include "frontend/tutorial/mobscript.h"
#include "frontend_screen_fixture.h"
#include "lib/gamebuilder.h"
#include "lib/writers.h"
#include "platform/settings/prefs.h"
#include "rules/board/logicmap.h"
#include "rules/board/unitlist.h"
#include "rules/game/gamedata.h"
#include "scene/camera/camera.h"
#include "ui/controls/button.h"
#include "ui/controls/textctrl.h"
#include "ui/core/scrdata.h"

namespace {

using namespace Windows;
using frontendtest::FrontEndScreenTest;

// The tests hold the dialog by a bare pointer and end it with Invalidate. A test that ends one
// itself clears the pointer or plays another, so TearDown does not meet a stale one.
class MobDialogTest : public FrontEndScreenTest {
 protected:
  void SetUp() override {
    FrontEndScreenTest::SetUp();
    // Passing false makes the pointer adopt the new object's reference instead of adding one, so
    // the reset in TearDown can release the camera.
    camera.reset(new enCamera, false);
    camera->setSpecialCameraMode(1);  // matrices as given, no height rule
    setEngineCameras(camera.get(), nullptr);
  }
  void TearDown() override {
    // The dialog goes first, while the engine still has a camera. The engine's pointers are then
    // cleared before the camera is released, or they would dangle.
    if (dialog) dialog->Invalidate();
    dialog = nullptr;
    setEngineCameras(nullptr, nullptr);
    camera.reset();
    FrontEndScreenTest::TearDown();
  }

  // The script as a scrambled file, then a dialog playing it.
  XMOBDialog* play(const std::string& text) {
    std::string error;
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    EXPECT_TRUE(Tools::WriteFileBytes("lesson.msc", Tools::SecureEncode(bytes), &error)) << error;
    // The constructor already runs the script up to its first wait. Tests can therefore check
    // balloons and buttons right after play(), and must set the camera's busy count before it.
    dialog = new XMOBDialog("lesson.msc");
    return dialog;
  }
  // One frame of the dialog's own work.
  void frames(int n) {
    // Calls Run directly, without the modal loop, so a test decides exactly how many frames pass.
    for (int i = 0; i < n; ++i) dialog->Run();
  }
  // Gives one string per balloon in list order, which is the order they were shown. Wrapped lines
  // are joined without a separator.
  std::vector<std::string> balloonTexts() const {
    std::vector<std::string> out;
    for (const BALLON_REC& r : dialog->mBallons) {
      std::string text;
      for (auto& line : r.box->mText->mLines) text += line.label->GetText();
      out.push_back(text);
    }
    return out;
  }
  // A hidden button is detached from its parent rather than flagged, so having a parent is what
  // counts as shown.
  static bool shown(const XLocalButton* b) { return static_cast<bool>(b->mParent); }
  using Place = std::pair<int, int>;
  static Place at(const XWin* w) { return {w->mLeft, w->mTop}; }
  // Button places are measured from the right and bottom screen edges, so the checks hold at any
  // resolution: on an 800 by 600 screen, (105, 50) means left 695, top 550.
  static Place fromCorner(int right, int bottom) {
    const XScrData* s = XScrData::GetScreenData();
    return {s->screenWidth - right, s->screenHeight - bottom};
  }

  boost::intrusive_ptr<enCamera> camera;
  XMOBDialog* dialog = nullptr;
};

TEST_F(MobDialogTest, APauseForThePlayerWaitsForNextThenTheScriptEndsWithPlayAndRepeat) {
  EXPECT_EQ(gMobOn, 0);
  play(
      "SHOW_BALLON 1 TANK RIGHT 2 2 first\n"
      "PAUSE 0\n"
      "SHOW_BALLON 2 nobody CENTER 3 3 second\n"
      "HIDE_BALLON 1\n");
  EXPECT_EQ(gMobOn, 1);
  // Comparing addresses proves that the dialog's flag and the global are one variable, not two
  // that happen to agree.
  EXPECT_EQ(&XMOBDialog::isMobOn, &gMobOn);
  EXPECT_EQ(balloonTexts(), std::vector<std::string>{"first"});
  ASSERT_TRUE(shown(dialog->mNext));
  EXPECT_EQ(dialog->mNext->mState, XLocalButton::STATE_NORMAL);  // the player's turn
  EXPECT_EQ(at(dialog->mNext), fromCorner(105, 50));
  EXPECT_EQ(at(dialog->mSkip), fromCorner(210, 50));
  EXPECT_FALSE(shown(dialog->mPlay));
  frames(50);  // nothing moves on by itself
  EXPECT_EQ(balloonTexts(), std::vector<std::string>{"first"});

  // Next runs the remaining commands in one go: the second balloon appears, the first is hidden,
  // and the script ends. Play and repeat then take over the places of next and skip.
  dialog->onNextKey();
  EXPECT_EQ(balloonTexts(), std::vector<std::string>{"second"});
  EXPECT_FALSE(shown(dialog->mNext));
  EXPECT_FALSE(shown(dialog->mSkip));
  EXPECT_EQ(at(dialog->mPlay), fromCorner(105, 50));
  EXPECT_EQ(at(dialog->mRepeat), fromCorner(210, 50));

  // Repeat: balloons go, the script starts again.
  dialog->onReplay();
  EXPECT_EQ(balloonTexts(), std::vector<std::string>{"first"});
  EXPECT_TRUE(shown(dialog->mNext));
  EXPECT_FALSE(shown(dialog->mPlay));
  EXPECT_FALSE(shown(dialog->mRepeat));

  // Closed here rather than in TearDown, so the fall of the tutorial flag can be checked.
  dialog->Invalidate();
  dialog = nullptr;
  EXPECT_EQ(gMobOn, 0);
}

TEST_F(MobDialogTest, ATimedPauseResumesAfterItsScaledTime) {
  play("PAUSE 1500\nSHOW_BALLON 1 TANK RIGHT 2 2 later\n");
  EXPECT_EQ(dialog->mNext->mState, XLocalButton::STATE_DISABLED);
  enTimer::m_lastFrameDelta = 0.05f;
  enTimer::TimeScale = 2.0f;  // 0.1 s a frame
  // Fourteen frames make 1.4 s, short of the 1.5 s pause; two more make 1.6 s. The exact limit at
  // frame 15 is stepped over, so float rounding cannot decide the result.
  frames(14);
  EXPECT_TRUE(dialog->mBallons.empty());
  EXPECT_EQ(dialog->mNext->mState, XLocalButton::STATE_DISABLED);
  frames(2);
  EXPECT_EQ(balloonTexts(), std::vector<std::string>{"later"});
}

TEST_F(MobDialogTest, CameraMovesWaitUntilTheCameraIsIdle) {
  // The last entry is a flight with no points at all; it too must hold the script while the camera
  // reports work.
  for (const char* move : {"MOVE_CAMERA 2 3", "FLY_CAMERA 1 0 0 0 0 1 0 0 0 0 1 0 50 60 70 1",
                           "FLY_CAMERA_POINTS 2 0 0 0 10 10 10", "FLY_CAMERA_POINTS 0"}) {
    SCOPED_TRACE(move);
    // Must be set before play(), because the script starts in the constructor and would run
    // straight past the move with an idle camera.
    camera->ActiveCommandsCount = 1;
    play(std::string(move) + "\nSHOW_BALLON 1 TANK RIGHT 2 2 arrived\n");
    frames(5);
    EXPECT_TRUE(dialog->mBallons.empty());
    camera->ActiveCommandsCount = 0;
    frames(1);
    EXPECT_EQ(balloonTexts(), std::vector<std::string>{"arrived"});
    dialog->Invalidate();
    dialog = nullptr;
  }
}

// Before the skip, the first matrix applies at once and MOVE_CAMERA holds the script. After it,
// showing and selecting are dropped and neither pause stops the run, while unselecting, hiding and
// the camera matrix still take effect, so the scene is left tidy.
TEST_F(MobDialogTest, SkipWaitsForTheFlightThenRunsOnlyTheHidingCommandsAndCloses) {
  auto game = twoLands();
  XUnit* tank = Tools::PlaceUnit(*game, U_TANK_A, {2, 4});
  // The screen takes ownership of the game here; the tank pointer stays usable because the game
  // lives on with the screen.
  newScreen()->pGameData = game.release();
  const std::string id = std::to_string(tank->id);
  camera->ActiveCommandsCount = 1;
  play(
      "SET_CAMERA 1 0 0 0 0 1 0 0 0 0 1 0 10 20 30 1\n"
      "MOVE_CAMERA 2 2\n"
      "SHOW_BALLON 1 TANK RIGHT 2 2 never\n"
      "SELECT_UNIT " +
      id +
      "\n"
      "UNSELECT_UNIT " +
      id +
      "\n"
      "SET_CAMERA 1 0 0 0 0 1 0 0 0 0 1 0 40 50 60 1\n"
      "PAUSE 0\n"
      "HIDE_BALLON 1\n"
      "SET_CAMERA 1 0 0 0 0 1 0 0 0 0 1 0 70 80 90 1\n"
      "PAUSE 2000\n");
  // The 13th to 15th numbers of SET_CAMERA are the matrix's translation, so _41 tells which of the
  // three matrices is in force: 10, 40 or 70.
  EXPECT_EQ(camera->LocalMatrix._41, 10.0f);
  // Forgets the orders recorded so far, so that the check after the run sees just what the skip
  // sent.
  view->orders.clear();
  int result = -1;
  // The queued steps run one per pass of the modal loop. The first asks for the skip, the second
  // finds the dialog still waiting and then frees the camera, which lets DoModal finish.
  steps({[&] { dialog->onSkip(); },
         [&] {
           // The flight goes on: nothing has run yet.
           EXPECT_TRUE(view->orders.empty());
           EXPECT_EQ(dialog->mNext->mState, XLocalButton::STATE_DISABLED);
           camera->ActiveCommandsCount = 0;
         }});
  result = dialog->DoModal(false);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(view->codes(), std::vector<uint32_t>{129});  // the unselect alone
  EXPECT_TRUE(dialog->mBallons.empty());
  EXPECT_EQ(camera->LocalMatrix._41, 70.0f);  // the last matrix met
  EXPECT_EQ(camera->LocalMatrix._43, 90.0f);
}

// A key's meaning depends on whether the script has ended. While a pause runs, Space and Return
// move on; after the end Escape repeats and Return closes.
TEST_F(MobDialogTest, KeysSkipRepeatCutAPauseShortAndClose) {
  play("PAUSE 5000\nSHOW_BALLON 1 TANK RIGHT 2 2 hello\n");
  unsigned firstBalloon = 0;
  steps({[&] { press(KEY_SPACE); },  // cuts the timed pause short
         [&] {
           EXPECT_EQ(balloonTexts(), std::vector<std::string>{"hello"});
           EXPECT_TRUE(shown(dialog->mRepeat));
           // The window id is kept to prove later that the replay built a new balloon with the
           // same text, instead of leaving the old one up.
           firstBalloon = dialog->mBallons.front().box->mId;
           press(KEY_ESCAPE);  // after the end: repeat
         },
         [&] {
           EXPECT_TRUE(dialog->mBallons.empty());  // back in the pause
           EXPECT_TRUE(shown(dialog->mSkip));
           press(KEY_RETURN);
         },
         [&] {
           ASSERT_EQ(dialog->mBallons.size(), 1u);
           EXPECT_NE(dialog->mBallons.front().box->mId, firstBalloon);
           press(KEY_RETURN);  // after the end: closes
         }});
  dialog->DoModal(false);
  // Four steps in four passes: the last Return closes the dialog in its own pass.
  EXPECT_EQ(mPass, 4u);
}

// Escape before the end means skip, the opposite of its use after the end, where it repeats. The
// balloon behind the pause must not appear.
TEST_F(MobDialogTest, EscapeWhileRunningSkipsAndPlayCloses) {
  play("PAUSE 0\nSHOW_BALLON 1 TANK RIGHT 2 2 never\n");
  steps({[&] { press(KEY_ESCAPE); }});
  dialog->DoModal(false);
  EXPECT_EQ(dialog->mSkipping, 1);
  EXPECT_TRUE(dialog->mBallons.empty());

  dialog->Invalidate();
  // An empty script is finished as soon as the dialog is built, so play can be clicked without a
  // single command having run.
  play("");  // no commands: play and repeat at once
  EXPECT_TRUE(shown(dialog->mPlay));
  steps({[&] { click(dialog->mPlay); }});
  dialog->DoModal(false);
  EXPECT_EQ(mPass, 1u);
}

TEST_F(MobDialogTest, BalloonsAreSizedByTextAndPortraitAndPlacedByStyle) {
  // The height is 100 plus 8 for each middle piece, and the pieces number (content + 8) / 8 - 1 in
  // whole numbers. Text 16 high gives 24 / 8 - 1 = 2 pieces, hence 116.
  XPtr<XBallonBox> bare(new XBallonBox("one line", MBS_ARROW, U_EMPTY));
  EXPECT_EQ(bare->width(), 360);
  EXPECT_EQ(bare->height(), 116);  // text 16 high: two middle pieces
  EXPECT_EQ(bare->mMiddle.size(), 2u);
  EXPECT_EQ(bare->mPortrait, nullptr);
  EXPECT_EQ(at(bare->mText), (std::pair<int, int>{54, 24}));
  EXPECT_EQ(bare->mText->width(), 250);

  // A portrait sets a least content height of 70: 78 / 8 is 9 in whole numbers, less 1 is 8
  // pieces, hence 164. It also pushes the text right by 64 and narrows it by 65.
  XPtr<XBallonBox> speaking(new XBallonBox("one line", MBS_ARROW, U_TANK));
  EXPECT_EQ(speaking->height(), 164);  // the portrait's 70: eight pieces
  EXPECT_NE(speaking->mPortrait, nullptr);
  EXPECT_EQ(at(speaking->mText), (std::pair<int, int>{118, 24}));
  EXPECT_EQ(speaking->mText->width(), 185);

  XPtr<XBallonBox> tall(new XBallonBox("a[br]b[br]c[br]d[br]e[br]f", MBS_ARROW, U_TANK));
  // Six lines of 16 are 96, more than the portrait's 70, so the text decides: 104 / 8 - 1 = 12
  // pieces and a height of 196.
  EXPECT_EQ(tall->height(), 100 + 8 * ((6 * 16 + 8) / 8 - 1));

  uitest::drawLog().clear();
  bare->onDraw();
  // The pieces stack without gaps: the top covers 0 to 16, the two middle pieces start at 16 and
  // 24, and the bottom follows at 32.
  EXPECT_EQ(std::vector<std::string>(uitest::drawLog().begin(), uitest::drawLog().begin() + 4),
            (std::vector<std::string>{"sprite 8060.tga 0,0", "sprite 8062.tga 0,16",
                                      "sprite 8062.tga 0,24", "sprite 8063.tga 0,32"}));
  // These boxes were built outside a dialog, so no dialog closes them and the test does it itself.
  for (XWin* w : {static_cast<XWin*>(bare.get()), static_cast<XWin*>(speaking.get()),
                  static_cast<XWin*>(tall.get())})
    w->Invalidate();

  // One hex, three styles: the arrow's corner, the right edge, the middle.
  play(
      "SHOW_BALLON 1 nobody ARROW 4 4 a\n"
      "SHOW_BALLON 2 nobody RIGHT 4 4 b\n"
      "SHOW_BALLON 3 nobody CENTER 4 4 c\n");
  ASSERT_EQ(dialog->mBallons.size(), 3u);
  auto it = dialog->mBallons.begin();
  const XBallonBox* arrow = (it++)->box;
  const XBallonBox* right = (it++)->box;
  const XBallonBox* centre = it->box;
  // All three point at the same hex, so the differences come from the style alone. RIGHT moves the
  // box left by its full width of 360, CENTER by half of it; the bottom edge is the same for each.
  EXPECT_EQ(right->mLeft, arrow->mLeft - 360);
  EXPECT_EQ(centre->mLeft, arrow->mLeft - 180);
  EXPECT_EQ(arrow->mBottom, right->mBottom);
  EXPECT_EQ(arrow->mBottom, centre->mBottom);
}

// Ids need not be unique. Showing a second balloon with id 7 keeps the first, and one HIDE_BALLON
// takes away a single match, the earliest in the list.
TEST_F(MobDialogTest, HidingABalloonIdRemovesTheOlderOneOnly) {
  play(
      "SHOW_BALLON 7 nobody ARROW 1 1 older\n"
      "SHOW_BALLON 7 nobody ARROW 1 1 newer\n"
      "HIDE_BALLON 7\n");
  EXPECT_EQ(balloonTexts(), std::vector<std::string>{"newer"});
}

TEST_F(MobDialogTest, UnitsAreSelectedThroughTheViewAndMissingOnesLogged) {
  // The preference is set before the logger is dropped, so a logger made from here on finds game
  // logging switched on.
  Quarn::Prefs::instance()->set("logging", "game", "1");
  XSmartLog::logger().reset();
  auto game = twoLands();
  XUnit* tank = Tools::PlaceUnit(*game, U_TANK_A, {2, 4});
  newScreen()->pGameData = game.release();
  const std::string id = std::to_string(tank->id);
  view->orders.clear();
  // Throws away lines collected during the setup, so the counts below belong to the script.
  testenv::takeLines();
  play("SELECT_UNIT " + id + "\nSELECT_UNIT2 " + id + "\nUNSELECT_UNIT2 " + id +
       "\nSELECT_UNIT 999\nSELECT_CITY 5\n");
  // Five commands give three orders: the missing unit and city are logged and skipped without
  // stopping the script. Code 128 selects and 129 unselects; the kind tells SELECT_UNIT (0) from
  // SELECT_UNIT2 (2).
  ASSERT_EQ(view->codes(), (std::vector<uint32_t>{128, 128, 129}));
  EXPECT_EQ(view->orders[0].id, tank->id);
  EXPECT_EQ(view->orders[0].kind, 0);
  EXPECT_EQ(view->orders[1].kind, 2);
  int unitLines = 0, cityLines = 0;
  for (const std::string& l : testenv::takeLines()) {
    // The search text must keep the spelling of the logged message, "executin" included, or the
    // count stays 0.
    unitLines += l.find("executin MOBScript. Unit 999 not found.") != std::string::npos;
    cityLines += l.find("executin MOBScript. City 5 not found.") != std::string::npos;
  }
  EXPECT_EQ(unitLines, 1);
  EXPECT_EQ(cityLines, 1);
}

TEST_F(MobDialogTest, TheDemoScriptsPlayThroughTheFrontEnd) {
  for (const char* script : {"scenarios/train/firststeps.msc", "scenarios/twinisles.msc"}) {
    SCOPED_TRACE(script);
    testenv::takeLines();
    std::list<MOB_CMD> commands;
    // The script is read on its own first, so a parsing complaint is reported here and not hidden
    // by the skip that follows.
    ASSERT_EQ(ReadMOBScript(script, commands), 1);
    EXPECT_GT(commands.size(), 10u);
    for (const std::string& l : testenv::takeLines())
      EXPECT_EQ(l.find("parsing MOBScript"), std::string::npos) << l;
    // Skip at once; the camera is idle, so the next frame ends the run.
    steps({[&] { press(KEY_ESCAPE); }});
    // RunObjectives makes and runs its own dialog, so the fixture's pointer stays null; the
    // tutorial flag checked next shows that this dialog is gone again.
    EXPECT_EQ(FrontEnd().RunObjectives(script), 0);
    EXPECT_EQ(gMobOn, 0);
    EXPECT_LE(mPass, 3u);
  }
}

// Every demo briefing, played page by page as the player's Next turns them,
// shows a balloon with text on every page it waits on, its last page too.
TEST_F(MobDialogTest, EveryDemoBriefingShowsTextOnEveryPageToTheLast) {
  namespace fs = std::filesystem;
  // Counted so that an empty or missing set of scripts fails the test instead of passing with
  // nothing checked.
  int scripts = 0;
  for (const auto& entry : fs::recursive_directory_iterator("scenarios")) {
    if (entry.path().extension() != ".msc") continue;
    const std::string script = entry.path().generic_string();
    SCOPED_TRACE(script);
    ++scripts;
    dialog = new XMOBDialog(script.c_str());
    // One balloon with a character other than a space is enough; a page may also carry blank ones.
    const auto pageHasText = [&] {
      for (const std::string& text : balloonTexts())
        if (text.find_first_not_of(' ') != std::string::npos) return true;
      return false;
    };
    int pages = 0;
    // Play appears when the script has ended. The limit of 200 covers frames and page turns
    // together, so a script stuck on a wait fails the check after the loop instead of hanging the
    // test.
    for (int step = 0; step < 200 && !shown(dialog->mPlay); ++step) {
      // Next is enabled just when the script waits for the player, so a disabled button means time
      // must pass, not that a page is ready.
      if (dialog->mNext->mState != XLocalButton::STATE_NORMAL) {
        frames(1);  // a camera move or a timed pause runs on
        continue;
      }
      ++pages;
      EXPECT_TRUE(pageHasText()) << "page " << pages;
      dialog->onNextKey();
    }
    ASSERT_TRUE(shown(dialog->mPlay)) << "the briefing never ends";
    // The last page is not counted in the loop, because the end of the script swaps next for play;
    // it needs its own check.
    EXPECT_TRUE(pageHasText()) << "the last page";
    EXPECT_GT(pages, 0);
    dialog->Invalidate();
    dialog = nullptr;
  }
  // The training, Twin Isles and the campaign's two steps.
  EXPECT_GE(scripts, 4);
}

// Every demo scenario whose game opens with its objectives has a script, and
// each script names only what its own scenario's game holds: its units,
// countries and hexes on the map; and it shows its balloons.
TEST_F(MobDialogTest, EachDemoScenarioHasObjectivesThatNameItsOwnGame) {
  namespace fs = std::filesystem;
  int scripts = 0;
  for (const auto& entry : fs::recursive_directory_iterator("scenarios")) {
    if (entry.path().extension() != ".scn") continue;
    const std::string scenario = entry.path().generic_string();
    // Deathmatch maps open without objectives.
    if (scenario.rfind("scenarios/net/", 0) == 0) continue;
    SCOPED_TRACE(scenario);
    // Swaps the four characters ".scn" for ".msc", so "scenarios/twinisles.scn" must have
    // "scenarios/twinisles.msc" beside it.
    const std::string script = scenario.substr(0, scenario.size() - 4) + ".msc";
    ASSERT_TRUE(fs::is_regular_file(script)) << "no objectives: " << script;
    ++scripts;
    testenv::takeLines();
    std::list<MOB_CMD> commands;
    ASSERT_EQ(ReadMOBScript(script.c_str(), commands), 1);
    for (const std::string& l : testenv::takeLines())
      EXPECT_EQ(l.find("parsing MOBScript"), std::string::npos) << l;
    XGameData* first = nullptr;
    XGameData* second = nullptr;
    XGameMaker::CreateGame(first, second, GT_SCENARIO, ("./" + scenario).c_str(), HUMANS, true,
                           nullptr);
    // CreateGame hands back two games through its reference parameters. Both get an owner before
    // the next assertion, which may leave the test early; the second is held just to be freed.
    std::unique_ptr<XGameData> game(first), other(second);
    ASSERT_TRUE(game && game->logic_map);
    const XLogicMap& map = *game->logic_map;
    int balloons = 0;
    // The commands are checked against a freshly made game without being played, so a wrong id or
    // hex is named directly in the failure message.
    for (const MOB_CMD& c : commands) {
      switch (c.command) {
        case MOB_SELECT_UNIT:
        case MOB_UNSELECT_UNIT:
        case MOB_SELECT_UNIT2:
        case MOB_UNSELECT_UNIT2:
          EXPECT_NE(game->all_units->Find(static_cast<unsigned>(c.param)), nullptr)
              << "unit " << c.param;
          break;
        case MOB_SELECT_COUNTRY:
        case MOB_UNSELECT_COUNTRY:
          EXPECT_NE(game->GetCountry(static_cast<unsigned>(c.param)), nullptr)
              << "country " << c.param;
          break;
        case MOB_MOVE_CAMERA:
          EXPECT_TRUE(map.IsInside(c.values[0], c.values[1]))
              << "camera " << c.values[0] << " " << c.values[1];
          break;
        case MOB_SHOW_BALLON:
          ++balloons;
          EXPECT_NE(c.text[0], 0);
          EXPECT_TRUE(map.IsInside(c.x, c.y)) << "balloon " << c.x << " " << c.y;
          break;
        case MOB_SHOW_OBJECT:
          // An arrow runs between two hexes, values 3 and 4 for one end and 5 and 6 for the other,
          // and both must lie on the map.
          EXPECT_TRUE(map.IsInside(c.values[3], c.values[4]) &&
                      map.IsInside(c.values[5], c.values[6]))
              << "arrow " << c.param;
          break;
        // The remaining commands, such as pauses and camera matrices, are not checked against the
        // game.
        default:
          break;
      }
    }
    EXPECT_GT(balloons, 1);
  }
  // The training, Twin Isles and the campaign's two steps.
  EXPECT_GE(scripts, 4);
}

}  // namespace
