// The universal menu (layout by type, keys with their repeat, entries by key
// and by text), the help book (placement, chapters matched exactly, the unit
// card browser, its modal run on "help.txt"), the simple help dialog and the
// bottom strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frontend/controls/copyright.h"
#include "frontend/controls/universalmenu.h"
#include "frontend/frontend.h"
#include "frontend/panels/helpbook.h"
#include "frontend/panels/unitcard.h"
#include "gamescreen_fixture.h"
#include "helptext_env.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/scrollbar.h"
#include "ui/controls/textctrl.h"
#include "ui/core/scrdata.h"

namespace {

using namespace Windows;
using gamescreentest::GameScreenTest;
using uitest::drawLog;

constexpr int kDown = XUniversalMenu::KEY_DOWN, kUp = XUniversalMenu::KEY_UP;
constexpr int kKeyA = 30;

// A window that counts the keys passed on to it and the menu actions.
class Owner : public XWin {
 public:
  int onAnyKeyDown() override {
    ++passed;
    return 0;
  }
  int first() {
    chosen.push_back("first");
    return 11;
  }
  int second() {
    chosen.push_back("second");
    return 22;
  }
  int third() {
    chosen.push_back("third");
    return 33;
  }
  int common(XCtrlItem* item) {
    chosen.push_back(std::string("common ") + static_cast<XLocalTextCtrlItem*>(item)->GetText());
    return 44;
  }
  int passed = 0;
  std::vector<std::string> chosen;
};

class Menus : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    XLocalButton::button_hash_table.Restore((std::string(UI_DEMO_LOCAL) + "buttons.txt").c_str());
    mGraphics.sizes["8302.tga"] = {256, 37};
    owner = new Owner;
    mMain->Add(owner, false);
  }
  // A menu of the type in the owner at (100, 50), with n entries by key.
  XUniversalMenu* menu(MENU_TYPE type, int n) {
    auto* m = new XUniversalMenu(type);
    owner->Add(m, false);
    m->MoveTo(100, 50);
    const char* keys[] = {"hm_controls", "hm_rules", "hm_tips", "hm_units"};
    for (int i = 0; i < n; ++i) m->AddButton(makeFunctor(*owner, &Owner::first), keys[i % 4]);
    return m;
  }
  void hold(int code, bool down = true) { key(code, down); }
  void keyPass(XUniversalMenu* m, std::initializer_list<int> held) {
    for (int k : held) hold(k);
    m->onAnyKeyDown();
    for (int k : held) hold(k, false);
  }
  static int highlighted(XUniversalMenu* m) {
    int i = 0, found = -1;
    for (auto& item : m->mItems) {
      if (item->isSelected()) {
        EXPECT_EQ(found, -1) << "two entries highlighted";
        found = i;
      }
      ++i;
    }
    return found;
  }

  Owner* owner = nullptr;
};

TEST_F(Menus, LayoutByType) {
  struct Case {
    const char* name;
    MENU_TYPE type;
    int entries;
    int width, height;
    int middles;
    int entryX, firstY;
  };
  const Case cases[] = {
      {.name = "type 1, one entry",
       .type = MENU_TYPE_1,
       .entries = 1,
       .width = 256,
       .height = 168,
       .middles = 0,
       .entryX = 21,
       .firstY = 117},
      {.name = "type 1, four entries",
       .type = MENU_TYPE_1,
       .entries = 4,
       .width = 256,
       .height = 168 + 3 * 37,
       .middles = 3,
       .entryX = 21,
       .firstY = 117},
      {.name = "type 2, two entries",
       .type = MENU_TYPE_2,
       .entries = 2,
       .width = 256,
       .height = 104 + 37,
       .middles = 1,
       .entryX = 21,
       .firstY = 40},
      {.name = "type 0, four entries",
       .type = MENU_TYPE_0,
       .entries = 4,
       .width = 192,
       .height = 0,
       .middles = 0,
       .entryX = 0,
       .firstY = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XUniversalMenu* m = menu(c.type, c.entries);
    EXPECT_EQ(m->width(), c.width);
    EXPECT_EQ(m->height(), c.height);
    EXPECT_EQ(static_cast<int>(m->mMiddle.size()), c.middles);
    int n = 0;
    for (auto& item : m->mItems) {
      // Stacked at multiples of the entry height (30), with no gap.
      EXPECT_EQ(item->mLeft, 100 + c.entryX);
      EXPECT_EQ(item->mTop, 50 + c.firstY + 30 * n);
      EXPECT_EQ(item->mParent.get(), m);
      ++n;
    }
    drawLog().clear();
    m->onDraw();
    std::vector<std::string> sprites;
    for (const std::string& line : drawLog())
      if (line.rfind("sprite 830", 0) == 0) sprites.push_back(line);
    std::vector<std::string> expected;
    if (c.type == MENU_TYPE_1) expected.push_back("sprite 8300.tga 100,50");
    if (c.type == MENU_TYPE_2) expected.push_back("sprite 8304.tga 100,50");
    const int top = c.type == MENU_TYPE_1 ? 128 : 64;
    for (int i = 0; i < c.middles; ++i)
      expected.push_back("sprite 8302.tga 100," + std::to_string(50 + top + 37 * i));
    if (c.type != MENU_TYPE_0)
      expected.push_back("sprite 8301.tga 100," + std::to_string(50 + top + 37 * c.middles));
    EXPECT_EQ(sprites, expected);
    m->Remove();
  }
}

TEST_F(Menus, ArrowsWrapAndTheFocusKeepsTheHighlight) {
  XUniversalMenu* m = menu(MENU_TYPE_1, 3);
  XWin::SetFocus(m);
  EXPECT_EQ(highlighted(m), 0);
  keyPass(m, {kUp});
  EXPECT_EQ(highlighted(m), 2);  // before the first comes the last
  keyPass(m, {kDown});
  EXPECT_EQ(highlighted(m), 0);  // past the last comes the first
  keyPass(m, {kDown});
  EXPECT_EQ(highlighted(m), 1);
  EXPECT_EQ(owner->passed, 3);  // arrows also go on to the owner
  // Losing the focus clears the highlight; regaining it brings it back.
  XWin::SetFocus(owner);
  EXPECT_EQ(highlighted(m), -1);
  XWin::SetFocus(m);
  EXPECT_EQ(highlighted(m), 1);
  XWin::SetFocus(nullptr);
}

TEST_F(Menus, EnterAndSpaceChooseUnlessAnAltKeyIsHeld) {
  struct Case {
    const char* name;
    std::vector<int> held;
    bool highlight = true;
    bool chosen;
  };
  const Case cases[] = {
      {.name = "Enter", .held = {KEY_RETURN}, .chosen = true},
      {.name = "Space", .held = {KEY_SPACE}, .chosen = true},
      {.name = "Enter with left Alt",
       .held = {KEY_RETURN, XUniversalMenu::KEY_LALT},
       .chosen = false},
      {.name = "Space with right Alt",
       .held = {KEY_SPACE, XUniversalMenu::KEY_RALT},
       .chosen = false},
      {.name = "Space with nothing highlighted",
       .held = {KEY_SPACE},
       .highlight = false,
       .chosen = false},
      {.name = "Enter with nothing highlighted",
       .held = {KEY_RETURN},
       .highlight = false,
       .chosen = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* m = new XUniversalMenu(MENU_TYPE_0);
    owner->Add(m, false);
    m->AddButton(makeFunctor(*owner, &Owner::first), "hm_controls");
    m->AddButton(makeFunctor(*owner, &Owner::second), "hm_rules");
    if (c.highlight) m->MoveSelection(1);
    owner->chosen.clear();
    owner->passed = 0;
    for (int k : c.held) hold(k);
    const int result = m->onAnyKeyDown();
    for (int k : c.held) hold(k, false);
    EXPECT_EQ(owner->chosen,
              c.chosen ? std::vector<std::string>{"second"} : std::vector<std::string>{});
    EXPECT_EQ(result, c.chosen ? 22 : 0);
    EXPECT_EQ(owner->passed, c.chosen ? 0 : 1);
    m->Remove();
  }
}

TEST_F(Menus, HeldArrowsRepeatAfterAPauseWithTheFrameStepCapped) {
  XUniversalMenu* m = menu(MENU_TYPE_0, 4);
  XWin::SetFocus(m);
  EXPECT_EQ(highlighted(m), 0);
  hold(kDown);
  m->onAnyKeyDown();
  EXPECT_EQ(highlighted(m), 1);
  EXPECT_FLOAT_EQ(XUniversalMenu::unit_menu_time, -0.3f);
  // 0.15 s frames: -0.15, 0, 0.15 moves (0.45 s after the press), then every
  // frame over 0.1 s.
  enTimer::m_lastFrameDelta = 0.15f;
  std::vector<int> seen;
  for (int frame = 0; frame < 5; ++frame) {
    m->Run();
    seen.push_back(highlighted(m));
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 2, 3, 0}));
  // A frame of 10 s counts as the timer's largest step (0.2 s): two of them
  // after a press do not reach the repeat, a third does.
  m->onAnyKeyDown();
  EXPECT_EQ(highlighted(m), 1);
  enTimer::m_lastFrameDelta = 10.0f;
  m->Run();
  m->Run();
  EXPECT_EQ(highlighted(m), 1);
  m->Run();
  EXPECT_EQ(highlighted(m), 2);
  // Without the focus nothing repeats.
  XWin::SetFocus(owner);
  m->MoveSelection(0);
  for (int frame = 0; frame < 3; ++frame) m->Run();
  EXPECT_EQ(highlighted(m), 0);
  hold(kDown, false);
  XWin::SetFocus(nullptr);
}

TEST_F(Menus, EntriesByTextCallTheCommonCallbackAndEntriesByKeyTheirAction) {
  auto* m = new XUniversalMenu(MENU_TYPE_1);
  owner->Add(m, false);
  m->AddButton("Ann", makeFunctor(*owner, &Owner::common));
  m->AddButton(makeFunctor(*owner, &Owner::first), "hm_rules");
  m->AddButton("Bob", makeFunctor(*owner, &Owner::third));
  auto item = [m](int n) {
    auto i = m->mItems.begin();
    std::advance(i, n);
    return i->get();
  };
  // The text entries show their text on "igm_empty"; a key entry its key's.
  EXPECT_STREQ(static_cast<XLocalTextCtrlItem*>(item(0))->GetText(), "Ann");
  EXPECT_STREQ(static_cast<XLocalTextCtrlItem*>(item(1))->GetText(), XWin::GetString("hm_rules"));
  EXPECT_EQ(m->onItemSelected(item(0)), 0);
  EXPECT_EQ(m->onItemSelected(item(1)), 11);
  EXPECT_EQ(m->onItemSelected(item(2)), 33);
  // A left press on an entry chooses it at once.
  XPoint p{item(2)->mLeft + 5, item(2)->mTop + 5};
  item(2)->onLeftButtonDown(&p);
  EXPECT_EQ(owner->chosen, (std::vector<std::string>{"common Ann", "first", "third", "third"}));
  // An entry by text without any callback does nothing.
  auto* bare = new XUniversalMenu(MENU_TYPE_0);
  owner->Add(bare, false);
  bare->AddButton("Cid", makeFunctor(*owner, &Owner::third));
  bare->mActions.clear();
  EXPECT_EQ(bare->onItemSelected(bare->GetFirst()), 0);
  EXPECT_EQ(owner->chosen.size(), 4u);
}

// Every entry by key writes its word the one way. A key whose own pictures
// carry its word (a picture-only button elsewhere, of its own size) gets it
// written on the blank entry's pictures, and keeps its key in the log.
TEST_F(Menus, EveryEntryWritesItsWordAlike) {
  XLocalButton::button_hash_table.Parse(
      "own_key 0 0 120 32 own_key_normal.tga own_key_hover.tga own_key_pressed.tga");
  XLocalButton::button_hash_table.Parse(
      "shared_key 0 0 200 30 button_200x30_normal.tga button_200x30_hover.tga b.tga");
  XWin::text_hash_table.Parse("own_key \"Own\"");
  XWin::text_hash_table.Parse("shared_key \"Shared\"");
  mGraphics.sizes["button_200x30_normal.tga"] = {200, 30};
  auto* m = new XUniversalMenu(MENU_TYPE_1);
  owner->Add(m, false);
  m->AddButton(makeFunctor(*owner, &Owner::first), "own_key");
  m->AddButton(makeFunctor(*owner, &Owner::second), "shared_key");
  auto* own = dynamic_cast<XLocalTextCtrlItem*>(m->GetFirst());
  auto* shared = dynamic_cast<XLocalTextCtrlItem*>(m->GetNext(m->GetFirst()));
  ASSERT_NE(own, nullptr);
  ASSERT_NE(shared, nullptr);
  EXPECT_STREQ(own->GetText(), "Own");
  EXPECT_STREQ(shared->GetText(), "Shared");
  EXPECT_EQ(own->mRectLog.Key(), "own_key");
  EXPECT_EQ(own->width(), 200);
  EXPECT_EQ(own->height(), 30);
  EXPECT_EQ(shared->mTop - own->mTop, 30);
  // Both draw the blank face, then the word at the same height in the same
  // colour.
  drawLog().clear();
  m->onDraw();
  const auto drawn = [](const std::string& prefix) {
    for (const std::string& line : drawLog())
      if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return std::string("<none>");
  };
  for (XLocalTextCtrlItem* item : {own, shared}) {
    const std::string face = "sprite button_200x30_normal.tga " + std::to_string(item->mLeft) +
                             "," + std::to_string(item->mTop);
    EXPECT_NE(std::find(drawLog().begin(), drawLog().end(), face), drawLog().end()) << face;
  }
  // The word's row in its entry and its colour.
  const auto word = [&](XLocalTextCtrlItem* item) {
    int x = 0, y = 0;
    char colour[16] = {};
    const std::string line = drawn(std::string("text '") + item->GetText() + "' ");
    EXPECT_EQ(std::sscanf(line.c_str(), "%d,%d %15s", &x, &y, colour), 3) << line;
    return std::pair{y - item->mTop, std::string(colour)};
  };
  EXPECT_EQ(word(own), word(shared));
  // Both keep their actions.
  EXPECT_EQ(m->onItemSelected(own), 11);
  EXPECT_EQ(m->onItemSelected(shared), 22);
}

// ---- The help book.

class HelpBook : public Menus {
 protected:
  void SetUp() override {
    Menus::SetUp();
    XWin::text_hash_table.Parse("ud_00 \"The first unit.\"");
  }
  void TearDown() override {
    if (book) book->Invalidate();
    book = nullptr;
    Menus::TearDown();
  }
  static void write(const std::string& text) { std::ofstream("help.txt") << text; }
  XHelpCtrl* open(const std::string& text) {
    write(text);
    book = new XHelpCtrl("help.txt", TEXT_PROC_FILE);
    return book;
  }
  // The words shown by the text list, blank-separated.
  static std::string shown(XMultiLineCtrl* list) { return uitest::shownWords(list); }
  XHelpCtrl* book = nullptr;
  std::optional<ScopedGameScreenHooks> mHooks;
};

constexpr const char* kBook =
    "[chapter Controls]Click to select.[/chapter]"
    "[chapter Rules]Two sides fight.[/chapter]"
    "[chapter Tips]Lower case tips.[/chapter]";

TEST_F(HelpBook, StandsBesideTheMiddleAndOpensOnControls) {
  open(kBook);
  EXPECT_EQ(book->mLeft, -4);
  EXPECT_EQ(book->mTop, 44);
  EXPECT_EQ(book->width(), 768);
  EXPECT_EQ(book->height(), 512);
  EXPECT_EQ(book->mTextList->mLeft, -4 + 234);
  EXPECT_EQ(book->mTextList->mTop, 44 + 80);
  EXPECT_EQ(book->mTextList->width(), 387);
  EXPECT_EQ(book->mTextList->height(), 330);
  EXPECT_EQ(book->mMenu->mLeft, -4 + 22);
  EXPECT_EQ(book->mMenu->Count(), 4);
  EXPECT_EQ(shown(book->mTextList), "Click to select.");
  // Backgrounds side by side, then the children.
  drawLog().clear();
  book->onDraw();
  ASSERT_GE(drawLog().size(), 2u);
  EXPECT_EQ(drawLog()[0], "sprite Help_background_left.tga -4,44");
  EXPECT_EQ(drawLog()[1], "sprite Help_background_right.tga 508,44");
  // Placed again for another screen.
  XScrData::SetResolution(1024, 768);
  book->onResize();
  EXPECT_EQ(book->mLeft, 108);
  EXPECT_EQ(book->mTop, 128);
  EXPECT_EQ(book->mTextList->mLeft, 108 + 234);
  XScrData::SetResolution(800, 600);
}

TEST_F(HelpBook, ChaptersAreNamedExactlyAndTheCardsComeAndGo) {
  open(kBook);
  auto entry = [this](int n) {
    auto i = book->mMenu->mItems.begin();
    std::advance(i, n);
    return i->get();
  };
  book->mMenu->onItemSelected(entry(1));
  EXPECT_EQ(shown(book->mTextList), "Two sides fight.");
  EXPECT_EQ(book->mTextList->mFirstVisible, 0);
  // "hm_tips" asks for "TIPS": a chapter written "Tips" is not found.
  book->mMenu->onItemSelected(entry(2));
  EXPECT_EQ(shown(book->mTextList), "");
  // The units twice: one card, the text list emptied.
  book->mMenu->onItemSelected(entry(0));
  book->mMenu->onItemSelected(entry(3));
  XUnitCardCtrl* card = book->mCard;
  ASSERT_NE(card, nullptr);
  book->mMenu->onItemSelected(entry(3));
  EXPECT_EQ(book->mCard, card);
  EXPECT_EQ(card->mParent.get(), book);
  EXPECT_EQ(card->mLeft, book->mLeft + 225);
  EXPECT_EQ(card->mTop, book->mTop + 50);
  EXPECT_EQ(card->mType, 0);
  EXPECT_EQ(shown(book->mTextList), "");
  // The next chapter takes the card away.
  book->mMenu->onItemSelected(entry(1));
  EXPECT_EQ(book->mCard, nullptr);
  EXPECT_EQ(shown(book->mTextList), "Two sides fight.");
  // A card still shown when the book ends goes with it (the fixture checks
  // that no window is left).
  book->on4();
}

TEST_F(HelpBook, TheMenusHighlightFollowsThePageShown) {
  open(kBook);
  XUniversalMenu* m = book->mMenu;
  m->onGetFocus();
  ASSERT_EQ(highlighted(m), 0);
  auto entry = [m](int n) {
    auto i = m->mItems.begin();
    std::advance(i, n);
    return i->get();
  };
  // Chosen with the mouse, in any order; the units twice.
  for (int n : {3, 1, 3, 2, 0}) {
    XPoint p{entry(n)->mLeft + 2, entry(n)->mTop + 2};
    entry(n)->onLeftButtonDown(&p);
    entry(n)->onLeftButtonUp(&p);
    EXPECT_EQ(highlighted(m), n) << n;
    EXPECT_EQ(m->mSelectedIndex, n);
    EXPECT_EQ(book->mCard != nullptr, n == 3) << n;
  }
  // Chosen by the keys, and by the book's own calls.
  keyPass(m, {kDown});
  keyPass(m, {KEY_RETURN});
  EXPECT_EQ(highlighted(m), 1);
  EXPECT_EQ(shown(book->mTextList), "Two sides fight.");
  book->on4();
  EXPECT_EQ(highlighted(m), 3);
  book->on1();
  EXPECT_EQ(highlighted(m), 0);
  // The focus leaves and comes back to the page's entry.
  book->on3();
  m->onLostFocus();
  EXPECT_EQ(highlighted(m), -1);
  m->onGetFocus();
  EXPECT_EQ(highlighted(m), 2);
}

// The demo book's keys: every key a help line of the game screen names is
// named in the chapter "Controls".
TEST_F(HelpBook, TheDemoBookNamesEveryKeyTheHelpLinesName) {
  book = new XHelpCtrl((std::string(TESSARCH_RESOURCES_DIR) + "/help.txt").c_str(), TEXT_PROC_FILE);
  const std::string controls = " " + shown(book->mTextList) + " ";
  ASSERT_GT(controls.size(), 100u);
  std::vector<std::string> keys = {"Space",   "Backspace", "Backslash", "Return",  "Enter",
                                   "Escape",  "Tab",       "Shift",     "Alt",     "Control",
                                   "Command", "Delete",    "Insert",    "Page Up", "Page Down"};
  for (int f = 1; f <= 12; ++f) keys.push_back("F" + std::to_string(f));
  // A key named as a word: not inside a longer word.
  const auto names = [](const std::string& text, const std::string& key) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      const auto letter = [&](size_t i) {
        return i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]));
      };
      if ((at == 0 || !letter(at - 1)) && !letter(at + key.size())) return true;
    }
    return false;
  };
  std::set<std::string> named;
  int lines = 0;
  for (int n = 1; n < 100; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "bhelp_%03d", n);
    if (!XWin::TestString(key)) continue;
    ++lines;
    const std::string line = XWin::GetString(key);
    for (const std::string& k : keys)
      if (names(line, k)) named.insert(k);
  }
  ASSERT_GT(lines, 20);
  EXPECT_TRUE(named.count("Space") && named.count("Backspace"));
  for (const std::string& k : named) EXPECT_TRUE(names(controls, k)) << k;
}

TEST_F(HelpBook, ALongChapterStartsAtItsFirstLine) {
  std::string rules = "[chapter Controls]short[/chapter][chapter Rules]";
  for (int i = 0; i < 60; ++i) rules += "line" + std::to_string(i) + " [br]";
  rules += "[/chapter]";
  open(rules);
  book->on2();
  XMultiLineCtrl* list = book->mTextList;
  EXPECT_GT(list->Count(), 30);
  ASSERT_FALSE(list->mVisible.empty());
  EXPECT_EQ(list->mVisible.front().get(), list->mItems.front().get());
  EXPECT_EQ(list->mScrollBar->GetPosition(), 0);
  EXPECT_EQ(list->mScrollBar->mParent.get(), list);  // the bar shows
  // Scrolled down, a new chapter starts from the top again.
  list->mFirstVisible = 10;
  list->UpdateMLView();
  book->on1();
  EXPECT_EQ(list->mFirstVisible, 0);
  EXPECT_EQ(shown(list), "short");
}

TEST_F(HelpBook, AFileWithoutControlsOrNoFileOpensEmpty) {
  open("[chapter Rules]only rules[/chapter]");
  EXPECT_EQ(shown(book->mTextList), "");
  book->Invalidate();
  book = new XHelpCtrl("no_such_help.txt", TEXT_PROC_FILE);
  EXPECT_EQ(shown(book->mTextList), "");
  book->on2();
  EXPECT_EQ(shown(book->mTextList), "");
}

TEST_F(HelpBook, TheGameScreensBookRunsOnHelpTxtUntilOkOrEscape) {
  mHooks.emplace(GameScreenHooks{});
  installFrontEnd();
  write(kBook);
  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "OK");
    XHelpCtrl* running = nullptr;
    steps({[&] {
             running = dynamic_cast<XHelpCtrl*>(front());
             ASSERT_NE(running, nullptr);
             // The focus went on to the chapter menu; Down and Enter choose.
             EXPECT_EQ(XWin::focused.get(), running->mMenu);
             press(kDown);
             press(KEY_RETURN);
             EXPECT_EQ(shown(running->mTextList), "Two sides fight.");
             press(kKeyA);  // other keys do nothing
             EXPECT_EQ(front(), running);
           },
           [&] {
             if (escape) {
               press(KEY_ESCAPE);
               return;
             }
             for (auto& c : running->mChildren)
               if (auto* b = dynamic_cast<XLocalButton*>(c.get())) {
                 EXPECT_EQ(b->mLeft, running->mLeft + 370);
                 EXPECT_EQ(b->mTop, running->mTop + 410);
                 click(b);
               }
           }});
    FrontEnd().RunHelp();
    EXPECT_NE(running, nullptr);
    EXPECT_EQ(front(), nullptr);
  }
  mHooks.reset();
}

// ---- The simple help dialog.

TEST_F(HelpBook, SimpleHelpShowsChapterXxxInTheLowerRightCorner) {
  XSimpleHelpCtrl::bShow = 1;
  auto* d = new XSimpleHelpCtrl("[chapter xxx]First hint[/chapter]", 0x1000 | 6);
  mMain->Add(d, false);
  EXPECT_EQ(d->mRight, 800);
  EXPECT_EQ(d->mBottom, 600);
  EXPECT_EQ(d->mTextList->mLeft, d->mLeft + 26);
  EXPECT_EQ(d->mTextList->mTop, d->mTop + 37);
  EXPECT_EQ(d->mTextList->width(), 425);
  EXPECT_EQ(d->mTextList->height(), 144);
  EXPECT_EQ(shown(d->mTextList), "First hint");
  d->ChangeText("[chapter xxx]Second hint[/chapter]");
  EXPECT_EQ(shown(d->mTextList), "Second hint");
  EXPECT_EQ(d->mTextList->mLeft, d->mLeft + 26);
  // The check box switches every help dialog off, and on again.
  EXPECT_EQ(d->mCheck->mLeft, d->mLeft + 72);
  EXPECT_EQ(d->mCheck->mTop, d->mTop + 183);
  XPoint p{d->mCheck->mLeft + 2, d->mCheck->mTop + 2};
  d->mCheck->onLeftButtonUp(&p);
  EXPECT_EQ(XSimpleHelpCtrl::bShow, 0);
  d->mCheck->onLeftButtonUp(&p);
  EXPECT_EQ(XSimpleHelpCtrl::bShow, 1);
  d->Remove();
}

// ---- The bottom strip.

TEST_F(Menus, TheStripKeepsItsTextsAtTheBottomEdge) {
  struct Case {
    const char* name;
    const char* site;  // null: no "game_site" text; "": an empty one
    int rightMargin;
  };
  const Case cases[] = {
      {.name = "site from the tables", .site = "https://tessarch.test/", .rightMargin = 4},
      {.name = "no site", .site = nullptr, .rightMargin = 40},
      {.name = "empty site", .site = "", .rightMargin = 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XWin::text_hash_table.Clear();
    if (c.site) XWin::text_hash_table.Parse((std::string("game_site \"") + c.site + "\"").c_str());
    for (auto [w, h] : {std::pair{800, 600}, std::pair{1280, 1024}}) {
      XScrData::SetResolution(w, h);
      auto* strip = new XCopyright;
      mMain->Add(strip, false);
      const std::string link = c.site && c.site[0] ? c.site : XCopyright::DEFAULT_SITE;
      EXPECT_STREQ(strip->mLink->GetText(), link.c_str());
      EXPECT_EQ(strip->mText->mLeft, 4);
      EXPECT_EQ(strip->mText->mTop, h - 13);
      EXPECT_EQ(strip->mLink->mTop, h - 13);
      EXPECT_EQ(strip->mLink->mLeft + strip->mLink->GetTextWidth(), w - c.rightMargin);
      // A later change of the screen size moves both texts along.
      XScrData::SetResolution(1024, 768);
      strip->onResize();
      EXPECT_EQ(strip->mText->mTop, 768 - 13);
      EXPECT_EQ(strip->mLink->mLeft + strip->mLink->GetTextWidth(), 1024 - c.rightMargin);
      strip->Remove();
    }
  }
  XScrData::SetResolution(800, 600);
  XWin::LoadTextTables(UI_DEMO_LOCAL);
}

}  // namespace
