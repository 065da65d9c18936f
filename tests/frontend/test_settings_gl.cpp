// The settings menu drawn on the display's OpenGL (llvmpipe under Xvfb):
// centred on an 800 x 600 layout and again, after the change, on 1024 x 768;
// both frames are saved, and the 1024 x 768 one (a 768 square inside the
// display) is read back where the menu's top image must start. The graphics
// settings over the demo data and the engine's device on a faked monitor of
// several modes: the resolution list opens with the modes, over the slider
// below it, the choice is applied, and the brightness reaches the window's
// gamma ramp.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "frontend/controls/slider.h"
#include "frontend/controls/universalmenu.h"
#include "frontend/settingsdialog.h"
#include "frontend_gl_env.h"
#include "gltoolkit_env.h"
#include "platform/settings/profile.h"
#include "testsupport/fakedisplays.h"
#include "ui/controls/button.h"
#include "ui/controls/checkbox.h"
#include "ui/controls/listctrl.h"
#include "ui/controls/selectctrl.h"
#include "ui/controls/textctrl.h"
#include "ui/core/scrdata.h"

namespace {

using namespace Windows;
using GlSettings = gltoolkit::GlToolkitTest<768>;

TEST_F(GlSettings, SettingsMenuIsCentredAtEachResolution) {
  writeFonts();
  // The outside-a-game menu's images: a red top, grey middles, a blue bottom.
  writeImage("8304.tga", "size 256 64\nrect 0 0 256 64 FFD02020\n");
  writeImage("8302.tga", "size 256 30\nrect 0 0 256 30 FF606060\n");
  writeImage("8301.tga", "size 256 40\nrect 0 0 256 40 FF2020D0\n");
  openData();
  XLocalButton::button_hash_table.Restore((std::string(UI_DEMO_LOCAL) + "buttons.txt").c_str());

  XScrData::SetResolution(800, 600);
  XPtr<XSettingsDialog> dialog(new XSettingsDialog);
  ASSERT_TRUE(dialog->mMenu->mTopSprite);
  ASSERT_EQ(dialog->mMenu->mTopSprite->width(), 256) << "the top image loaded";
  using Rgb = std::array<int, 3>;
  const auto rgb = [](int x, int y) {
    const std::array<uint8_t, 4> p = testsupport::readPixel(x, kSize - 1 - y);
    return Rgb{p[0], p[1], p[2]};
  };
  struct Case {
    int width, height;
    const char* frame;
  };
  for (const Case& c : {Case{800, 600, "settings_800x600"}, Case{1024, 768, "settings_1024x768"}}) {
    SCOPED_TRACE(c.frame);
    if (c.width != 800) XWin::onChangeResolution(c.width, c.height);
    const int left = (c.width - XSettingsDialog::WIDTH) / 2;
    const int top = (c.height - XSettingsDialog::HEIGHT) / 2;
    ASSERT_EQ(dialog->mLeft, left);
    ASSERT_EQ(dialog->mTop, top);
    mDevice.apiBeginScene();
    mDevice.apiClear();
    dialog->onDraw();
    mRenderer.apiDrawScene(0);
    mDevice.device()->EndScene();
    const std::string saved = testsupport::saveFrame(c.frame, kSize, kSize);
    SCOPED_TRACE(saved);
    // The frame is as high as the 1024 x 768 layout; only there do layout and
    // frame pixels coincide, so the read-back is checked there.
    if (c.height != kSize) continue;
    EXPECT_EQ(rgb(left + 2, top + 2), (Rgb{0xD0, 0x20, 0x20}));  // the top's corner
    EXPECT_EQ(rgb(left - 2, top + 2), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgb(left + 2, top - 2), (Rgb{0, 0, 0}));
  }
  dialog->Invalidate();
}

// A monitor of 32-bit modes from 640 x 480 to 1920 x 1080, a few also at
// 75 Hz, one 16-bit mode (the device takes none) and one too small; and the
// engine over the fixture's device, its settings those of an old profile: a
// 600 x 600 window (the frame) at a depth of 16.
class GlGraphicsSettings : public frontendtest::GlFrontEndTest<600> {
 protected:
  void SetUp() override {
    using Quarn::PlatformMode;
    std::vector<PlatformMode> modes;
    for (auto [w, h] : {std::pair{640, 480},
                        {800, 600},
                        {1024, 768},
                        {1280, 720},
                        {1280, 1024},
                        {1600, 900},
                        {1920, 1080}})
      modes.push_back({.width = w, .height = h, .refreshRate = 60, .bitsPerPixel = 32});
    for (auto [w, h] : {std::pair{800, 600}, {1024, 768}})
      modes.push_back({.width = w, .height = h, .refreshRate = 75, .bitsPerPixel = 32});
    modes.push_back({.width = 800, .height = 600, .refreshRate = 60, .bitsPerPixel = 16});
    modes.push_back({.width = 320, .height = 240, .refreshRate = 60, .bitsPerPixel = 32});
    mDisplays.emplace(modes, modes[6]);
    GlFrontEndTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    openDemoData();
    using P = enVelkorProfile;
    P::WriteInt("Graphix", "AutoDetectSettings", 0);
    P::WriteInt("Graphix", "FullScreen", 0);
    P::WriteInt("Graphix", "Width", kSize);
    P::WriteInt("Graphix", "Height", kSize);
    P::WriteInt("Graphix", "ColorDepth", 16);
    P::WriteFloat("Graphix", "Gamma", 1.0f);
    mEngine.emplace();
    mEngine->mDevice = &mDevice;
    mEngine->ReadInitializationParameters();
    // As at the engine's start.
    enEngineParams start = mEngine->mParams;
    mEngine->ApplySettings(&start);
    testsupport::WindowHarness::get().gammaRamps.clear();
    testsupport::WindowHarness::get().takesGamma = true;
  }
  void TearDown() override {
    if (mEngine) mEngine->mDevice = nullptr;  // the fixture's
    mEngine.reset();
    GlFrontEndTest::TearDown();
    mDisplays.reset();
    testsupport::WindowHarness::get().takesGamma = true;
  }
  // The texts of the list's entries, and of those laid out in it.
  static std::vector<std::string> texts(const std::list<XPtr<XCtrlItem>>& items) {
    std::vector<std::string> out;
    for (const auto& item : items)
      if (auto* entry = dynamic_cast<XLocalTextCtrlItem*>(item.get()))
        out.push_back(entry->GetText());
    return out;
  }

  std::optional<testsupport::ScopedFakeDisplays> mDisplays;
  std::optional<enEngine> mEngine;
};

TEST_F(GlGraphicsSettings, TheResolutionListOpensWithTheModesAndAppliesAChoice) {
  EXPECT_EQ(mEngine->mParams.ColorDepth, 32) << "the depth it runs at";
  EXPECT_EQ(enVelkorProfile::GetInt("Graphix", "ColorDepth", 0), 32);
  XPtr<XGraphicsSettingsDialog> dialog(new XGraphicsSettingsDialog);
  XSelectCtrl* selector = dialog->mModeSelector;
  EXPECT_STREQ(selector->GetText(), "600x600x32") << "the window's size, offered or not";

  const std::vector<std::string> modes = {"640x480x32",  "800x600x32",   "1024x768x32",
                                          "1280x720x32", "1280x1024x32", "1600x900x32",
                                          "1920x1080x32"};
  EXPECT_EQ(texts(selector->mList->mItems), modes);
  draw(dialog.get(), "graphics_settings");
  const std::string closedFrame = mSaved;
  std::vector<frontendtest::FrameRgb> closed;
  const int below = selector->mBottom + 20;  // where the first entry opens
  for (int x = selector->mLeft + 10; x < selector->mRight - 10; x += 10)
    closed.push_back(pixel(x, below));

  selector->onSelectButton();  // the drop-down's arrow
  ASSERT_TRUE(selector->isOpen());
  const std::vector<std::string> shown = texts(selector->mList->mVisible);
  ASSERT_GE(shown.size(), 4u) << "the list shows entries";
  EXPECT_EQ(shown, std::vector<std::string>(modes.begin(), modes.begin() + shown.size()));
  const XCtrlItem* first = selector->mList->mVisible.front().get();
  EXPECT_EQ(first->mTop, selector->mList->mTop + 1) << "laid out in the list";
  EXPECT_LT(first->mTop, below);
  EXPECT_GT(first->mBottom, below);
  draw(dialog.get(), "graphics_settings_list_open");
  SCOPED_TRACE(closedFrame + " and " + mSaved);
  int changed = 0;
  for (int x = selector->mLeft + 10, i = 0; x < selector->mRight - 10; x += 10, ++i)
    changed += pixel(x, below) != closed[static_cast<size_t>(i)];
  EXPECT_GT(changed, static_cast<int>(closed.size()) / 2) << "the first entry is drawn";

  // The fifth entry, where the brightness slider's caption lies, is drawn
  // whole over it, as without the slider, and takes the mouse there.
  ASSERT_GE(shown.size(), 5u);
  const XCtrlItem* fifth = std::next(selector->mList->mVisible.begin(), 4)->get();
  const XWin* caption = dialog->mGamma->mLabel;
  const int overTop = std::max(fifth->mTop, caption->mTop);
  const int overBottom = std::min(fifth->mBottom, caption->mBottom);
  ASSERT_LT(overTop, overBottom) << "the caption lies under the fifth entry";
  std::vector<frontendtest::FrameRgb> over;
  for (int y = fifth->mTop; y < fifth->mBottom; y += 2)
    for (int x = fifth->mLeft; x < fifth->mRight; x += 2) over.push_back(pixel(x, y));
  const std::string openFrame = mSaved;
  dialog->mGamma->Move(0, 1000);
  draw(dialog.get(), "graphics_settings_list_open_no_slider");
  dialog->mGamma->Move(0, -1000);
  SCOPED_TRACE(openFrame + " and " + mSaved);
  size_t same = 0, i = 0;
  for (int y = fifth->mTop; y < fifth->mBottom; y += 2)
    for (int x = fifth->mLeft; x < fifth->mRight; x += 2) same += pixel(x, y) == over[i++];
  EXPECT_EQ(same, over.size()) << "nothing of the slider shows through the entry";
  XPoint onCaption{(std::max(fifth->mLeft, caption->mLeft) + caption->mRight) / 2,
                   (overTop + overBottom) / 2};
  bool hitsFifth = false;
  for (const XWin* w = dialog->GetTopWindow(&onCaption); w; w = w->mParent.get())
    hitsFifth = hitsFifth || w == fifth;
  EXPECT_TRUE(hitsFifth) << "the entry takes the mouse over the caption";

  // Picking "1024x768x32" closes the list and shows it; applying takes it,
  // in a window and full screen.
  XCtrlItem* pick = nullptr;
  for (const auto& item : selector->mList->mVisible)
    if (auto* entry = dynamic_cast<XLocalTextCtrlItem*>(item.get());
        entry && entry->GetText() == std::string("1024x768x32"))
      pick = entry;
  ASSERT_NE(pick, nullptr);
  XPoint at{(pick->mLeft + pick->mRight) / 2, (pick->mTop + pick->mBottom) / 2};
  pick->onLeftButtonDown(&at);
  EXPECT_FALSE(selector->isOpen());
  EXPECT_STREQ(selector->GetText(), "1024x768x32");
  using P = enVelkorProfile;
  for (int fullScreen : {0, 1}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "window");
    dialog->mDisplay->SelectByIndex(fullScreen ? 0 : 1);  // "g_002" full screen, "g_003" window
    EXPECT_EQ(dialog->onApply(), 0);
    const enDeviceParams& d = mDevice.params();
    EXPECT_EQ(d.width, 1024u);
    EXPECT_EQ(d.height, 768u);
    EXPECT_EQ(d.colourDepth, 32u);
    EXPECT_EQ(d.fullScreen, static_cast<DWORD>(fullScreen));
    EXPECT_EQ(mDevice.presentParameters().BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(P::GetInt("Graphix", "Width", 0), 1024);
    EXPECT_EQ(P::GetInt("Graphix", "Height", 0), 768);
    EXPECT_EQ(P::GetInt("Graphix", "ColorDepth", 0), 32);
    EXPECT_EQ(P::GetInt("Graphix", "FullScreen", -1), fullScreen);
  }
  dialog->Invalidate();

  // It sticks after a restart, and the dialog shows it as the mode in use.
  restart();
  mEngine->mDevice = nullptr;
  mEngine.emplace();
  mEngine->mDevice = &mDevice;
  mEngine->ReadInitializationParameters();
  EXPECT_EQ(std::tie(mEngine->mParams.Width, mEngine->mParams.Height, mEngine->mParams.ColorDepth,
                     mEngine->mParams.FullScreen),
            std::make_tuple(1024, 768, 32, 1));
  XPtr<XGraphicsSettingsDialog> again(new XGraphicsSettingsDialog);
  EXPECT_STREQ(again->mModeSelector->GetText(), "1024x768x32");
  again->Invalidate();
}

// The slider's brightness reaches the window's gamma ramp as it moves; a
// display that takes no ramp is told once in the log and nothing changes.
TEST_F(GlGraphicsSettings, BrightnessReachesTheWindowsGammaRamp) {
  testsupport::WindowHarness& harness = testsupport::WindowHarness::get();
  XPtr<XGraphicsSettingsDialog> dialog(new XGraphicsSettingsDialog);
  XGammaSlider* slider = dialog->mGamma;
  slider->onDraw();
  EXPECT_TRUE(harness.gammaRamps.empty()) << "showing the slider applies nothing";

  slider->mValue = 67;  // gamma 0.83
  slider->onDraw();
  EXPECT_EQ(std::string(slider->mLabel->GetText()), "Brightness 1.20");
  ASSERT_EQ(harness.gammaRamps.size(), 1u);
  const D3DGAMMARAMP ramp = harness.gammaRamps[0];
  for (int i : {0, 64, 128, 255}) {
    const auto expected = static_cast<WORD>(65535.0 * std::pow(i / 255.0, 1.5f - 0.67f));
    EXPECT_EQ(ramp.red[i], expected) << i;
    EXPECT_EQ(ramp.green[i], expected) << i;
    EXPECT_EQ(ramp.blue[i], expected) << i;
  }
  EXPECT_GT(ramp.green[128], 257 * 128) << "brighter than the identity";
  EXPECT_FLOAT_EQ(enVelkorProfile::GetFloat("Graphix", "Gamma", 0.0f), 0.83f);

  Quarn::Prefs::instance()->set("logging", "game", "3");  // warnings
  XSmartLog::logger().reset();
  testenv::takeLines();
  harness.takesGamma = false;
  for (int value : {40, 20}) {
    slider->mValue = value;
    slider->onDraw();
  }
  int told = 0;
  for (const std::string& line : testenv::takeLines())
    if (line.find("The display takes no gamma ramp") != std::string::npos) ++told;
  EXPECT_EQ(told, 1);
  EXPECT_EQ(harness.gammaRamps.size(), 3u) << "each move asked the window";
  D3DGAMMARAMP inEffect;
  mDevice.device()->GetGammaRamp(&inEffect);
  EXPECT_EQ(inEffect.green[128], ramp.green[128]) << "the ramp the display took stays";
  dialog->Invalidate();
  XSmartLog::logger().reset();
}

}  // namespace
