// The account dialogs' frames on the display's OpenGL (llvmpipe under
// Xvfb): the creation and restoration forms in the bottom-right corner with
// their inputs, check box and buttons over the background, the password
// confirmation centred over its two images, the server's notice box with
// its text and both buttons, and the player selection's two menus.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/controls/universalmenu.h"
#include "frontend/profiles/playerprofile.h"
#include "gamescreen/seams/hooks.h"
#include "gamescreen/seams/online.h"
#include "gltoolkit_env.h"
#include "online/dialogs/confirmpassword.h"
#include "online/dialogs/netmessagebox.h"
#include "online/dialogs/playerdialogs.h"
#include "online/lobby/battlenetmenu.h"
#include "online/online.h"
#include "rules/data/hooks.h"
#include "store_fixture.h"
#include "ui/controls/editctrl.h"

namespace {

using namespace Windows;

// SetUp() registers each key as a 100 x 30 button that draws b.tga. Any button from this list
// therefore shows the one colour kButton, and a single pixel at its centre proves that it was
// drawn.
constexpr const char* kButtons[] = {"mb_register", "mb_cancel", "mb_restore",     "mb_ok",
                                    "mt_OK",       "mi_go",     "igm_createprof", "igm_restoreprof",
                                    "mm_back",     "igm_empty"};

// The images written here are plain rectangles of one colour each, so the colour of a pixel tells
// which image lies on top at that point. A test adds its dialogs to mMain, renders them with
// Frame() and then samples the result with Pixel() and Drawn().
class GlAccountDialogs : public gltoolkit::GlToolkitTest<800> {
 protected:
  void SetUp() override {
    GlToolkitTest::SetUp();
    // A skip or a fatal failure in the base SetUp() leaves only that function. Without this return
    // the code below would go on without a working display.
    if (IsSkipped() || HasFatalFailure()) return;
    // The text table is shared by the tests, so entries left by an earlier one must go before a
    // dialog looks up its captions.
    onlinetest::Texts().clear();
    for (const char* key : kButtons)
      XLocalButton::button_hash_table.Parse(
          (std::string(key) + " 0 0 100 30 b.tga b.tga b.tga b.tga b.tga").c_str());
    // The description gives the size, then a rectangle as x, y, width, height and its colour as
    // alpha, red, green, blue. FF406080 is thus opaque 40 60 80, the value of kButton.
    writeImage("b.tga", "size 100 30\nrect 0 0 100 30 FF406080\n");
    writeLooseImage("Online_registration_background.dds",
                    "size 445 375\nrect 0 0 445 375 FF3D1303\n");
    writeLooseImage("Restore_Profile_background.dds", "size 360 210\nrect 0 0 360 210 FFD66550\n");
    writeLooseImage("8304.tga", "size 300 80\nrect 0 0 300 80 FFB1730F\n");
    writeLooseImage("82FF.tga", "size 300 80\nrect 0 0 300 80 FF918077\n");
    writeLooseImage("Checker_enabled.tga", "size 26 26\nrect 0 0 26 26 FF20C020\n");
    writeLooseImage("Country_button_normal.tga", "size 142 20\nrect 0 0 142 20 FF808080\n");
    writeLooseImage("Message_small.tga", "size 500 265\nrect 0 0 500 265 FF283848\n");
    writeLooseImage("8300.tga", "size 256 128\nrect 0 0 256 128 FF502040\n");
    writeLooseImage("8301.tga", "size 256 40\nrect 0 0 256 40 FF402050\n");
    writeLooseImage("8302.tga", "size 256 32\nrect 0 0 256 32 FF304050\n");
    writeFonts();
    openData();
    XRect r{0, 0, kSize, kSize};
    // The root window covers the whole 800 x 800 frame, which is why the corner positions below
    // are counted back from kSize.
    mMain = new XWin(&r);
  }
  // The profile "carol" (password "pw") under "./save", left open.
  static void CreateCarol() {
    std::filesystem::create_directories("save");
    P_PROFILE p;
    std::strcpy(p.alias, "carol");
    std::strcpy(p.password, "pw");
    // A failed assertion returns from this helper alone, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(XPlayerProfile::CreateProfile(&p), 1);
  }
  std::string Frame(const char* name) { return saveMainFrame(name); }
  using Rgb = std::array<int, 3>;
  // Takes window coordinates with y running down, while the frame is read with y running up: row 0
  // becomes 799. Alpha is dropped, so the comparisons are about colour only.
  static Rgb Pixel(int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, kSize - 1 - y);
    return Rgb{p[0], p[1], p[2]};
  }
  // Pixels of the rectangle that differ from the colour: something is drawn.
  static int Drawn(int x, int y, int w, int h, Rgb background) {
    // The comparison is exact, so 0 means that the whole rectangle still shows the plain
    // background. Text is checked with a small lower bound, which does not depend on the shapes of
    // the glyphs.
    int n = 0;
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) n += Pixel(xx, yy) != background ? 1 : 0;
    return n;
  }
  static constexpr Rgb kButton{0x40, 0x60, 0x80};

  // As a member the hook is in place before SetUp() runs and lasts until the fixture is destroyed,
  // so it covers the building of every dialog.
  Online::ScopedOnlineHooks mTexts{{.textLookup = &onlinetest::FakeText}};
};

TEST_F(GlAccountDialogs, TheCreationFormInTheCornerWithItsControls) {
  auto* form = new XCreateNewPlayeDialog;
  mMain->Add(form, false);
  form->mAlias->SetText("carol");
  form->mPassword->SetText("secret");
  const std::string saved = Frame("account_create");
  SCOPED_TRACE(saved);
  // The form has the size of its background, 445 x 375, which puts its upper left corner at (355,
  // 425).
  const int x = kSize - 445, y = kSize - 375;
  EXPECT_EQ(form->mLeft, x);
  EXPECT_EQ(form->mTop, y);
  const Rgb bg{0x3D, 0x13, 0x03};
  EXPECT_EQ(Pixel(x + 10, y + 10), bg);
  // The sampled point is the button's centre: 100 + 50 across and 302 + 15 down. The other button
  // checks add the same half size.
  EXPECT_EQ(Pixel(x + 150, y + 317), kButton);                 // "mb_register" at (100, 302)
  EXPECT_EQ(Pixel(x + 290, y + 317), kButton);                 // "mb_cancel" at (240, 302)
  EXPECT_EQ(Pixel(x + 77, y + 273), (Rgb{0x20, 0xC0, 0x20}));  // ticked box at (64, 260)
  EXPECT_GT(Drawn(x + 220, y + 59, 142, 20, bg), 10) << "the alias is written";
  EXPECT_GT(Drawn(x + 220, y + 90, 142, 20, bg), 10) << "the password shows masked";
  // An empty field paints nothing of its own, so the form's background must be untouched here.
  // This is the counterpart to the two filled fields above.
  EXPECT_EQ(Drawn(x + 220, y + 120, 142, 20, bg), 0) << "the empty name field";
  EXPECT_EQ(Pixel(x - 5, y + 10), (Rgb{0, 0, 0})) << "left of the form";
}

TEST_F(GlAccountDialogs, TheRestorationFormAndTheConfirmationCentred) {
  auto* form = new XRestoreProfile;
  mMain->Add(form, false);
  // Only the alias is filled in, which leaves the second field as the empty one to compare with.
  form->mAlias->SetText("bob");
  auto* confirm = new XConfirmPasswordDlg;
  mMain->Add(confirm, false);
  confirm->mInput->SetText("pw");
  const std::string saved = Frame("account_restore_confirm");
  SCOPED_TRACE(saved);
  // The form starts at (440, 590) and the confirmation ends at y 480, so the two do not overlap
  // and can share one frame.
  const int x = kSize - 360, y = kSize - 210;
  const Rgb bg{0xD6, 0x65, 0x50};
  EXPECT_EQ(Pixel(x + 5, y + 5), bg);
  EXPECT_EQ(Pixel(x + 115, y + 136), kButton);  // "mb_restore" at (65, 121)
  EXPECT_EQ(Pixel(x + 240, y + 136), kButton);  // "mb_cancel" at (190, 121)
  EXPECT_GT(Drawn(x + 147, y + 58, 142, 20, bg), 10);
  EXPECT_EQ(Drawn(x + 147, y + 88, 142, 20, bg), 0);

  // 300 x 160 centred: (250, 320).
  EXPECT_EQ(confirm->mLeft, 250);
  EXPECT_EQ(confirm->mTop, 320);
  const Rgb upper{0xB1, 0x73, 0x0F}, lower{0x91, 0x80, 0x77};
  // The two images are 80 high and stacked: the upper covers y 320 to 399, the lower 400 to 479.
  // Each point lies five pixels inside its image.
  EXPECT_EQ(Pixel(255, 325), upper);
  EXPECT_EQ(Pixel(255, 475), lower);
  EXPECT_EQ(Pixel(250 + 71, 320 + 120), kButton);   // "mb_ok" at (21, 105)
  EXPECT_EQ(Pixel(250 + 170, 320 + 120), kButton);  // "mb_cancel" at (120, 105)
  EXPECT_GT(Drawn(250 + 50, 320 + 46, 120, 14, upper), 10) << "the caption";
  EXPECT_GT(Drawn(250 + 32, 320 + 81, 147, 20, upper), 5) << "the masked input";
}

TEST_F(GlAccountDialogs, TheNoticeBoxAndThePlayerSelection) {
  MESSAGE_RECORD notice;
  std::strcpy(notice.text, "This alias is taken.");
  std::strcpy(notice.link, "https://lobby.example/");
  auto* box = new XNetMessageBox(notice);
  mMain->Add(box, false);
  const std::string saved = Frame("account_notice");
  SCOPED_TRACE(saved);
  const Rgb frame{0x28, 0x38, 0x48};
  EXPECT_EQ(Pixel(box->mLeft + 5, box->mTop + 5), frame);
  EXPECT_GT(Drawn(box->mLeft + 60, box->mTop + 26, 380, 110, frame), 20) << "the notice";
  ASSERT_EQ(box->mButtons.size(), 2u);
  // The centres come from the buttons' own rectangles, which are in window coordinates, so the
  // check does not depend on the box's layout.
  for (XWin* b : box->mButtons)
    EXPECT_EQ(Pixel((b->mLeft + b->mRight) / 2, (b->mTop + b->mBottom) / 2), kButton);
  // The box has to go before the next frame, or it would be drawn together with the player
  // selection.
  box->Remove();

  ASSERT_NO_FATAL_FAILURE(CreateCarol());
  auto* selection = new XSelectPlayerDialog;
  mMain->Add(selection, false);
  const std::string shot = Frame("account_selection");
  SCOPED_TRACE(shot);
  EXPECT_EQ(selection->mRight, kSize);
  EXPECT_EQ(selection->mBottom, kSize);
  EXPECT_EQ(Pixel(selection->mLeft + 5, selection->mTop + 5), (Rgb{0x50, 0x20, 0x40}));
  ASSERT_EQ(selection->mFolders.size(), 1u);
  // The profile's entry at (21, 117) in the profile menu, left of its word.
  EXPECT_EQ(Pixel(selection->mLeft + 31, selection->mTop + 122), kButton);
  EXPECT_GT(Drawn(selection->mLeft, selection->mTop, XSelectPlayerDialog::WIDTH,
                  selection->height(), Rgb{0, 0, 0}),
            1000);
  // CreateCarol() left the profile open, and that state outlives the dialog, so it is closed for
  // the next test.
  XPlayerProfile::CloseProfile();
}

TEST_F(GlAccountDialogs, TheChosenProfileEntersTheLobbyAndTheLobbyLeadsBack) {
  ASSERT_NO_FATAL_FAILURE(CreateCarol());
  // With the profile closed first, the alias checked further down can only come from the
  // selection.
  XPlayerProfile::CloseProfile();
  std::vector<std::string> asked;
  // The handler is static and captures the local vector by reference. It must be reset before the
  // test returns, or a later call would write into a dead object.
  XBattlenetMenu::messageBox = [&](const char* text, unsigned) {
    asked.emplace_back(text);
    return 1;  // "mt_connectlater"
  };
  // The key is mapped to itself so that the question can be recognised in the recorded texts.
  onlinetest::Texts()["ni_025"] = "ni_025";
  // This record gives textLookup again because members left out of a designated initializer take
  // their defaults, not the values of the fixture's record.
  Online::ScopedOnlineHooks hooks{
      {.textLookup = &onlinetest::FakeText,
       .openLobby = [](XWin* parent, int mode) { parent->Add(new XBattlenetMenu(mode), false); }}};
  auto* selection = new XSelectPlayerDialog;
  mMain->Add(selection, false);
  ASSERT_EQ(selection->mFolders.size(), 1u);
  // Choosing a player takes the dialog off its parent. The extra reference keeps it alive so that
  // mParent can still be read afterwards.
  XPtr<XWin> hold(selection);
  XCtrlItem* entry = selection->mProfiles->mItems.front().get();
  selection->onSelectPlayer(entry);
  EXPECT_FALSE(selection->mParent);
  // New windows are appended to the children, so the lobby opened by the selection is the last
  // one.
  auto* lobby = dynamic_cast<XBattlenetMenu*>(mMain->mChildren.back().get());
  ASSERT_NE(lobby, nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"ni_025"})) << "opening mode 2 asks first";
  EXPECT_STREQ(Online::CurrentAlias(), "carol");
  EXPECT_STREQ(Online::LoggedPlayerName(), "carol");

  // The lobby leaves its parent in onBack() in the same way and needs its own reference for the
  // check that follows.
  XPtr<XWin> holdLobby(lobby);
  lobby->onBack();
  EXPECT_FALSE(lobby->mParent);
  EXPECT_STREQ(mMain->mChildren.back()->GetWindowClassName(), "XSelectPlayerDialog");
  XBattlenetMenu::messageBox = nullptr;
  XPlayerProfile::CloseProfile();
}

TEST_F(GlAccountDialogs, TheInstalledOnlinePlayLeadsFromTheMainMenuToTheLobby) {
  ASSERT_NO_FATAL_FAILURE(CreateCarol());
  XPlayerProfile::CloseProfile();
  // The records as they are, put back when the test ends.
  ScopedGameScreenHooks screen(installedGameScreenHooks());
  ScopedRulesHooks rules(installedRulesHooks());
  Online::ScopedOnlineHooks online(Online::installedOnlineHooks());
  // Installing overwrites the current hooks, so it has to come after the three guards above, which
  // hold the records to put back.
  Online::installOnline();
  // The reference keeps the former main window alive while the static pointer names another one.
  XPtr<XWin> oldMain = XWin::main;
  XWin::main = mMain;  // the front-end window while there is no front end
  XBattlenetMenu::messageBox = [](const char*, unsigned) { return 1; };

  // Nothing is passed in: the installed entry point finds its parent through XWin::main, which is
  // why that was set first.
  EXPECT_EQ(OnlineSeam().EnterFromMainMenu(), 1);
  auto* selection = dynamic_cast<XSelectPlayerDialog*>(mMain->mChildren.back().get());
  ASSERT_NE(selection, nullptr);
  XPtr<XWin> hold(selection);
  selection->onSelectPlayer(selection->mProfiles->mItems.front().get());
  EXPECT_STREQ(mMain->mChildren.back()->GetWindowClassName(), "XBattlenetMenu");
  EXPECT_STREQ(Online::CurrentAlias(), "carol");

  XBattlenetMenu::messageBox = nullptr;
  // The static pointer is put back before the fixture is torn down, so that it does not go on
  // naming this test's window.
  XWin::main = oldMain;
  XPlayerProfile::CloseProfile();
}

}  // namespace
