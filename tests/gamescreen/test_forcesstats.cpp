// The side-strength label: the balance of a deathmatch or the scenario's
// title on info line 1, right-aligned on the mini map's frame, with info
// line 2 beside it or below the corner; nothing changes under GOD_MODE.
#include <cstring>
#include <string>

#include "gamescreen_fixture.h"
#include "rules/script/scriptparser.h"
#include "ui/controls/textctrl.h"

namespace gamescreentest {
namespace {

class ForcesStats : public GameScreenTest {
 protected:
  // A screen on kTwoLands with its mini map at x and both info lines (the
  // previous screen dropped).
  void screenWithMiniMap(int miniMapLeft, const char* line2) {
    if (screen) screen->Invalidate();
    newScreen();
    screen->pGameData = twoLands().release();
    if (!screen->mMiniMap) screen->mMiniMap = new XWin;
    screen->mMiniMap->MoveTo(miniMapLeft, 500);
    screen->mMiniMapOffset = -6;
    screen->mInfoLine1 = new XTextCtrl("", 0xffff00, XWin::font13);
    screen->Add(screen->mInfoLine1, false);
    screen->mInfoLine2 = new XTextCtrl(line2, 0xffff00, XWin::font13);
    screen->Add(screen->mInfoLine2, false);
  }
  // Country id holds for the side (its capital and its secret ally).
  void hold(unsigned id, COLOR c) {
    XCountry* k = game().GetCountry(id);
    k->colSecretAlly = c;
    k->bDisclosed = 1;
    k->colCapitalColor = c;
  }
  XGameData& game() { return *screen->pGameData; }
};

TEST_F(ForcesStats, DeathmatchShowsTheBalanceElseTheTitle) {
  struct Case {
    const char* name;
    int scriptType;
    bool ownHolds, enemyHolds;  // Arcadia (low, 8) and Borduria (medium, 12)
    const char* text;
  };
  // clang-format off
  const Case cases[] = {
      {"both 0",        SCT_DEATHMATCH, false, false, "Balance of strength: 100%"},
      {"enemy 0",       SCT_DEATHMATCH, true,  false, "Balance of strength: 800%"},
      {"own 0",         SCT_DEATHMATCH, false, true,  "Balance of strength: 0%"},
      {"8 against 12",  SCT_DEATHMATCH, true,  true,  "Balance of strength: 66%"},
      {"scenario",      SCT_SCENARIO,   true,  true,  "The Two Lands"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screenWithMiniMap(700, "");
    game().script_type = c.scriptType;
    std::strcpy(game().scenario_title, "The Two Lands");
    const COLOR me = game().player->color, other = game().opponent->color;
    if (c.ownHolds) hold(1, me);
    if (c.enemyHolds) hold(2, other);
    screen->UpdateForcesStats();
    EXPECT_STREQ(screen->mInfoLine1->GetText(), c.text);
  }
}

TEST_F(ForcesStats, LinesStandLeftOfTheMiniMapOrBelowTheCorner) {
  struct Case {
    const char* name;
    int miniMapLeft;
    const char* line2;
    bool below;
  };
  // clang-format off
  const Case cases[] = {
      {"beside",  700, "Game 42, turn 3",                       false},
      {"empty",   700, "",                                      false},
      {"no room", 240, "Game 42, turn 3, Major bob the second", true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screenWithMiniMap(c.miniMapLeft, c.line2);
    std::strcpy(game().scenario_title, "The Two Lands");
    screen->UpdateForcesStats();
    XTextCtrl* one = screen->mInfoLine1;
    XTextCtrl* two = screen->mInfoLine2;
    ASSERT_GT(one->width(), 0);
    EXPECT_EQ(one->mRight, c.miniMapLeft - 6);
    EXPECT_EQ(one->mTop, 0);
    if (c.below) {
      EXPECT_LT(one->mLeft - 20 - two->width(), 0);
      EXPECT_EQ(two->mLeft, 0);
      EXPECT_EQ(two->mTop, 20);
    } else {
      EXPECT_EQ(two->mRight, one->mLeft - 20);
      EXPECT_EQ(two->mTop, 0);
    }
  }
}

TEST_F(ForcesStats, GodModeLeavesTheLinesAlone) {
  screenWithMiniMap(700, "second");
  game().script_type = SCT_DEATHMATCH;
  game().GOD_MODE = 1;
  screen->mInfoLine1->SetText("first");
  screen->mInfoLine1->MoveTo(5, 7);
  screen->mInfoLine2->MoveTo(9, 30);
  screen->UpdateForcesStats();
  EXPECT_STREQ(screen->mInfoLine1->GetText(), "first");
  EXPECT_EQ(screen->mInfoLine1->mLeft, 5);
  EXPECT_EQ(screen->mInfoLine1->mTop, 7);
  EXPECT_EQ(screen->mInfoLine2->mLeft, 9);
  EXPECT_EQ(screen->mInfoLine2->mTop, 30);
  game().GOD_MODE = 0;
  screen->UpdateForcesStats();
  EXPECT_STREQ(screen->mInfoLine1->GetText(), "Balance of strength: 100%");
}

}  // namespace
}  // namespace gamescreentest
