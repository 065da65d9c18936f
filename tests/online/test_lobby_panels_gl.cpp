// The lobby's player status panel, list items and information panel on the
// display's OpenGL (llvmpipe under Xvfb), over a store made by the store
// writer.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gltoolkit_env.h"
#include "lib/storewriter.h"
#include "online/base/hooks.h"
#include "online/base/session.h"
#include "online/lobby/availgamectrl.h"
#include "online/lobby/playerstatus.h"
#include "rules/data/hooks.h"
#include "scene/map/mapfilehooks.h"
#include "store_fixture.h"
#include "ui/controls/helpctrl.h"
#include "ui/controls/textctrl.h"

namespace {

using namespace Windows;
namespace fs = std::filesystem;

// The list's owner as the lobby screen is: what the list asked of it.
class RecordingLobby : public XWin, public XLobbyListOwner {
 public:
  // The lobby stands in for the list's owner: list callbacks land here and are recorded, so a test
  // can tell a selection from an opening without a real lobby screen.
  explicit RecordingLobby(XRect* r) : XWin(r) {}
  // The 7 is a value picked out by the click test further down: a click that opens a game must
  // hand this return value back through the item's onLeftButtonDown.
  int onOpenGame() override {
    ++opened;
    return 7;
  }
  int onItemSelected(XCtrlItem* item) override {
    selected.push_back(item);
    return 0;
  }
  int opened = 0;
  // Borrowed pointers in call order. The list items are not owned here, so the entries are good
  // for comparing identity while the items live.
  std::vector<XCtrlItem*> selected;
};

class GlLobbyPanels : public gltoolkit::GlToolkitTest<512> {
 protected:
  // The base set-up comes first, and a skipped or failed one ends here, before lobby state is
  // touched. The clock is pinned to 1'700'000'000, which is 14 November 2023, 22:13:20 UTC; the
  // day counts expected in the information panel's text depend on that moment.
  void SetUp() override {
    GlToolkitTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    onlinetest::Texts().clear();
    Online::SetCurrentPlayer("alice", "alice");
    onlinetest::gNow = 1'700'000'000;
    Online::SetClock(&onlinetest::FakeClock);
  }
  // The player and the clock are process-wide settings, so they are put back to null here;
  // otherwise alice and the fixed time would carry over into later tests.
  void TearDown() override {
    Online::SetCurrentPlayer(nullptr, nullptr);
    Online::SetClock(nullptr);
    GlToolkitTest::TearDown();
  }
  // The streams are temporaries that close at the end of their statements, so both files are
  // complete on disk before the store writer reads them. The body's records follow the line naming
  // alice, and a game may name turn.bin as its outgoing turn. A failing ASSERT leaves this helper,
  // not the calling test.
  void MakeStore(const std::string& body) {
    { std::ofstream("turn.bin", std::ios::binary) << "TURN"; }
    { std::ofstream("store.txt", std::ios::binary) << "player alice\n" << body; }
    std::string error;
    ASSERT_TRUE(Tools::WriteStore("store.txt", ".", &error)) << error;
  }
  // Loose images have to be written before this call, as the tests do, because the data is opened
  // here, right after the fonts are put in place.
  void Start() {
    writeFonts();
    openData();
  }
  std::string Frame(const char* name) { return saveMainFrame(name); }
  using Rgb = std::array<int, 3>;
  // Window coordinates count rows from the top and OpenGL reads them from the bottom, hence the
  // flip: on a 512-pixel frame, row 102 is read at 409. Alpha is dropped, so the colours compare
  // as three numbers.
  static Rgb Pixel(int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, kSize - 1 - y);
    return Rgb{p[0], p[1], p[2]};
  }

  Online::ScopedOnlineHooks mTexts{{.textLookup = &onlinetest::FakeText}};
};

// The row of eight texts centred on 370 pixels from 8 pixels in.
TEST(LobbyStatusRow, RowStartAndGap) {
  // The rows fit a gap of a fifth of the free width, not below zero, with the rest halved to
  // either side. For 300: 70 free, gap 14, three gaps take 42, and half of the remaining 28 plus 8
  // gives 22. For 401 the free width is -31, whose half truncates to -15, giving -7 and no gap.
  const struct {
    int width, start, gap;
  } rows[] = {{300, 22, 14}, {400, -7, 0}, {370, 8, 0}, {365, 9, 1}, {401, -7, 0}};
  for (const auto& r : rows) {
    const XPlayerStatus::ROW_LAYOUT layout = XPlayerStatus::RowLayout(r.width);
    EXPECT_EQ(layout.start, r.start) << r.width;
    EXPECT_EQ(layout.gap, r.gap) << r.width;
  }
}

TEST_F(GlLobbyPanels, PlayerStatusShowsTheStoredAccount) {
  writeLooseImage("850c.tga", "size 386 32\nrect 0 0 386 32 FF283048\n");
  Start();
  MakeStore("info wins=4 losses=2 score=1200 rank=6 position=17\n");
  // The spaces around the labels are part of the texts, since the row puts no gap between a label
  // and its number. The expected strings below repeat them exactly.
  for (auto [key, text] : {std::pair{"wins", "Wins "}, std::pair{"losses", " Losses "},
                           std::pair{"score_short", " Score "}, std::pair{"position", " Pos "},
                           std::pair{"Captain", "Captain"}})
    onlinetest::Texts()[key] = text;
  XRect r{0, 0, kSize, kSize};
  mMain = new XWin(&r);
  auto* panel = new XPlayerStatus();
  mMain->Add(panel, false);
  panel->MoveTo(40, 100);

  EXPECT_EQ(panel->mTitleText, "Captain alice");
  // Collects the text controls in child order, which is the order of the row from left to right;
  // the index into the expected strings relies on it.
  std::vector<XTextCtrl*> texts;
  for (const auto& child : panel->mChildren)
    if (auto* t = dynamic_cast<XTextCtrl*>(child.get())) texts.push_back(t);
  ASSERT_EQ(texts.size(), 8u);
  const char* const shown[] = {"Wins ", "4", " Losses ", "2", " Score ", "1200", " Pos ", "17"};
  int width = 0;
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(texts[i]->GetText(), shown[i]);
    EXPECT_EQ(texts[i]->mTop, 140);
    // Real text widths depend on the font, so the sum is measured here and put through RowLayout,
    // instead of fixing pixel positions that would change with the font.
    width += texts[i]->width();
  }
  const XPlayerStatus::ROW_LAYOUT layout = XPlayerStatus::RowLayout(width);
  EXPECT_EQ(texts[0]->mLeft, 40 + layout.start);
  // The eight texts form four label and number pairs. Text 2 opens the second pair, so it stands
  // one gap after text 1, while text 1 touches text 0.
  EXPECT_EQ(texts[2]->mLeft, texts[1]->mRight + layout.gap);  // a gap between groups
  EXPECT_EQ(texts[1]->mLeft, texts[0]->mRight);               // none inside one
  EXPECT_EQ(texts[0]->mColour, XPlayerStatus::LABEL_COLOUR);
  EXPECT_EQ(texts[1]->mColour, XPlayerStatus::NUMBER_COLOUR);
  ASSERT_NE(XWin::font24, nullptr);
  EXPECT_EQ(XWin::font24->lineSpacing(), -1);  // the cached font everyone shares

  const std::string saved = Frame("lobby_player_status");
  SCOPED_TRACE(saved);
  // The image colour FF283048 is alpha first, then red, green and blue, so the opaque pixel reads
  // 28, 30, 48. The image is 32 pixels high: the next check at 34 falls in a second piece below
  // it, and the one at 70 is past both pieces, which end at 64.
  EXPECT_EQ(Pixel(40 + 2, 100 + 2), (Rgb{0x28, 0x30, 0x48}));
  EXPECT_EQ(Pixel(40 + 2, 100 + 32 + 2), (Rgb{0x28, 0x30, 0x48}));  // the second piece
  EXPECT_EQ(Pixel(40 + 2, 100 + 70), (Rgb{0, 0, 0}));

  panel->Remove();
  EXPECT_EQ(XWin::font24->lineSpacing(), -1);  // for good
}

// No store is written here, so there is no account to show: the title stays empty and is the one
// child left, without any of the eight texts.
TEST_F(GlLobbyPanels, PlayerStatusWithoutAccountShowsOnlyTheBackground) {
  writeLooseImage("850c.tga", "size 386 32\nrect 0 0 386 32 FF283048\n");
  Start();
  XRect r{0, 0, kSize, kSize};
  mMain = new XWin(&r);
  auto* panel = new XPlayerStatus();
  mMain->Add(panel, false);
  EXPECT_EQ(panel->mTitleText, "");
  ASSERT_EQ(panel->mChildren.size(), 1u);
  EXPECT_EQ(panel->mChildren.front().get(), panel->mTitle);
}

TEST_F(GlLobbyPanels, ListItemsAndTheInformationPanel) {
  writeLooseImage("i0.tga", "size 400 40\nrect 0 0 400 40 FF404850\n");
  writeLooseImage("i1.tga", "size 400 40\nrect 0 0 400 40 FF505860\n");
  writeLooseImage("i2.tga", "size 400 40\nrect 0 0 400 40 FF607080\n");
  writeLooseImage("8409.tga", "size 16 16\nrect 0 0 16 16 FFFF8000\n");
  writeLooseImage("805A.tga", "size 60 70\nrect 0 0 60 70 FF3060C0\n");
  writeLooseImage("805B.tga", "size 60 70\nrect 0 0 60 70 FFC03030\n");
  writeLooseImage("RANDOM_badge.tga", "size 60 70\nrect 0 0 60 70 FF808080\n");
  writeLooseImage("LAN_gemt_axis_shield.tga", "size 20 20\nrect 0 0 20 20 FF30C0C0\n");
  writeLooseImage("LAN_gemt_shadow_shield.tga", "size 20 20\nrect 0 0 20 20 FFC030C0\n");
  writeLooseImage("LAN_gemt_random_shield.tga", "size 20 20\nrect 0 0 20 20 FF30C030\n");
  fs::copy(fs::path(TESSARCH_RESOURCES_DIR) / "maps", mWork / "maps", fs::copy_options::recursive);
  Start();
  for (const char* line :
       {"scroll_up 0 0 16 16 i0.tga i0.tga i0.tga", "scroll_down 0 0 16 16 i0.tga i0.tga i0.tga",
        "slider 0 0 14 20 i0.tga i0.tga i0.tga", "lan_std_item 0 0 400 40 i0.tga i1.tga i2.tga"})
    XLocalButton::button_hash_table.Parse(line);
  RulesHooks rules;
  provideMapFileHooks(rules);
  // These hooks last until the end of the test body, which is before TearDown. The panel with the
  // map preview is therefore removed inside the body, while they are still installed.
  ScopedRulesHooks rulesHooks(std::move(rules));
  for (auto [key, text] :
       {std::pair{"ni_024", "Game %d with %s"}, std::pair{"ni_023", "not sent"},
        std::pair{"ni_022", "change not sent"}, std::pair{"ni_021", "Challenge to %s"},
        std::pair{"ni_013", "Your turn %d, %s, %s. %s"},
        std::pair{"ni_016", "Sent turn %d, %s, %s. %s"}, std::pair{"ni_001", "%d days"},
        std::pair{"ni_001a", "(%d days a turn)"}})
    onlinetest::Texts()[key] = text;
  MakeStore(
      "game 4 player1=alice player2=bob scenario=twinisles turns1=2 turns2=2 result1=1 "
      "result2=1 out=turn.bin limit=7 issue=20231101120000 last2=20231113120000\n");

  XRect r{0, 0, kSize, kSize};
  auto* lobby = new RecordingLobby(&r);
  mMain = lobby;
  auto* list = new XAvailGameCtrl(420, 200, true);
  lobby->Add(list, false);
  list->MoveTo(10, 10);

  GAME_RECORD stale;  // the item reads the folder's record
  stale.game_id = 4;
  auto* game = new XAvailGameCtrlItem(&stale, BMS_CURRENT);
  CHALLENGE3_RECORD c;
  std::strcpy(c.player1, "alice");
  std::strcpy(c.player2, "bob");
  c.flags = 2;
  c.pending = 1;
  auto* challenge = new XAvailGameCtrlItem(&c, BMS_CURRENT);
  MESSAGE2_RECORD m;
  std::strcpy(m.peer, "carol");
  // The text carries markup and printf conversions on purpose. Used as a format string it would
  // read arguments that do not exist; the last check of this test wants it back unchanged.
  std::strcpy(m.text, "[b]hello[/b] %s %n");
  auto* message = new XAvailGameCtrlItem(&m, BMS_CURRENT);
  for (XAvailGameCtrlItem* item : {game, challenge, message}) list->AddItem(item);

  EXPECT_STREQ(game->GetLabel(), "Game 4 with bob");
  // The record passed in held nothing but the game's number, so alice here and bob in the label
  // can have come from the store alone.
  EXPECT_STREQ(game->game.player1, "alice");
  EXPECT_TRUE(game->HasIcon());
  EXPECT_STREQ(challenge->GetLabel(), "Challenge to bob");
  EXPECT_TRUE(challenge->HasIcon());
  EXPECT_STREQ(message->GetLabel(), "MESSAGE from carol");
  EXPECT_FALSE(message->HasIcon());

  // A key moves the selection and shows it; a click on the selected item
  // opens it, one on another item only selects that.
  list->MoveSelection(0);
  ASSERT_FALSE(lobby->selected.empty());
  EXPECT_EQ(lobby->selected.back(), game);
  // Five pixels inside the item's corner. The game is already the selected item, so this click
  // opens it, and the owner's 7 comes back.
  XPoint p{game->mLeft + 5, game->mTop + 5};
  EXPECT_EQ(game->onLeftButtonDown(&p), 7);
  EXPECT_EQ(lobby->opened, 1);
  XPoint q{challenge->mLeft + 5, challenge->mTop + 5};
  challenge->onLeftButtonDown(&q);
  EXPECT_EQ(lobby->opened, 1);

  auto* info = new XGameInfoCtrl(game, BMS_CURRENT);
  lobby->Add(info, false);
  info->MoveTo(200, 260);
  EXPECT_EQ(info->race, 1);
  // The clock stands at 14 November, 22:13. Counted from the issue on 1 November at 12:00 that is
  // 13 whole days, and from last2 on 13 November at 12:00 one whole day; the limit gives the 7.
  // Part days are dropped.
  EXPECT_EQ(info->Text(), "[chapter xxx]Sent turn 2, 13 days, 1 days. (7 days a turn)[/chapter]");
  EXPECT_TRUE(info->HasPreview());
  EXPECT_GT(info->mTextCtrl->Count(), 0);

  const std::string saved = Frame("lobby_list_and_info");
  SCOPED_TRACE(saved);
  // Each sum is the control's position, the piece's offset in it and a few pixels inward. The icon
  // is 16 pixels wide, so 4 inward stays well inside it; the badge is 60 by 70, so 50 and 60
  // inward do too.
  EXPECT_EQ(Pixel(10 + 370 + 4, 10 + 7 + 4), (Rgb{0xFF, 0x80, 0x00}));      // the icon
  EXPECT_EQ(Pixel(200 + 140 + 4, 260 + 82 + 4), (Rgb{0xC0, 0x30, 0xC0}));   // race 1's shield
  EXPECT_EQ(Pixel(200 + 154 + 50, 260 + 2 + 60), (Rgb{0xC0, 0x30, 0x30}));  // its badge
  EXPECT_NE(Pixel(200 + 20, 260 + 20), (Rgb{0, 0, 0}));                     // the map preview

  // The screen's way: the store's entries of a state, in their order.
  auto* filled = new XAvailGameCtrl(420, 200, true);
  lobby->Add(filled, false);
  // The store holds one game, and the message is added by hand, so two items are expected. The
  // message comes first in the list although it was pushed last.
  LOBBY_ENTRIES entries = BuildLobbyEntries(ReadLobbyStore(), BMS_CURRENT, 0);
  entries.messages.push_back(m);
  filled->AddEntries(entries, BMS_CURRENT);
  ASSERT_EQ(filled->Count(), 2);
  const auto* first = static_cast<XAvailGameCtrlItem*>(filled->mItems.front().get());
  const auto* second = static_cast<XAvailGameCtrlItem*>(filled->mItems.back().get());
  EXPECT_EQ(first->kind, ITEM_MESSAGE);
  EXPECT_EQ(second->kind, ITEM_GAME);
  EXPECT_EQ(second->game.game_id, 4u);
  filled->Remove();

  // A message's panel: its text as it is, race 1, no map.
  info->Remove();
  auto* messageInfo = new XGameInfoCtrl(message, BMS_CURRENT);
  lobby->Add(messageInfo, false);
  EXPECT_FALSE(messageInfo->HasPreview());
  EXPECT_EQ(messageInfo->race, 1);
  EXPECT_EQ(messageInfo->Text(), "[chapter xxx][b]hello[/b] %s %n[/chapter]");
}

}  // namespace
