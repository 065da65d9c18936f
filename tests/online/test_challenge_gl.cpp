// The challenge dialog's frame on the display's OpenGL (llvmpipe under
// Xvfb): its four background quarters, the race shield, the buttons and the
// rows of a stored player list, saved as a PNG.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gltoolkit_env.h"
#include "online/base/hooks.h"
#include "online/base/onlinetime.h"
#include "online/base/session.h"
#include "online/dialogs/challengedialog.h"
#include "online/store/clientstorage.h"
#include "store_fixture.h"

namespace {

using namespace Windows;
namespace fs = std::filesystem;

// All these keys get the same 80 x 24 button. The list's row button is registered apart from them,
// as it needs its own size and image.
constexpr const char* kKeys[] = {
    "chb_name_sort",   "chb_wins_sort", "chb_rank_sort", "chb_snd_chall", "chb_back",
    "chb_refreshlist", "lan_message",   "mb_change",     "mt_more",       "mb_std_item",
    "scroll_up",       "scroll_down",   "slider"};

// The dialog is drawn from a player list put into the store beforehand, so the frame depends on
// neither a server nor the real date.
class GlChallengeDialog : public gltoolkit::GlToolkitTest<800> {
 protected:
  void SetUp() override {
    GlToolkitTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directories("scenarios");
    // The map files are copied into the working directory, where the dialog looks for them by
    // relative path.
    fs::copy(fs::path(TESSARCH_RESOURCES_DIR) / "scenarios/net", "scenarios/net",
             fs::copy_options::recursive);
    fs::create_directories("save/alice/net");
    // The current player decides which directory under save the store uses, so it is set before
    // the list is stored.
    Online::SetCurrentPlayer("alice", "alice");
    onlinetest::gNow = 1'700'000'000;
    // The clock must be set before the list is stored, since the age of the list is later counted
    // from that moment.
    Online::SetClock(&onlinetest::FakeClock);
    for (const char* key : kKeys)
      XLocalButton::button_hash_table.Parse(
          (std::string(key) + " 0 0 80 24 b.tga b.tga b.tga").c_str());
    XLocalButton::button_hash_table.Parse("chb_listbutton 0 0 354 30 row.tga row.tga row.tga");
    writeImage("b.tga", "size 80 24\nrect 0 0 80 24 FF406080\n");
    writeImage("row.tga", "size 354 30\nrect 0 0 354 30 FF30A030\nrect 0 28 354 2 FF104010\n");
    const char* quarters[] = {"challenge_back_left_up.dds", "challenge_back_right_up.dds",
                              "challenge_back_left_down.dds", "challenge_back_right_down.dds"};
    const char* colours[] = {"FF602020", "FF206020", "FF202060", "FF606020"};
    // Each quarter has its own colour, so a swapped or missing one shows up in the pixel checks.
    for (int i = 0; i < 4; ++i)
      writeImage(quarters[i], std::string("size 512 512\nrect 0 0 512 512 ") + colours[i] + "\n");
    writeImage("chal_aog_shield.tga", "size 40 40\nrect 0 0 40 40 FFE0E0E0\n");
    writeImage("805a.tga", "size 60 60\nrect 0 0 60 60 FFC0A000\n");
    writeFonts();
    openData();
    XRect r{0, 0, kSize, kSize};
    mMain = new XWin(&r);

    // A stored list of today: the dialog asks no server.
    myList<PLAYER6_RECORD> players;
    for (int i = 0; i < 20; ++i) {
      PLAYER6_RECORD p;
      std::snprintf(p.alias, sizeof(p.alias), "player%02d", i);
      p.wins = 3 * i;
      p.rank = 1 + i % 10;
      p.status = i % 3;
      // A login at the present time passes the recent-login filter, which is on by default. All 20
      // players therefore stay in the list.
      p.last_login = XTime(onlinetest::gNow).ToXTIME();
      players.push_back(p);
    }
    ASSERT_EQ(Online::XClientStorage::StorePlayersList(players), 1);
  }
  void TearDown() override {
    // The player and the clock are global to the process and would otherwise carry over into the
    // next test.
    Online::SetCurrentPlayer(nullptr, nullptr);
    Online::SetClock(nullptr);
    GlToolkitTest::TearDown();
  }
  std::array<uint8_t, 4> Pixel(int x, int y) { return testsupport::readPixel(x, kSize - 1 - y); }
  Online::ScopedOnlineHooks mTexts{{.textLookup = &onlinetest::FakeText}};
};

TEST_F(GlChallengeDialog, TheFrameShowsTheQuartersTheShieldAndThePlayerRows) {
  auto* d = new XChallengeDialog();
  mMain->Add(d, false);
  EXPECT_EQ(d->mLeft, kSize - XChallengeDialog::WIDTH);
  EXPECT_EQ(d->mTop, kSize - XChallengeDialog::HEIGHT);
  ASSERT_EQ(d->mList->mRecords.size(), 20u);
  EXPECT_EQ(d->mList->Rows().size(), 10u) << "300 pixels hold ten rows of 30";
  // The windows are drawn between the start and the end of the scene, after clearing. Only then is
  // the frame complete enough to be saved and read.
  mDevice.apiBeginScene();
  mDevice.apiClear();
  mMain->onDraw();
  mRenderer.apiDrawScene(0);
  mDevice.device()->EndScene();
  EXPECT_FALSE(testsupport::saveFrame("challenge_dialog.png", kSize, kSize).empty());
  const int x = d->mLeft, y = d->mTop;
  // The tolerance of 24 for each channel is well below the 64 between 0x20 and 0x60, so the
  // quarters cannot be mistaken for one another.
  auto near = [](std::array<uint8_t, 4> p, int r, int g, int b) {
    return std::abs(p[0] - r) < 24 && std::abs(p[1] - g) < 24 && std::abs(p[2] - b) < 24;
  };
  EXPECT_TRUE(near(Pixel(x + 5, y + 5), 0x60, 0x20, 0x20)) << "upper left quarter";
  // The left quarters are 512 wide, so x 600 lies in the right one.
  EXPECT_TRUE(near(Pixel(x + 600, y + 20), 0x20, 0x60, 0x20)) << "upper right quarter";
  EXPECT_TRUE(near(Pixel(x + 220, y + 160), 0xE0, 0xE0, 0xE0)) << "race 0's shield";
  // The point is 200 across and 15 down in the first row, above the darker strip that begins at
  // 28.
  EXPECT_TRUE(near(Pixel(x + 425 + 200, y + 133 + 15), 0x30, 0xA0, 0x30)) << "a player row";
  d->Remove();
}

}  // namespace
