// The help line's keys by phase, selection and chosen country, and where it
// stands; the help book's reset of the keys pressed inside it; the chat box
// of online games, and the peer's chat text kept inside its field and shown
// as it was written.
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen_fixture.h"
#include "rules/board/country.h"
#include "rules/data/stream.h"
#include "rules/game/firecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/scenario.h"
#include "ui/controls/editctrl.h"
#include "ui/controls/textctrl.h"
#include "ui/dialogs/dialogbox.h"
#include "ui/dialogs/helpmessage.h"

namespace gamescreentest {
namespace {

// A front end whose purchase control has the chosen country, and whose help
// book runs the test's code.
class HelpFrontEnd : public XFrontEndSeam {
 public:
  // Ignores the window it is given and returns the test's value, so a plain XWin can stand in for
  // the purchase control.
  unsigned int PurchaseCountry(XWin*) override { return country; }
  int RunHelp() override {
    ++helps;
    // Calling an empty std::function throws, and tests that don't open the book leave it empty.
    if (inside) inside();
    return 0;
  }
  // 0 means that no country is chosen; the rows that choose one use 1.
  unsigned int country = 0;
  int helps = 0;
  std::function<void()> inside;
};

// Fixture for the help line, the help book and the chat box. It puts its own front end in place,
// so a test picks the chosen country and what happens inside the book through fe, while
// screenFor() builds the screen and keys() reads the help line's keys.
class GameScreenHelp : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    // fe is a member of the fixture, so the pointer stays good for the whole test.
    useFrontEnd(&fe);
  }
  void TearDown() override {
    GameScreenTest::TearDown();
    // settings is static and outlives the test, so entry 3 is put back to 1 for the tests that
    // follow.
    XGameMain::settings[3] = 1;
  }
  // Takes over the game and hands it to a new screen. It doesn't drop a screen that is already
  // there, so callers invalidate the old one first.
  RecordingScreen* screenFor(std::unique_ptr<XGameData> game) {
    newScreen();
    screen->pGameData = game.release();
    screen->mPurchase = new XWin;
    return screen;
  }
  // Copies the keys into strings, so that EXPECT_EQ compares their text and not the addresses of
  // the C strings.
  std::vector<std::string> keys() {
    std::vector<std::string> out;
    for (const char* k : screen->HelpLineKeys()) out.emplace_back(k);
    return out;
  }
  // Needs a screen with a game, so screenFor() has to come first.
  XGameData& game() { return *screen->pGameData; }

  HelpFrontEnd fe;
};

using Keys = std::vector<std::string>;

// The same enemy and tank stand on the board in each row, and the flags change what is selected or
// done. With the enemy at (3, 5) the selected tank gets bhelp_001; with the enemy at (6, 6) that
// key is gone.
TEST_F(GameScreenHelp, CombatKeysFollowTheSelectedUnit) {
  struct Case {
    const char* name;
    bool select = true;
    XPOS enemyAt = {3, 5};  // next to the tank at (2, 4)
    bool aboard = false;
    bool fired = false;
    bool plane = false;
    Keys keys;
  };
  const Case cases[] = {
      {.name = "nothing selected", .select = false, .keys = {"bhelp_011"}},
      {.name = "an enemy in range", .keys = {"bhelp_001", "bhelp_003", "bhelp_011"}},
      {.name = "no enemy in range", .enemyAt = {6, 6}, .keys = {"bhelp_003", "bhelp_011"}},
      {.name = "aboard a transport", .aboard = true, .keys = {"bhelp_007", "bhelp_011"}},
      {.name = "after firing", .fired = true, .keys = {"bhelp_004", "bhelp_005", "bhelp_010"}},
      {.name = "a plane", .select = false, .plane = true, .keys = {"bhelp_008", "bhelp_009"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screenFor(twoLands(GPH_COMBAT));
    XUnit* enemy = Tools::PlaceUnit(game(), U_TANK, c.enemyAt);
    XUnit* tank = Tools::PlaceUnit(game(), U_TANK_A, {2, 4});
    ASSERT_NE(tank, nullptr);
    XUnit* selected = tank;
    // The passenger becomes the selected unit in place of the tank. The enemy is still next to the
    // tank, yet the fire key bhelp_001 must not appear, since the keys follow the selection.
    if (c.aboard) {
      XUnit* transport = Tools::PlaceUnit(game(), U_LTRANSP_A, {2, 6});
      XUnit* passenger = Tools::PlaceUnit(game(), U_LBOT_A, {1, 5});
      ASSERT_TRUE(Tools::Board(game(), transport, passenger));
      selected = passenger;
    }
    // The board is the same as in the "enemy in range" row; the order in the history alone
    // replaces all three of its keys.
    if (c.fired) game().turn_history->Add(new XFireCmd(enemy->id, tank->id), false, true);
    if (c.select) screen->mSelectedUnit = selected->id;
    // The plane row selects a base and no unit, so the keys have to come from mSelectedBase.
    if (c.plane) screen->mSelectedBase = kArcadiaCity;
    EXPECT_EQ(keys(), c.keys);
    screen->Invalidate();
    screen = nullptr;
  }
}

TEST_F(GameScreenHelp, DiscloseKeysByDisclosuresLeftAndTheChosenCountry) {
  struct Case {
    const char* name;
    // Also the highest country id that is set up: 2 hides Arcadia (1) and Borduria (2), 0 leaves
    // both as twoLands() made them.
    int hidden = 0;     // hidden allies of the player (Arcadia, then Borduria)
    int quota = 2;      // disclosures allowed in turn 0
    int disclosed = 0;  // disclosures made this turn
    unsigned country = 0;
    bool disclosure = false;  // the last order is a disclosure
    Keys keys;
  };
  const Case cases[] = {
      {.name = "nothing left to disclose", .keys = {"bhelp_019"}},
      {.name = "one left in turn 0", .hidden = 1, .keys = {"bhelp_016"}},
      {.name = "two left in turn 0", .hidden = 2, .keys = {"bhelp_017"}},
      // No disclosure left and the phase may end: that text wins.
      {.name = "quota used", .hidden = 2, .disclosed = 2, .keys = {"bhelp_019"}},
      {.name = "a country chosen", .country = 1, .keys = {"bhelp_012", "bhelp_015"}},
      {.name = "a country chosen after a disclosure",
       .hidden = 1,
       .country = 1,
       .disclosure = true,
       .keys = {"bhelp_012", "bhelp_014", "bhelp_015"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screenFor(twoLands(GPH_DISCLOSE));
    const COLOR mine = game().player->color;
    // Country ids start at 1. The cast keeps the comparison between unsigned values.
    for (unsigned id = 1; id <= static_cast<unsigned>(c.hidden); ++id) {
      // An ally counts as hidden when it has the player's colour and isn't disclosed, so both
      // fields are set.
      game().GetCountry(id)->colSecretAlly = mine;
      game().GetCountry(id)->bDisclosed = 0;
    }
    game().scenario->nDiscloseFirst = c.quota;
    game().disclosed_this_turn = c.disclosed;
    // Puts an order into the history that can be taken into account next to the chosen country: it
    // adds bhelp_014 between the two keys of the plain "a country chosen" row.
    if (c.disclosure) game().turn_history->Add(new XDiscloseCountryCmd(1, mine), false, true);
    // fe is shared by the rows, so the value is written even when it is 0; otherwise the choice of
    // an earlier row would stay.
    fe.country = c.country;
    EXPECT_EQ(keys(), c.keys);
    screen->Invalidate();
    screen = nullptr;
  }
}

// With a country chosen, the guerrilla phase gives bhelp_026, and an order in the history adds
// bhelp_027. At the end of the turn the list is empty although a country is chosen.
TEST_F(GameScreenHelp, GuerrillaAndDeploymentKeys) {
  struct Case {
    const char* name;
    GAME_PHASE phase;
    unsigned country = 0;
    bool back = false;
    Keys keys;
  };
  const Case cases[] = {
      {.name = "no guerrillas to set up", .phase = GPH_GUERILLA, .keys = {"bhelp_029"}},
      {.name = "guerrilla country", .phase = GPH_GUERILLA, .country = 1, .keys = {"bhelp_026"}},
      {.name = "guerrilla country with an order",
       .phase = GPH_GUERILLA,
       .country = 1,
       .back = true,
       .keys = {"bhelp_026", "bhelp_027"}},
      {.name = "no money to spend", .phase = GPH_DEPLOYMENT, .keys = {"bhelp_025"}},
      {.name = "deployment country with an order",
       .phase = GPH_DEPLOYMENT,
       .country = 1,
       .back = true,
       .keys = {"bhelp_020", "bhelp_021", "bhelp_022"}},
      {.name = "end of turn", .phase = GPH_END_TURN, .country = 1, .keys = {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screenFor(twoLands(c.phase));
    // A fire order serves for both phases here: the rows need an order in the history, not one of
    // the phase's own kind.
    if (c.back) {
      XUnit* tank = Tools::PlaceUnit(game(), U_TANK_A, {2, 4});
      XUnit* enemy = Tools::PlaceUnit(game(), U_TANK, {3, 5});
      game().turn_history->Add(new XFireCmd(enemy->id, tank->id), false, true);
    }
    fe.country = c.country;
    EXPECT_EQ(keys(), c.keys);
    screen->Invalidate();
    screen = nullptr;
  }
}

TEST_F(GameScreenHelp, TheLineStandsAboveTheBottomEdgeBesideThePurchaseControl) {
  screenFor(twoLands(GPH_COMBAT));
  XHelpMessageCtrl* line = screen->mHelpLine;
  ASSERT_NE(line, nullptr);
  screen->UpdateHelpMessage();
  ASSERT_EQ(line->mMessages.size(), 1u);
  // The text is broken into lines with a label each, so this is the beginning of the message and
  // not the whole of it.
  const std::string first = line->mMessages.front()->mLines.front().label->GetText();
  EXPECT_FALSE(first.empty());
  // rfind() from position 0 tests whether the string starts with the label's text. An empty label
  // would pass too, hence the check before it.
  EXPECT_EQ(std::string(XWin::GetString("bhelp_011")).rfind(first, 0), 0u) << first;
  // The window is 800 by 600, so the line is 500 wide and its bottom edge lies at 592. With the
  // purchase control it shrinks to 350 and starts at 152, at the same height.
  EXPECT_EQ(line->mWidth, 800 - 300);
  EXPECT_EQ(line->mLeft, 8);
  EXPECT_EQ(line->mBottom, 600 - 8);
  // While the purchase control is on the screen the line moves right.
  screen->Add(screen->mPurchase, true);
  screen->UpdateHelpMessage();
  EXPECT_EQ(line->mWidth, 800 - 450);
  EXPECT_EQ(line->mLeft, 152);
  EXPECT_EQ(line->mBottom, 600 - 8);
  screen->mPurchase->Remove();
  // Under the debug mode nothing is shown.
  game().GOD_MODE = 1;
  screen->UpdateHelpMessage();
  EXPECT_TRUE(line->mMessages.empty());
  game().GOD_MODE = 0;
  // Text tips switched off: nothing either, from the next screen on.
  enVelkorProfile::WriteInt("dialogs", "ShowTextTips", 0);
  // Drops the old screen first, because screenFor() would just overwrite the pointer.
  screen->Invalidate();
  screenFor(twoLands(GPH_COMBAT));
  screen->UpdateHelpMessage();
  EXPECT_TRUE(screen->mHelpLine->mMessages.empty());
}

TEST_F(GameScreenHelp, KeysPressedInsideTheBookAreNotSeenAgain) {
  screenFor(twoLands(GPH_COMBAT));
  enKeyboard& k = mEngine->mInput->mKeyboard;
  // Leaves the keyboard as the book might: SPACE was down before and is up now, RETURN is down now
  // but wasn't before. Unless onHelp() evens out the two arrays, the screen would take RETURN for
  // a new key press.
  fe.inside = [&k] {
    k.mPrevKeys[KEY_SPACE] = 0x80;
    k.mKeys[KEY_SPACE] = 0;
    k.mKeys[KEY_RETURN] = 0x80;  // pressed in the book, still held
  };
  EXPECT_EQ(screen->onHelp(), 1);
  EXPECT_EQ(fe.helps, 1);
  // Compares the whole arrays, so a difference in some other key fails as well.
  EXPECT_EQ(std::memcmp(k.mKeys, k.mPrevKeys, sizeof k.mKeys), 0);
  EXPECT_FALSE(k.wentDown(KEY_RETURN));
  k.mPrevKeys[KEY_SPACE] = k.mKeys[KEY_SPACE] = 0;
}

// ---- Chat.

TEST_F(GameScreenHelp, TheChatBoxSendsItsTextWithTheTurnOnlyOnline) {
  struct Case {
    const char* name;
    GAME_TYPE type = GT_ONLINE;
    GAME_PHASE phase = GPH_COMBAT;
    bool offered = true;
    bool cancel = false;
  };
  const Case cases[] = {
      {.name = "online"},
      {.name = "online, cancelled", .cancel = true},
      {.name = "online, showing the other turn", .phase = GPH_SHOW_MOVEMENT, .offered = false},
      {.name = "single player", .type = GT_SCENARIO, .offered = false},
      {.name = "hot seat", .type = GT_HOTSEAT, .offered = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screenFor(twoLands(c.phase, ALIENS, c.type));
    int shown = 0;
    // The step runs if a box opens. In the rows where none is offered, shown stays 0.
    steps({[&] {
      ++shown;
      auto* box = dynamic_cast<XInputBox*>(front());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(XWin::focused.get(), box->mInput);
      // The limit leaves room in the message's field of 256 bytes for 250 characters and the
      // closing zero.
      EXPECT_EQ(box->mInput->mLimit, 250);
      // The percent signs have to reach the command unchanged; text used as a printf format on the
      // way would come out different.
      type("50% of %s hold");
      if (c.cancel) {
        press(KEY_ESCAPE);
      } else {
        press(KEY_RETURN, KEY_RCONTROL);
      }
    }});
    EXPECT_EQ(screen->onSendMessage(), 0);
    EXPECT_EQ(shown, c.offered ? 1 : 0);
    // The sound goes with the opening of the box, so the cancelled row expects it too.
    EXPECT_EQ(screen->sounds, c.offered ? std::vector<int>{694} : std::vector<int>{});
    if (c.offered && !c.cancel) {
      ASSERT_EQ(screen->added.size(), 1u);
      auto* chat = dynamic_cast<XMessageCmd2*>(screen->added.front().get());
      ASSERT_NE(chat, nullptr);
      EXPECT_EQ(chat->GetType(), 162u);
      EXPECT_EQ(chat->header, 2u);
      EXPECT_STREQ(chat->text, "50% of %s hold");
    } else {
      EXPECT_TRUE(screen->added.empty());
    }
    EXPECT_EQ(front(), nullptr);
    // Where no box opened the step is still waiting, and it refers to c and shown of this pass. It
    // is removed before they go out of scope.
    steps({});
    screen->Invalidate();
    screen = nullptr;
  }
}

TEST_F(GameScreenHelp, APeersChatTextEndsInsideItsFieldAndIsShownAsWritten) {
  screenFor(twoLands(GPH_SHOW_MOVEMENT));
  // 256 bytes without an end, with printf conversions in them.
  std::string text = "%s%n%x ";
  while (text.size() < 256) text += "abcdefgh ";
  // The loop ends at 7 + 28 * 9 = 259 characters, which are cut to 256 so that the field is filled
  // without a closing zero.
  text.resize(256);
  XMemoryStream turn;
  // The third word is the length of what follows: 64 bytes for 16 floats, 4 for the text's length
  // and 256 for the text, 324 in total.
  for (uint32_t w : {uint32_t{CMD_MESSAGE2}, XBasicCmd::HEADER_WORD, uint32_t{64 + 4 + 256}})
    WriteLE<uint32_t>(&turn, w);
  // Indexes 0, 5, 10 and 15 get 1, the diagonal of a 4 by 4 identity matrix.
  for (int i = 0; i < 16; ++i) WriteLE<float>(&turn, i % 5 == 0 ? 1.0f : 0.0f);
  WriteLE<uint32_t>(&turn, 256);
  turn.Write(text.data(), 256);
  // Writing left the position at the end, so reading has to start over.
  turn.Seek(0, XSEEK_BEGIN);
  XHistory& h = *game().turn_history;
  ASSERT_TRUE(h.RestoreReceived(&turn));
  h.SetNextToBegin();
  auto* chat = static_cast<XMessageCmd2*>(h.GetNextCommand());
  ASSERT_NE(chat, nullptr);
  // The last of the 256 bytes has to become the closing zero, which leaves 255 characters.
  EXPECT_EQ(std::strlen(chat->text), 255u);
  std::string said;
  steps({[&] {
    // Joins the labels of the dialog's text blocks, because the long text is spread over several
    // lines.
    for (auto& child : front()->mChildren)
      if (auto* block = dynamic_cast<XTextCtrlEx*>(child.get()))
        for (const TEXT_CTRL_REC& line : block->mLines) said += line.label->GetText();
    press(KEY_RETURN);
  }});
  EXPECT_TRUE(h.RedoNextReceived(true, GREEN));
  // As a printf format, %s and %n would take arguments that aren't there; shown as written, they
  // stand at the start of the text.
  EXPECT_EQ(said.rfind("%s%n%x", 0), 0u) << said;
  // Looks for one word instead of the whole text, so the check doesn't depend on where the lines
  // break.
  EXPECT_NE(said.find("abcdefgh"), std::string::npos);
}

}  // namespace
}  // namespace gamescreentest
