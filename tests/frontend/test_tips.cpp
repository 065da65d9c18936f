// The advisor's tips: the short and the longer text of each tip number from
// the demo text tables, texts whose placeholders do not match shown as
// written, the tips table, and the tip dialog's buttons, more button, views
// and the box that switches its group off only through a button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_env.h"
#include "frontend/advisor/tips.h"
#include "gamescreen_fixture.h"
#include "rules/board/country.h"
#include "rules/game/gamedata.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/helpctrl.h"

namespace {

using namespace Windows;
using dialogtest::dialogSetting;

// Fixture for the tip tests: a two-land game in the combat phase with the human side to play. The
// tests change this one game as they go, so the order of the assignments inside a test matters.
class Tips : public gamescreentest::GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    game = twoLands(GPH_COMBAT, HUMANS);
    arcadia = game->GetCountry(1u);
    // This 7 is the amount the expected texts name, as in "Its capital brings you 7."
    arcadia->am.amContribution = 7;
  }
  void TearDown() override {
    // The game goes before the base fixture is torn down; left to the member's destructor, it
    // would outlive that teardown. arcadia points into the game and dangles from here on.
    game.reset();
    GameScreenTest::TearDown();
  }
  std::unique_ptr<XGameData> game;
  XCountry* arcadia = nullptr;
  XMessageGenerator gen;
};

TEST_F(Tips, ShortTextPerTipNumber) {
  struct Case {
    int n;
    std::string text;
  };
  // The numbers 0, 15 and 19 yield an empty text, not an error.
  for (const Case& c :
       {Case{0, ""}, Case{1, "Disclose phase: reveal your secret allies now."},
        Case{3, "Guerrilla phase: the enemy has attacked Arcadia."},
        Case{4, "Arcadia is taken. Its capital brings you 7."},
        Case{10, "Recruitment phase: buy units and place them."}, Case{11, "Buy a plane?"},
        Case{12, "The enemy is attacking Arcadia, a neutral country."},  // nobody's ally
        Case{13, "The enemy has taken Arcadia, your ally. Its capital brings the enemy 7."},
        Case{14, "Arcadia is revealed as the enemy's secret ally. It brings the enemy 7."},
        Case{15, ""}, Case{16, "The enemy has taken the capital of Arcadia."},
        Case{17, "Your unit has left Arcadia, and the country's border has changed."},
        Case{18, "You are buying units for Arcadia: click a lit hex inside Arcadia to place them."},
        Case{19, ""}}) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(gen.GetShortText(c.n, arcadia, game.get()), c.text);
  }
  // A secret ally of the player: disclosed or not.
  arcadia->colSecretAlly = game->player->color;
  // With the player's colour as secret ally and the opponent as attacker, tip 12 changes from "a
  // neutral country" to "your secret ally"; bDisclosed then drops the word "secret".
  arcadia->colAttackedBy = game->opponent->color;
  EXPECT_STREQ(gen.GetShortText(12, arcadia, game.get()),
               "The enemy is attacking Arcadia, your secret ally.");
  arcadia->bDisclosed = 1;
  EXPECT_STREQ(gen.GetShortText(12, arcadia, game.get()),
               "The enemy is attacking Arcadia, your ally.");
  // A contribution of 0 removes the whole money sentence rather than printing a 0.
  arcadia->am.amContribution = 0;
  EXPECT_STREQ(gen.GetShortText(13, arcadia, game.get()),
               "The enemy has taken Arcadia, your ally.");
}

TEST_F(Tips, TipTexts) {
  EXPECT_STREQ(gen.GetTips(0, arcadia, game.get()), "");
  EXPECT_STREQ(gen.GetTips(12, arcadia, game.get()), "");
  // No hidden ally: only the closing text.
  EXPECT_STREQ(gen.GetTips(2, arcadia, game.get()),
               " Revealing an ally brings its money to your side.");
  arcadia->colSecretAlly = game->player->color;
  EXPECT_STREQ(gen.GetTips(2, arcadia, game.get()),
               "You have one secret ally. Revealing an ally brings its money to your side.");
  // With a total of 30 and a doze of 10 the tip names 10. Once the total is 0 the text is empty,
  // although the doze still stands at 10.
  arcadia->am.amTotalRevenue = 30;
  arcadia->am.amRevenueDoze = 10;
  EXPECT_STREQ(gen.GetTips(5, arcadia, game.get()), "Money left to spend: 10.");
  arcadia->am.amTotalRevenue = 0;
  EXPECT_STREQ(gen.GetTips(5, arcadia, game.get()), "");
  const char* guerrillas =
      "Set up guerrilla units there: click the country, then a lit hex inside it. The country "
      "earns 10 a turn.";
  // The sentence about the contribution stands between the table text and the closing [/chapter]
  // tag, and depends on the ally still being hidden.
  EXPECT_EQ(gen.GetTips(3, arcadia, game.get()),
            std::string(guerrillas) + " Arcadia gives you 7 when revealed.[/chapter]");
  // A revealed ally brings nothing more when revealed.
  arcadia->bDisclosed = 1;
  EXPECT_EQ(gen.GetTips(3, arcadia, game.get()), std::string(guerrillas) + "[/chapter]");
  arcadia->bDisclosed = 0;
  EXPECT_STREQ(gen.GetTips(4, arcadia, game.get()), "Income each turn: 10.");
  // Compared with the table entry itself, so a new wording of tip_035 does not break the test.
  EXPECT_STREQ(gen.GetTips(11, arcadia, game.get()), XWin::GetString("tip_035"));
  // A table text whose placeholders do not match is shown as written.
  XWin::text_hash_table.Parse("tip_025 \"Revenue %s of %n\"");
  // Tip 4 gave "Income each turn: 10." before its entry was replaced. The new text must come back
  // with its placeholders untouched: in a printf call %n would write through a pointer argument.
  EXPECT_STREQ(gen.GetTips(4, arcadia, game.get()), "Revenue %s of %n");
}

TEST_F(Tips, TableRows) {
  int twoButtons = 0;
  for (int n = 0; n < TIP_DIALOGS_COUNT; ++n) {
    const TIP_DIALOG_INFO& row = tips_table[n];
    EXPECT_EQ(row.used, 1);
    EXPECT_TRUE(row.buttons == 1 || row.buttons == 2);
    twoButtons += row.buttons == 2;
    // Row 15 is left out because it names a second button key while its count is 1.
    if (row.buttons == 1 && n != 15) {
      EXPECT_STREQ(row.first, "mt_OK");
      EXPECT_STREQ(row.second, "");
      EXPECT_EQ(row.sound, 755);
    }
  }
  EXPECT_EQ(twoButtons, 5);
  EXPECT_STREQ(tips_table[7].first, "mt_disclose");
  EXPECT_EQ(tips_table[7].sound, 694);
  EXPECT_STREQ(tips_table[15].second, "mt_skip");
  EXPECT_EQ(tips_table[15].buttons, 1);
}

TEST_F(Tips, DialogButtonsAndViews) {
  struct Case {
    unsigned n;
    std::vector<std::string> keys;
    bool more;
  };
  // Row 15 has "mt_skip" as its second key in the table, yet the dialog shows mt_OK alone: the
  // button count decides, not the key.
  for (const Case& c : {Case{15, {"mt_OK"}, false}, Case{1, {"mt_showallies", "mt_skip"}, true},
                        Case{11, {"mt_purchase", "mt_cancel"}, true}, Case{12, {"mt_OK"}, false}}) {
    SCOPED_TRACE(c.n);
    auto* d = new XMessageTipsDialogBox(c.n, const_cast<char*>("Title"), "Some [b]text[/b]");
    // Nothing has been drawn yet, so the constructor itself starts the row's sound.
    EXPECT_EQ(takeSounds(), std::vector<int>{tips_table[c.n].sound});
    EXPECT_EQ(d->width(), 500);
    EXPECT_EQ(d->height(), 255);
    EXPECT_EQ(d->mLeft, 150);  // centred on 800 x 600
    // (600 - 255) / 2 is 172.5, rounded down.
    EXPECT_EQ(d->mTop, 172);
    std::vector<XLocalButton*> buttons{d->mFirst};
    // mSecond is null in a dialog with one button.
    if (d->mSecond) buttons.push_back(d->mSecond);
    EXPECT_EQ(keysOf(buttons), c.keys);
    EXPECT_EQ(d->mFirst->mLeft - d->mLeft, c.keys.size() == 1 ? 210 : 70);
    EXPECT_EQ(d->mDontShow->mTop - d->mTop, 255 - 49);
    EXPECT_EQ(d->mMore != nullptr, c.more);
    if (c.more) {
      EXPECT_EQ(d->mMore->mLeft - d->mLeft, 70);
      // The callback switches to the large view and clears mMore, so the button must not be used
      // through the dialog afterwards.
      d->mMore->mCallback();
      EXPECT_EQ(d->mSmallView, 0);
      EXPECT_EQ(d->mMore, nullptr);
      EXPECT_EQ(d->height(), 487);
      EXPECT_EQ(d->mTop, (600 - 487) / 2);
      // In the large view the text is a direct child of the dialog.
      EXPECT_EQ(d->mText->mParent.get(), static_cast<XWin*>(d));
      EXPECT_EQ(d->mText->mLeft - d->mLeft, 64);
      // The box keeps its 49 pixels from the bottom edge as the dialog grows: 206 from the top
      // before, 438 now.
      EXPECT_EQ(d->mDontShow->mTop - d->mTop, 487 - 49);
    }
    d->Invalidate();
  }
}

TEST_F(Tips, CheckBoxSwitchesTheGroupOffOnlyThroughAButton) {
  struct Case {
    const char* name;
    bool check;
    // -1 stands for the second button, a positive value for a key press.
    int key;  // 0: the first button
    int result;
    int setting;
  };
  for (const Case& c :
       {Case{"button, checked", true, 0, 0, 0}, Case{"second button, checked", true, -1, 1, 0},
        Case{"button, unchecked", false, 0, 0, 1}, Case{"Return, checked", true, KEY_RETURN, 0, 1},
        Case{"Escape, checked", true, KEY_ESCAPE, 1, 1}}) {
    SCOPED_TRACE(c.name);
    // Both settings start at 1 in each case, since a case that ends with a checked box and a
    // button leaves them at 0.
    enVelkorProfile::WriteInt("dialogs", "SureDisclose", 1);
    enVelkorProfile::WriteInt("dialogs", "SureInvade", 1);
    auto* d = new XMessageTipsDialogBox(7, const_cast<char*>("Disclose?"), "Text", "SureDisclose");
    // Holds the dialog so that its result and flags can still be read after DoModal returns.
    XPtr<XWin> keep(d);
    // The steps are set up before DoModal, which returns only when the dialog has ended: the first
    // ticks the box, the second closes the dialog.
    steps({[&] {
             if (c.check) click(d->mDontShow);
           },
           [&] {
             if (c.key > 0)
               press(c.key);
             else
               click(c.key == 0 ? d->mFirst : d->mSecond);
           }});
    d->DoModal(false);
    EXPECT_EQ(d->mResult, c.result);
    // The flag follows the box even when Return or Escape closes the dialog, where the stored
    // setting stays 1; so mShowAgain alone does not tell what was saved.
    EXPECT_EQ(d->mShowAgain, c.check ? 0 : 1);
    EXPECT_EQ(dialogSetting("SureDisclose"), c.setting);
    // The dialog was given only "SureDisclose", so a 0 here comes from the group being switched as
    // a whole.
    EXPECT_EQ(dialogSetting("SureInvade"), c.setting);  // the same group
    d->Invalidate();
  }
}

}  // namespace
