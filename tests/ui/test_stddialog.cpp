// The standard dialogs of the 40 types, and the console.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "dialog_env.h"
#include "engine/resource/datarchive.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/editctrl.h"
#include "ui/controls/helpctrl.h"
#include "ui/controls/textctrl.h"
#include "ui/dialogs/console.h"

namespace dialogtest {

using Windows::STD_DIALOG_BUTTON;
using Windows::STD_DIALOG_INFO;
using Windows::STD_DIALOG_TYPE;
using Windows::XStdDialog;

namespace {

// Tests modal dialogs from inside their own loops: a test queues lambdas with steps(), then calls
// Show or DoModal, and the lambdas inspect the front window and send the input that closes it.
// Expected buttons, answers and sounds come either from the standard_dialogs rows or from literal
// values. Sounds, log lines and drawing calls collect in shared logs, so they have to be emptied
// before the action being measured. The last test checks that the demo data holds the texts,
// buttons, frames and settings that the tables name.
STD_DIALOG_TYPE T(int type) {
  return static_cast<STD_DIALOG_TYPE>(type);
}

// Copies the row's buttons in order, up to STDDB_EOF or the end of the array, so a completely
// filled list needs no end mark.
std::vector<int> rowButtons(const STD_DIALOG_INFO& r) {
  std::vector<int> b;
  for (auto v : r.buttons) {
    if (v == Windows::STDDB_EOF) break;
    b.push_back(v);
  }
  return b;
}

// Same rule as rowButtons, with STD_SOUND_EOF as the end mark. An empty result means the row plays
// nothing at that moment.
std::vector<int> rowSounds(
    const std::array<Windows::EN_EFFECT_TYPE, STD_DIALOG_INFO::LIST_SIZE>& list) {
  std::vector<int> s;
  for (auto v : list) {
    if (v == Windows::STD_SOUND_EOF) break;
    s.push_back(v);
  }
  return s;
}

bool contains(const std::vector<int>& list, int v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// An unknown value gives "?", which shows up as a mismatch in the compared key lists.
std::string buttonKey(int value) {
  for (const auto& b : Windows::standard_dialog_buttons)
    if (b.value == value) return b.key;
  return "?";
}

}  // namespace

class StdDialogTest : public DialogTest {
 protected:
  // The cast is unchecked, so call this only while a standard dialog is the front window, as
  // inside a step.
  static XStdDialog* frontDialog() { return static_cast<XStdDialog*>(front()); }
  // The pointers still belong to the dialog and are of use only while it is open.
  static std::vector<XLocalButton*> buttons(XStdDialog* d) {
    std::vector<XLocalButton*> b;
    for (auto& i : d->mButtons) b.push_back(i.button);
    return b;
  }
};

TEST_F(StdDialogTest, TableFacts) {
  // Fatal on a mismatch, because the loop below indexes 40 rows.
  ASSERT_EQ(std::size(Windows::standard_dialogs), 40u);
  // Row number and type must agree, since these tests use a type directly as an index into the
  // table.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(Windows::standard_dialogs[i].type, i);
  ASSERT_EQ(std::size(Windows::standard_dialog_buttons), 18u);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(Windows::standard_dialog_buttons[i].value, i);
  // Five types share "ShowPhase"; 13 to 15 can be switched off together.
  int phase = 0;
  for (const auto& r : Windows::standard_dialogs)
    phase += r.key && std::string(r.key) == "ShowPhase";
  EXPECT_EQ(phase, 5);
  for (int t : {13, 14, 15}) EXPECT_STREQ(Windows::standard_dialogs[t].key, "FireRedirection");
  EXPECT_EQ(rowSounds(Windows::standard_dialogs[4].open).size(), 9u);
  EXPECT_EQ(rowSounds(Windows::standard_dialogs[13].closeDefault),
            (std::vector<int>{643, 644, 645, 646, 647, 648, 649, 650}));
  // Empties the log first, so the count below covers the out-of-range call alone.
  testenv::takeLines();
  // Type 40 is one past the last row: the lookup logs its failed check and falls back to row 0.
  EXPECT_EQ(XStdDialog::GetDialogInfo(T(40)), &Windows::standard_dialogs[0]);
  EXPECT_EQ(logged(testenv::takeLines(), "i < STDDT_EOF"), 1);
}

// Every row, closed every way it can be: Return, Space, the numeric-pad
// Enter, Escape and a click on each button.
TEST_F(StdDialogTest, EveryRowShowsItsButtonsAnswersAndSounds) {
  for (int type = 0; type < 40; ++type) {
    const STD_DIALOG_INFO& row = Windows::standard_dialogs[type];
    const std::vector<int> rowB = rowButtons(row);
    // One way to close the dialog. -1 marks the unused member, so each entry has either a key or a
    // button index.
    struct Way {
      int key = -1;
      int button = -1;
      int answer = 0;
    };
    // The three confirming keys must give the row's default answer and Escape its esc answer. A
    // click, added below, must give the value of the button clicked.
    std::vector<Way> ways{{.key = Windows::KEY_RETURN, .answer = row.def},
                          {.key = Windows::KEY_SPACE, .answer = row.def},
                          {.key = Windows::KEY_NUMPADENTER, .answer = row.def},
                          {.key = Windows::KEY_ESCAPE, .answer = row.esc}};
    for (size_t i = 0; i < rowB.size(); ++i)
      ways.push_back({.button = static_cast<int>(i), .answer = rowB[i]});
    for (const Way& w : ways) {
      SCOPED_TRACE("type " + std::to_string(type) + " key " + std::to_string(w.key) + " button " +
                   std::to_string(w.button));
      // Drops sounds left over from the previous way of closing.
      takeSounds();
      std::vector<int> opening;
      steps({[&] {
        XStdDialog* d = frontDialog();
        ASSERT_NE(d, nullptr);
        std::vector<std::string> expected;
        for (int b : rowB) expected.push_back(buttonKey(b));
        EXPECT_EQ(keysOf(buttons(d)), expected);
        EXPECT_EQ(d->mDontShow != nullptr, row.key != nullptr);
        // An empty string in the row, not a null pointer, means there is no more button.
        EXPECT_EQ(d->mMoreButton != nullptr, row.more[0] != 0);
        // Bit 0 of the flags places the dialog in the lower left corner of the screen. Without it
        // the dialog is centred.
        if (row.flags & 1) {
          EXPECT_EQ(d->mLeft, 0);
          EXPECT_EQ(d->mBottom, 600);
        } else {
          EXPECT_EQ(d->mLeft, 150);
          EXPECT_EQ(d->mTop, 167);
        }
        // Taken before any input, so the opening sound is kept apart from the closing one that
        // Show leaves behind.
        opening = takeSounds();
        if (w.key >= 0) press(w.key);
        // The index comes from rowB, and it fits here because the key comparison above checks that
        // the dialog keeps the row's button order.
        if (w.button >= 0) click(buttons(d)[static_cast<size_t>(w.button)]);
      }});
      EXPECT_EQ(XStdDialog::Show(T(type), nullptr, nullptr), w.answer);
      // One pass means that the single input was enough to close the dialog.
      EXPECT_EQ(mPass, 1u);
      const std::vector<int> open = rowSounds(row.open);
      // One sound is chosen from the list, so the test checks the count and membership and not a
      // particular number.
      ASSERT_EQ(opening.size(), open.empty() ? 0u : 1u);
      if (!open.empty()) {
        EXPECT_TRUE(contains(open, opening[0]));
      }
      const std::vector<int> closing = takeSounds();
      // The list depends on the answer, not on the way it was given: clicking the default button
      // uses closeDefault just as Return does, and so does Escape where esc equals def.
      const std::vector<int> expectedList =
          rowSounds(w.answer == row.def ? row.closeDefault : row.closeOther);
      ASSERT_EQ(closing.size(), expectedList.empty() ? 0u : 1u);
      if (!expectedList.empty()) {
        EXPECT_TRUE(contains(expectedList, closing[0]));
      }
    }
  }
}

TEST_F(StdDialogTest, NamedRows) {
  // Literal expectations, so a changed table row shows up here even though the test above would
  // follow it. Empty keys or shown are not checked. A range whose end is below its start, as in
  // the defaults 0 and -1, means no sound.
  struct Case {
    const char* name = "";
    int type = 0;
    int key = Windows::KEY_RETURN;
    const char* text = nullptr;
    int answer = 0;
    std::vector<std::string> keys = {};
    XPoint at = {150, 167};
    std::string shown = {};
    int openFrom = 0, openTo = -1;
    int closeFrom = 0, closeTo = -1;
  };
  // clang-format off
  const Case cases[] = {
      {.name = "fire question in the corner", .type = 4, .key = Windows::KEY_RETURN, .answer = 3,
       .keys = {"mt_fire", "mt_dontfire"}, .at = {0, 335}, .shown = XWin::GetString("warning_005"), .openFrom = 634, .openTo = 642},
      {.name = "move after fire, Return", .type = 13, .answer = 5, .keys = {"mb_move", "mb_notmove"}, .at = {0, 335},
       .openFrom = 694, .openTo = 701, .closeFrom = 643, .closeTo = 650},
      {.name = "move after fire, Escape", .type = 13, .key = Windows::KEY_ESCAPE, .answer = 6, .at = {0, 335},
       .openFrom = 694, .openTo = 701},
      {.name = "caller's text", .type = 0, .text = "Hello there", .answer = 0, .keys = {"mt_OK"}, .shown = "Hello there"},
      {.name = "caller's empty row", .type = 16, .answer = 0},
      {.name = "finish them", .type = 23, .key = Windows::KEY_SPACE, .answer = 12, .keys = {"vs_finish_them", "mt_cancel"},
       .openFrom = 694, .openTo = 701},
      {.name = "single sound", .type = 10, .answer = 0, .openFrom = 726, .openTo = 726},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    takeSounds();
    steps({[&] {
      XStdDialog* d = frontDialog();
      if (!c.keys.empty()) {
        EXPECT_EQ(keysOf(buttons(d)), c.keys);
      }
      EXPECT_EQ(d->mLeft, c.at.x);
      EXPECT_EQ(d->mTop, c.at.y);
      if (!c.shown.empty()) {
        // Clears the log and draws by hand, so that exactly one text entry can be expected.
        drawLog().clear();
        d->onDraw();
        EXPECT_EQ(logged(drawLog(), "text '" + c.shown), 1) << testing::PrintToString(drawLog());
      }
      press(c.key);
    }});
    EXPECT_EQ(XStdDialog::Show(T(c.type), c.text, nullptr), c.answer);
    const std::vector<int> sounds = takeSounds();
    // Each valid range adds one sound. Return on type 13 has 694 to 701 for opening and 643 to 650
    // for closing, so 2 are expected. Type 10 has only 726 to 726, so 1.
    const size_t expected = (c.openTo >= c.openFrom) + (c.closeTo >= c.closeFrom);
    // Fatal, because the range checks below read sounds[0] and back().
    ASSERT_EQ(sounds.size(), expected);
    if (c.openTo >= c.openFrom) {
      EXPECT_GE(sounds[0], c.openFrom);
      EXPECT_LE(sounds[0], c.openTo);
    }
    if (c.closeTo >= c.closeFrom) {
      // The closing sound is the last one played, so back() finds it with or without an opening
      // sound.
      EXPECT_GE(sounds.back(), c.closeFrom);
      EXPECT_LE(sounds.back(), c.closeTo);
    }
  }
}

TEST_F(StdDialogTest, SwitchedOffTypesAnswerTheirDefaultWithoutShowing) {
  EXPECT_TRUE(XStdDialog::isEnabled(T(25)));
  // Type 25 stores its state under "ShowPhase", which it shares with the other types in the cases
  // below, so this one write switches off all five.
  XStdDialog::SetDialogState(T(25), false);
  EXPECT_EQ(dialogSetting("ShowPhase"), 0);
  struct Case {
    int type = 0;
    int answer = 0;
  };
  const Case cases[] = {{25, 13}, {26, 0}, {28, 0}, {29, 10}, {39, 0}};
  const size_t windows = XWin::reg_windows.size();
  steps({});
  for (const Case& c : cases) {
    EXPECT_FALSE(XStdDialog::isEnabled(T(c.type)));
    EXPECT_EQ(XStdDialog::Show(T(c.type), nullptr, nullptr), c.answer);
  }
  // No pass ran, so Show returned the answer without entering a modal loop.
  EXPECT_EQ(mPass, 0u);
  EXPECT_TRUE(takeSounds().empty());
  EXPECT_EQ(XWin::reg_windows.size(), windows);
  // "isEnabled" tests "not 0": 2 is shown; a type without a key always is.
  Windows::enVelkorProfile::WriteInt("dialogs", "ShowPhase", 2);
  EXPECT_TRUE(XStdDialog::isEnabled(T(25)));
  EXPECT_TRUE(XStdDialog::isEnabled(T(4)));
  XStdDialog::SetDialogState(T(4), false);  // no key: nothing written
  EXPECT_TRUE(XStdDialog::isEnabled(T(4)));
}

TEST_F(StdDialogTest, TickingTheBoxSwitchesOffAtOnceEvenWhenEscaped) {
  steps({[&] {
    XStdDialog* d = frontDialog();
    EXPECT_EQ(d->mDontShow->mLeft - d->mLeft, 180);
    EXPECT_EQ(d->mDontShow->mTop - d->mTop, 206);
    // The setting is written on each click and not when the dialog closes: 0, then 1, then 0
    // again. Escape afterwards does not take the last tick back.
    click(d->mDontShow);
    EXPECT_EQ(dialogSetting("SureDisclose"), 0);
    click(d->mDontShow);
    EXPECT_EQ(dialogSetting("SureDisclose"), 1);
    click(d->mDontShow);
    press(Windows::KEY_ESCAPE);
  }});
  EXPECT_EQ(XStdDialog::Show(T(27), nullptr, nullptr), 1);
  EXPECT_EQ(dialogSetting("SureDisclose"), 0);
  EXPECT_FALSE(XStdDialog::isEnabled(T(38)));  // shares the key
}

TEST_F(StdDialogTest, MoreButtonOpensTheLongForm) {
  // Null makes the dialog use the row's own explanation, and a string replaces it. The cast is
  // needed because a bare nullptr and a string literal give the list no common element type.
  for (const char* more : {static_cast<const char*>(nullptr), "Given words"}) {
    SCOPED_TRACE(more ? more : "row text");
    steps({[&] {
      XStdDialog* d = frontDialog();
      ASSERT_NE(d->mMoreButton, nullptr);
      EXPECT_EQ(d->mMoreButton->mLeft - d->mLeft, 70);
      EXPECT_EQ(d->mMoreButton->mTop - d->mTop, 201);
      // The id is saved before the click because the click destroys the button. Looking it up
      // afterwards proves that the window itself is gone and not just the pointer.
      const unsigned moreId = d->mMoreButton->mId;
      click(d->mMoreButton);
      EXPECT_EQ(d->mMoreButton, nullptr);
      EXPECT_EQ(XWin::Find(moreId), nullptr);
      EXPECT_EQ(d->height(), 487);
      // The taller form is centred again: (600 - 487) / 2 = 56 after rounding down, where the
      // short form stood at 167.
      EXPECT_EQ(d->mTop, (600 - 487) / 2);
      EXPECT_EQ(d->mDontShow->mLeft - d->mLeft, 185);
      EXPECT_EQ(d->mDontShow->mTop - d->mTop, 438);
      ASSERT_NE(d->mExplanation, nullptr);
      EXPECT_EQ(d->mExplanation->mLeft - d->mLeft, 64);
      EXPECT_EQ(d->mExplanation->mTop - d->mTop, 200);
      drawLog().clear();
      d->onDraw();
      // The frame must be the first thing drawn, or it would cover the texts.
      EXPECT_EQ(drawLog().front(),
                "sprite Message_with_don'tshow_big.tga 150," + std::to_string((600 - 487) / 2));
      if (more) {
        // The explanation is drawn word by word, each with its trailing space, so the words are
        // looked up separately. The dialog's own text is logged as one piece.
        EXPECT_EQ(logged(drawLog(), "text 'Given '"), 1);
        EXPECT_EQ(logged(drawLog(), "text 'words '"), 1);
      } else {
        EXPECT_EQ(logged(drawLog(), "text 'Buy a plane?'"), 1);  // the dialog's text
        EXPECT_EQ(logged(drawLog(), "text 'free '"), 1);         // the explanation
        EXPECT_EQ(logged(drawLog(), "text 'strip '"), 1);
      }
      press(Windows::KEY_ESCAPE);
    }});
    EXPECT_EQ(XStdDialog::Show(T(37), nullptr, more), 1);
  }
  // A caller's explanation adds the more button to a row without one.
  steps({[&] {
    EXPECT_NE(frontDialog()->mMoreButton, nullptr);
    press(Windows::KEY_RETURN);
  }});
  EXPECT_EQ(XStdDialog::Show(T(0), "x", "more"), 0);
}

TEST_F(StdDialogTest, AQuitAnswersTheEscapeButton) {
  steps({[&] { mEngine->requestQuit(); }});
  // 6 is the Escape answer of type 13. Its default is 5, so this row tells the two apart.
  EXPECT_EQ(XStdDialog::Show(T(13), nullptr, nullptr), 6);
  EXPECT_EQ(mEngine->mLoops, 0);
  mEngine->mQuit = 0;
}

// --- The console

class ConsoleTest : public DialogTest {
 protected:
  // Gives each line as its offset from the console's top and its text, such as "270 one", so one
  // comparison covers position, order and content.
  static std::vector<std::string> lines(Windows::XConsole* c) {
    std::vector<std::string> out;
    for (auto* l : c->mLines) out.push_back(std::to_string(l->mTop - c->mTop) + " " + l->GetText());
    return out;
  }
  void enter(const std::string& s) {
    type(s);
    press(Windows::KEY_RETURN);
  }
};

TEST_F(ConsoleTest, KeepsTwelveLinesAboveTheInput) {
  auto* c = new Windows::XConsole;
  EXPECT_EQ(c->mLeft, 200);
  EXPECT_EQ(c->mTop, 100);
  EXPECT_EQ(c->mInput->mLeft - c->mLeft, 40);
  EXPECT_EQ(c->mInput->mTop - c->mTop, 300);
  // Made after the console, so that this window holds the focus when DoModal starts and must get
  // it back at the end.
  XWin* opener = focusable();
  steps({[&] {
           EXPECT_TRUE(c->mInput->isFocused());
           enter("one");
           enter("");  // an empty line goes to the history only
           EXPECT_EQ(lines(c), (std::vector<std::string>{"270 one"}));
           // With "one" this makes 13 visible lines, one more than the console keeps, so "one"
           // drops off the top.
           for (int i = 2; i <= 13; ++i) enter("line " + std::to_string(i));
         },
         [&] { press(Windows::KEY_GRAVE); }});
  // Run with false because the lines and the history are read after the loop. The Invalidate below
  // then ends the console.
  EXPECT_EQ(c->DoModal(false), 0);
  EXPECT_EQ(XWin::focused.get(), opener);
  const auto shown = lines(c);
  ASSERT_EQ(shown.size(), 12u);
  EXPECT_EQ(shown.front(), "50 line 2");  // 290 - 20 x 12
  EXPECT_EQ(shown.back(), "270 line 13");
  EXPECT_EQ(c->mHistory.size(), 14u);
  EXPECT_EQ(c->mHistory[1], "");
  c->Invalidate();
  opener->Remove();
}

TEST_F(ConsoleTest, ArrowsWalkTheHistory) {
  auto* c = new Windows::XConsole;
  std::vector<std::string> seen;
  // Copies the field's text after each key, so the results can be compared once the console has
  // gone.
  auto arrow = [&](int key) {
    press(key);
    seen.push_back(c->mInput->GetText());
  };
  steps({[&] {
    arrow(Windows::KEY_UP_ARROW);  // an empty history shows an empty field
    enter("a");
    enter("b");
    // With "a" and "b" stored, three ups give b, a, a and three downs give b, empty, empty: the
    // walk stops at the first entry and just past the last one.
    arrow(Windows::KEY_UP_ARROW);
    arrow(Windows::KEY_UP_ARROW);
    arrow(Windows::KEY_UP_ARROW);  // stays at the first entry
    arrow(Windows::KEY_DOWN_ARROW);
    arrow(Windows::KEY_DOWN_ARROW);  // past the end: empty
    arrow(Windows::KEY_DOWN_ARROW);
    press(Windows::KEY_ESCAPE);
  }});
  c->DoModal(true);
  EXPECT_EQ(seen, (std::vector<std::string>{"", "b", "a", "a", "b", "", ""}));
}

// --- The demo data the dialogs use

TEST_F(UiTest, DemoDataOfTheDialogs) {
  // Every text key of the rows and every button key, in the demo tables.
  XWin::LoadTextTables(UI_DEMO_LOCAL);
  for (const auto& r : Windows::standard_dialogs)
    for (const char* key : {r.text, r.more})
      if (key[0]) {
        EXPECT_NE(XWin::TestString(key), nullptr) << key;
      }
  EXPECT_NE(XWin::TestString("send_message"), nullptr);
  auto& buttons = XLocalButton::button_hash_table;
  buttons.Restore(UI_DEMO_LOCAL "buttons.txt");
  // Gathers the key of the more button and those of both button tables, so that one loop can look
  // up every label in the demo button file.
  std::vector<const char*> keys{"mt_more"};
  for (const auto& b : Windows::standard_dialog_buttons) keys.push_back(b.key);
  for (const auto& b : Windows::dlg_flag_buttons) keys.push_back(b.key);
  for (const char* key : keys) EXPECT_EQ(XLocalButton::GetInfoForKey(key, nullptr), 1) << key;
  // Both tables are shared by all windows, so the demo entries are removed before other tests use
  // them.
  XWin::text_hash_table.Clear();
  buttons.Clear();

  // The frames in the demo archive.
  std::filesystem::current_path(UI_DEMO_LOCAL "..");
  {
    // The pattern is relative, so the current folder has to be set first. The block closes the
    // archive before the next checks.
    Windows::enFileSystemManager archive("data\\*.dat");
    for (const char* name :
         {"Message_small.tga", "Message_with_don'tshow_small.tga", "Message_with_don'tshow_big.tga",
          "8320.tga", "8321.tga", "8322.tga", "8024.tga", "Checker_empty.tga"}) {
      unsigned char* bytes = nullptr;
      unsigned long size = 0;
      // 0 means found. The buffer then belongs to the caller and is freed with delete[], which
      // does nothing if the pointer is still null.
      EXPECT_EQ(archive.FindResourceA(name, &bytes, &size), 0) << name;
      delete[] bytes;
    }
  }

  // The help book's chapters.
  Windows::XTextProc help("help.txt", Windows::TEXT_PROC_FILE);
  std::list<Windows::CHAPTER> chapters;
  help.GetChapterList(&chapters);
  std::vector<std::string> names;
  for (const auto& c : chapters) names.emplace_back(c.name);
  // Compared as a list, so the order of the chapters counts as well as their names.
  EXPECT_EQ(names, (std::vector<std::string>{"Controls", "Rules", "TIPS"}));

  // Every dialog shown until its box is ticked: the defaults layer holds a 1
  // for each name and key.
  dialogSetting("x");  // the first read loads the defaults of the current folder
  // Has to follow the first read above, which would otherwise load the current folder's defaults
  // over this file.
  Quarn::Prefs::instance()->setDefaultsFilename(UI_DEFAULTS_PLIST);
  // Drops earlier log lines, so the WARNING count at the end covers only the settings read below.
  testenv::takeLines();
  for (const auto& r : Windows::standard_dialogs)
    if (r.key) {
      EXPECT_EQ(dialogSetting(r.key), 1) << r.key;
    }
  for (const auto& r : Windows::dlg_table) EXPECT_EQ(dialogSetting(r.name), 1) << r.name;
  EXPECT_EQ(logged(testenv::takeLines(), "WARNING"), 0);
}

}  // namespace dialogtest
