// The player information dialog and the online profile dialog on the
// display's OpenGL (llvmpipe under Xvfb), over the demo data (archives, text
// and button tables): each asks the loopback lobby server while it is built,
// through the connection dialog's modal loop driven pass by pass, then its
// frame is saved and compared with its golden PNG in tests/online/golden/
// (TESSARCH_REGENERATE_GOLDEN=1 writes it anew).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "demo_colours.h"
#include "engine/core/engine.h"
#include "frontend/controls/racelogo.h"
#include "gltoolkit_env.h"
#include "lobby_fixture.h"
#include "online/base/hooks.h"
#include "online/base/session.h"
#include "online/dialogs/changeprofile.h"
#include "online/dialogs/playerinfodialog.h"
#include "online/net/connectiondialog.h"
#include "store_fixture.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/editctrl.h"
#include "ui/controls/helpctrl.h"
#include "ui/controls/selectctrl.h"
#include "ui/controls/textctrl.h"
#include "ui/toolkit.h"

namespace {

using namespace Windows;
using onlinetest::DemoColour;
using onlinetest::Near;
namespace fs = std::filesystem;

// An engine whose loop the test drives: inactive, so each pass sleeps once,
// and there the connection dialog in front is waited for.
class PassEngine : public enEngine {
 public:
  void osSleep(DWORD) override {
    if (onPass) onPass();
  }
  void osGiveTime(long) override {}
  std::function<void()> onPass;
};

class GlProfileDialogs : public gltoolkit::GlToolkitTest<800>, public onlinetest::LobbyServerTest {
 protected:
  void SetUp() override {
    GlToolkitTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    copyArchives(fs::path(TESSARCH_RESOURCES_DIR) / "data");
    // The country table of the profile's country box.
    fs::copy(fs::path(TESSARCH_RESOURCES_DIR) / "local", mWork / "local",
             fs::copy_options::recursive);
    fs::create_directories(mWork / "save" / "alice" / "net");
    startToolkit(UI_DEMO_LOCAL);
    mTexts.emplace(Online::OnlineHooks{
        .textLookup = [](const char* key) -> const char* { return XWin::GetString(key); }});
    Online::SetCurrentPlayer("alice", "alice");
    Online::SetCurrentPassword("secret1");
    onlinetest::gNow = 1'700'000'000;
    Online::SetClock(&onlinetest::FakeClock);

    // The loop's passes run the toolkit; the frame keeps its renderer.
    EngineHooks hooks{.renderer = Quarn::hookTo<enRendererHooks>(&mCamera)};
    provideToolkitHooks(hooks);
    mEngineHooks.reset();
    mEngineHooks.emplace(std::move(hooks));
    mEngine.emplace();
    mEngine->mActive = 0;
    mEngine->onPass = [this] { Drive(); };

    XRect r{0, 0, kSize, kSize};
    mMain = new XWin(&r);
    // A grey stands for the lobby behind the dialogs.
    mDevice.setClearColor({0.25f, 0.25f, 0.25f, 1});
  }
  void TearDown() override {
    mEngine.reset();
    mTexts.reset();
    Online::SetCurrentPlayer(nullptr, nullptr);
    Online::SetCurrentPassword(nullptr);
    Online::SetClock(nullptr);
    XWin::text_hash_table.Clear();
    GlToolkitTest::TearDown();
  }

  // A pass: the connection dialog in front gets its worker's answer; one
  // that failed is a test failure and is ended.
  void Drive() {
    if (++mPasses > 200) {
      ADD_FAILURE() << "the request's loop did not end";
      mEngine->BreakLoop();
      return;
    }
    auto* d = dynamic_cast<XConnectionDialog*>(XWin::FrontExclusive());
    if (!d) return;
    if (d->Connection().WorkerEnded() && !d->Connection().Result()) {
      ADD_FAILURE() << "the request failed";
      d->onButtonPressed();
      return;
    }
    ASSERT_TRUE(d->Connection().WaitForBreakOrEnd(20000));
  }

  int Asked(int code) {
    int n = 0;
    for (int c : mServer.Requests()) n += c == code;
    return n;
  }

  // The frame of the main window, checked against its golden image.
  void CheckFrame(const char* name) {
    SCOPED_TRACE(saveMainFrame(name));
    testsupport::checkGolden(ONLINE_GOLDEN_DIR, name, kSize);
  }

  using Rgba = onlinetest::Rgba;
  static Rgba Pixel(int x, int y) { return onlinetest::FramePixel(x, y, kSize); }
  // Pixels of the rectangle near the colour.
  static int Count(int x0, int y0, int x1, int y1, const Rgba& colour, int tolerance = 40) {
    return onlinetest::CountNear(x0, y0, x1, y1, colour, tolerance, kSize);
  }
  // The window's text children that lie on the row y from its top.
  static std::vector<XTextCtrl*> Row(XWin* w, int y) {
    std::vector<XTextCtrl*> out;
    for (const auto& c : w->mChildren)
      if (auto* t = dynamic_cast<XTextCtrl*>(c.get()); t && t->mTop - w->mTop == y)
        out.push_back(t);
    return out;
  }

  std::optional<Online::ScopedOnlineHooks> mTexts;
  std::optional<PassEngine> mEngine;
  int mPasses = 0;
};

TEST_F(GlProfileDialogs, ThePlayerInformationShowsTheRowsAndTheMailButton) {
  ASSERT_TRUE(Serve({},
                    "account dave pw4 country=Norway wins=12 losses=5 score=1450 login=3 "
                    "email=dave@example.com\n"));
  // A name and an own text with blanks, as players write them.
  Tools::LobbyServer::Account account;
  ASSERT_TRUE(mServer.GetAccount("dave", &account));
  std::snprintf(account.account.name, sizeof(account.account.name), "Dave Brown");
  account.text =
      "Plays the northern maps, mostly in the evenings. Happy to take on anyone who asks "
      "for a long game. I like islands, long sea crossings and slow build-ups; I answer "
      "challenges within a day, except at weekends. Mail me for a rematch!";
  mServer.SetAccount("dave", account);
  PLAYER6_RECORD dave;
  std::snprintf(dave.alias, sizeof(dave.alias), "dave");
  dave.rank = 7;
  auto* d = new XPlayerInfoDialog(dave);
  mMain->Add(d, false);
  EXPECT_EQ(Asked(Online::REQ_PLAYER_DETAILS), 1);
  ASSERT_NE(d->mEmail[0], 0) << "the details arrived";
  CheckFrame("player_info");

  // Centred: (144, 200); the top image, the tiled middle and the bottom one.
  const int x = (kSize - XPlayerInfoDialog::WIDTH) / 2, y = (kSize - XPlayerInfoDialog::HEIGHT) / 2;
  EXPECT_EQ(d->mLeft, x);
  EXPECT_EQ(d->mTop, y);
  EXPECT_TRUE(Near(Pixel(x + 5, y + 5), DemoColour("8320.dds")));
  // The middle image on each of its six tiles, the bottom image below them.
  const int top = 50, middle = 50;
  for (int tile = 0; tile < XPlayerInfoDialog::MIDDLE_TILES; ++tile)
    EXPECT_TRUE(Near(Pixel(x + 5, y + top + middle * tile + 5), DemoColour("8321.dds"))) << tile;
  EXPECT_TRUE(Near(Pixel(x + 5, y + XPlayerInfoDialog::HEIGHT - 5), DemoColour("8322.dds")));
  // "mt_OK" at (80, 335) and "mb_email" at (300, 335) over the frame.
  const Rgba button = DemoColour("button_120x32_normal.tga");
  EXPECT_TRUE(Near(Pixel(x + 80 + 5, y + 335 + 5), button));
  EXPECT_TRUE(Near(Pixel(x + 300 + 5, y + 335 + 5), button));
  // The own text, longer than its box, scrolls there and stays clear of the
  // buttons.
  int boxes = 0;
  for (const auto& c : d->mChildren)
    if (auto* box = dynamic_cast<XMultiLineCtrl*>(c.get()); box && box->mTop - y == 270) {
      ++boxes;
      EXPECT_LE(box->mBottom - y, XPlayerInfoDialog::BUTTON_Y);
    }
  EXPECT_EQ(boxes, 1);
  // Every row's label and value are written, the values in their red.
  for (int row = 70; row <= 230; row += 20) {
    SCOPED_TRACE(row);
    const std::vector<XTextCtrl*> texts = Row(d, row);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_GT(Count(x + 50, y + row, x + 190, y + row + 14, Rgba{0, 0, 0, 255}), 10) << "label";
    EXPECT_GT(Count(x + 190, y + row, x + 500, y + row + 14, Rgba{0xA0, 0, 0, 255}), 10) << "value";
    // Each text within the frame and clear of the next row.
    for (XTextCtrl* t : texts) {
      EXPECT_LE(t->mRight, d->mRight);
      EXPECT_LE(t->mBottom - d->mTop, row + 20);
    }
  }
}

TEST_F(GlProfileDialogs, TheOnlineProfileShowsTheFetchedAccount) {
  ASSERT_TRUE(
      Serve({}, "account alice secret1 country=Caledon status=1 email=alice@example.com\n"));
  Tools::LobbyServer::Account account;
  ASSERT_TRUE(mServer.GetAccount("alice", &account));
  std::snprintf(account.account.name, sizeof(account.account.name), "Alice Liddell");
  mServer.SetAccount("alice", account);
  auto* d = new XChangeProfile();
  mMain->Add(d, false);
  EXPECT_EQ(Asked(Online::REQ_GET_ACCOUNT), 1);
  ASSERT_EQ(d->mFetchFailed, 0);
  EXPECT_STREQ(d->mName->GetText(), "Alice Liddell");
  EXPECT_STREQ(d->mCountry->GetText(), "Caledon");
  ASSERT_NE(d->mStatus, nullptr);
  EXPECT_STREQ(d->mStatus->GetText(), XWin::GetString("ni_plst01"));
  CheckFrame("change_profile");

  // In the bottom-right corner over its background.
  const int x = kSize - XChangeProfile::WIDTH, y = kSize - XChangeProfile::HEIGHT;
  EXPECT_EQ(d->mLeft, x);
  EXPECT_EQ(d->mTop, y);
  EXPECT_TRUE(Near(Pixel(x + 5, y + 5), DemoColour("My_profile_backlground.dds")));
  EXPECT_TRUE(Near(Pixel(kSize - 5, kSize - 5), DemoColour("My_profile_backlground.dds")))
      << "the background covers the dialog";
  const Rgba button = DemoColour("button_120x32_normal.tga");
  for (auto [bx, by] : {std::pair{140, 280}, {95, 325}, {250, 325}})
    EXPECT_TRUE(Near(Pixel(x + bx + 5, y + by + 5), button)) << bx << ", " << by;
  // The three inputs and the two boxes hold their texts (drawn in black).
  for (auto [cx, cy] : {std::pair{220, 59}, {220, 90}, {220, 120}, {220, 151}, {200, 237}})
    EXPECT_GT(Count(x + cx, y + cy, x + cx + 142, y + cy + 20, Rgba{0, 0, 0, 255}, 40), 10)
        << cx << ", " << cy;
}

}  // namespace
