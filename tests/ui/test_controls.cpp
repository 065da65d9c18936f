// Localised buttons, tooltips, the progress bar and icons, drawn on the
// recording graphics.
#include <gtest/gtest.h>

#include "engine/text/textstring.h"
#include "ui/controls/button.h"
#include "ui/controls/icon.h"
#include "ui/controls/progressbar.h"
#include "ui/controls/tooltip.h"
#include "ui/core/enginegraphics.h"
#include "ui_env.h"

namespace {

using uitest::drawLog;
using uitest::UiTest;
using Windows::DWORD;
using Windows::XLocalButton;
using Windows::XWin;

// The target of the buttons' callbacks: counts the clicks and, when disableOnClick is set,
// disables that button from inside its own callback.
struct Clicks {
  int count = 0;
  XLocalButton* disableOnClick = nullptr;
  int click() {
    ++count;
    if (disableOnClick) disableOnClick->mState = XLocalButton::STATE_DISABLED;
    return 0;
  }
};

class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The table is static and shared by all buttons, so it is emptied before the records go in and
    // again in TearDown. A record holds the key, the place within the parent, the size, and the
    // images for normal, hover, pressed, disabled and focused; "three" leaves out the last two.
    auto& t = XLocalButton::button_hash_table;
    t.Clear();
    t.Parse("ok 10 20 40 16 n.tga h.tga p.tga d.tga f.tga");
    t.Parse("three 0 0 8 8 n3.tga h3.tga p3.tga");
    XRect r{100, 50, 300, 250};
    mParent = new XWin(&r);
    mMain->Add(mParent, false);
  }
  void TearDown() override {
    XLocalButton::button_hash_table.Clear();
    UiTest::TearDown();
  }
  XLocalButton* button(const char* key) {
    return XLocalButton::Create(makeFunctor(mClicks, &Clicks::click), key, mParent, false);
  }
  // One GUI pass.
  void pass() { XWin::RunGUI(); }
  // The last line drawn by one onDraw, or an empty string if it drew nothing. The log is cleared
  // first, so older drawing can't be taken for this window's.
  std::string drawn(XWin* w) {
    drawLog().clear();
    w->onDraw();
    return drawLog().empty() ? "" : drawLog().back();
  }
  XWin* mParent = nullptr;
  Clicks mClicks;
};

TEST_F(ButtonTest, PlacedFromTheTableAndDrawnByState) {
  XLocalButton* b = button("ok");
  // The record's 10,20 counts from the parent's corner at 100,50, which gives 110,70.
  EXPECT_EQ(b->mLeft, 110);
  EXPECT_EQ(b->mTop, 70);
  EXPECT_EQ(b->width(), 40);
  EXPECT_EQ(b->height(), 16);
  const char* sprites[] = {"n.tga", "h.tga", "p.tga", "d.tga"};
  // Ties the numeric values of the states to the order of the images in the record.
  for (int state = 0; state < 4; ++state) {
    b->mState = state;
    EXPECT_EQ(drawn(b), std::string("sprite ") + sprites[state] + " 110,70");
  }
  // The button is still in state 3, disabled, from the loop, yet the focused image is drawn: focus
  // goes before the state.
  XWin::focused = b;
  EXPECT_EQ(drawn(b), "sprite f.tga 110,70");
  // Without a focused image a focused button draws nothing.
  XLocalButton* three = button("three");
  XWin::focused = three;
  EXPECT_EQ(drawn(three), "");
  EXPECT_EQ(three->mDisabled, nullptr);
  // focused is static, so it is let go here and doesn't outlast this test's buttons.
  XWin::focused.reset();
}

TEST_F(ButtonTest, MissingKeyGivesAnEmptyButton) {
  testenv::takeLines();
  // A key without a record still gives a usable pointer, to a button of no size; the failure shows
  // in the log only.
  XLocalButton* b = button("nokey");
  EXPECT_EQ(b->width(), 0);
  EXPECT_EQ(logged(testenv::takeLines(), "Record for 'nokey' key not found!"), 1);
}

TEST_F(ButtonTest, ClicksThroughTheMouse) {
  struct Case {
    const char* name;
    bool leaveBeforeRelease;
    double releaseAfter;  // seconds after the press
    bool disabled;
    int clicks;
  };
  const Case cases[] = {
      {.name = "press and release over it",
       .leaveBeforeRelease = false,
       .releaseAfter = 0.1,
       .disabled = false,
       .clicks = 1},
      {.name = "leave and release within 0.5 s",
       .leaveBeforeRelease = true,
       .releaseAfter = 0.3,
       .disabled = false,
       .clicks = 1},
      {.name = "leave and release after 0.5 s",
       .leaveBeforeRelease = true,
       .releaseAfter = 0.6,
       .disabled = false,
       .clicks = 0},
      {.name = "disabled",
       .leaveBeforeRelease = false,
       .releaseAfter = 0.1,
       .disabled = true,
       .clicks = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mClicks.count = 0;
    XLocalButton* b = button("ok");
    if (c.disabled) b->mState = XLocalButton::STATE_DISABLED;
    setAppTime(10.0);
    // The press falls at 10.0 on both clocks. Later only the frame time moves, so a release at
    // 10.3 is within the half second and one at 10.6 is not.
    Windows::enTimer::m_lastFrameTime = 10.0f;
    // Enters the button with the mouse button up, so that the next call is a press over it and not
    // a drag from outside.
    mouse(120, 75, false);
    mouse(120, 75, true);
    pass();
    if (c.leaveBeforeRelease) {
      mouse(5, 5, true);
      // Leaving with the mouse button held keeps the click waiting instead of dropping it; a
      // disabled button never has one waiting.
      EXPECT_EQ(b->mClickPending, c.disabled ? 0u : 1u);
      pass();
    }
    Windows::enTimer::m_lastFrameTime = static_cast<float>(10.0 + c.releaseAfter);
    if (c.leaveBeforeRelease) {
      mouse(5, 5, false);
    } else {
      mouse(120, 75, false);
    }
    // Two passes, since the count must be right after both: a click that was waiting is delivered
    // once and not again on the next pass.
    pass();
    pass();
    EXPECT_EQ(mClicks.count, c.clicks);
    EXPECT_EQ(b->mState, c.disabled             ? XLocalButton::STATE_DISABLED
                         : c.leaveBeforeRelease ? XLocalButton::STATE_NORMAL
                                                : XLocalButton::STATE_HOVER);
    // Takes the mouse off the button before it goes, so the next case starts from outside again.
    mouse(5, 5, false);
    b->Remove();
  }
}

TEST_F(ButtonTest, ReleaseMovesThePressTimeBackAndACallbackMayDisable) {
  XLocalButton* b = button("ok");
  mClicks.disableOnClick = b;
  setAppTime(5.0);
  mouse(120, 75, false);
  mouse(120, 75, true);
  EXPECT_FLOAT_EQ(b->mPressTime, 5.0f);
  mouse(120, 75, false);
  // The release sets the press time two seconds back, from 5.0 to 3.0, which is beyond the half
  // second a waiting click is allowed.
  EXPECT_FLOAT_EQ(b->mPressTime, 3.0f);
  // No pass has run yet: a release over the button calls back from within the mouse event itself.
  EXPECT_EQ(mClicks.count, 1);
  // The state set by the callback has to survive the release, which would otherwise leave the
  // button in hover.
  EXPECT_EQ(b->mState, XLocalButton::STATE_DISABLED);
  EXPECT_EQ(b->mInCallback, 0u);
  // Buttons show no tooltip.
  b->SetToolTip("tip");
  b->mMouseInside = 1;
  // 600 ms is past the 500 after which other windows show their tip.
  uitest::clockNow() += 600;
  pass();
  EXPECT_EQ(b->mToolTip, nullptr);
}

class TipTest : public UiTest {};

TEST_F(TipTest, ShowsAfterRestHidesAfterFiveSecondsAlsoAcrossTheClockWrap) {
  // The second start is 256 ms before the 32-bit clock wraps, so 500 ms later it reads 244. The
  // times only work out if elapsed time is taken as an unsigned difference.
  for (DWORD start : {DWORD{1000}, DWORD{0xFFFFFF00u}}) {
    SCOPED_TRACE(start);
    uitest::clockNow() = start;
    XWin* w = child(mMain, {100, 100, 200, 120});
    w->SetToolTip("hello");
    mouse(150, 110, false);  // in: hover starts now
    struct Step {
      DWORD at;
      bool shown;
    };
    // Both limits count from the moment the mouse came to rest: the tip appears at 500 and goes at
    // 5000, not 5000 after it appeared. At 9000 it is still hidden, so resting on doesn't bring it
    // back.
    for (Step s : {Step{0, false}, Step{499, false}, Step{500, true}, Step{4999, true},
                   Step{5000, false}, Step{9000, false}}) {
      uitest::clockNow() = start + s.at;
      XWin::RunGUI();
      EXPECT_EQ(w->mToolTip != nullptr, s.shown) << s.at;
      if (s.at == 500) {
        ASSERT_NE(w->mToolTip, nullptr);
        // The tip lines up with the window's left edge, not with the mouse at 150.
        EXPECT_EQ(w->mToolTip->mLeft, 100);
        EXPECT_EQ(w->mToolTip->mTop, 89);
        EXPECT_EQ(w->mChildren.back().get(), w->mToolTip);
      }
    }
    // A movement restarts the rest; leaving removes the tip at once.
    mouse(151, 110, false);
    uitest::clockNow() += 600;
    XWin::RunGUI();
    EXPECT_NE(w->mToolTip, nullptr);
    // No pass is run after this, so the tip has to go within the mouse event.
    mouse(500, 500, false);
    EXPECT_EQ(w->mToolTip, nullptr);
    w->Remove();
  }
}

TEST_F(TipTest, SizeAndDrawing) {
  // 40 pixels of text at 6 a character would not divide; use a sized text.
  auto* tip = new Windows::XToolTip("abcdefg");  // 42 px in font10
  // The 42 pixels of text give a width of 48, which is three pieces of 16. The closing piece is
  // drawn at 10 + 48 = 58, so it lies outside the tip's own width.
  EXPECT_EQ(tip->mPieces, 3u);
  EXPECT_EQ(tip->width(), 48);
  EXPECT_EQ(tip->height(), 16);
  mMain->Add(tip, false);
  tip->MoveTo(10, 30);
  drawLog().clear();
  tip->onDraw();
  EXPECT_EQ(drawLog(), (std::vector<std::string>{"sprite 850e.tga 10,30", "sprite 850e.tga 26,30",
                                                 "sprite 850e.tga 42,30", "sprite 850f.tga 58,30",
                                                 "text 'abcdefg' 13,27 FF000000"}));
  tip->Remove();
}

class ProgressTest : public UiTest {};

TEST_F(ProgressTest, SegmentsPlaceAndTiles) {
  // Ten percent to a segment, rounded up: 45 gives 5 and even 1 percent lights one, while 0 lights
  // none.
  EXPECT_EQ(Windows::XProgressBar::SegmentCount(45), 5);
  EXPECT_EQ(Windows::XProgressBar::SegmentCount(100), 10);
  EXPECT_EQ(Windows::XProgressBar::SegmentCount(0), 0);
  EXPECT_EQ(Windows::XProgressBar::SegmentCount(1), 1);
  XWin::ShowProgressBar(Windows::PROGRESSBAR_LOADING, "pic.tga");
  Windows::XProgressBar* bar = XWin::progress_bar;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->mLeft, 150);
  EXPECT_EQ(bar->mTop, 472);
  EXPECT_EQ(bar->mTiles.size(), 70u);
  EXPECT_EQ(mEngine->toolkit()->progressBar(), bar);
  struct Case {
    int max, value, segments;
  };
  // The value is taken as a share of the maximum: 9 of 20 is 45 percent, hence 5 segments. 250 of
  // 100 stops at 10, and a maximum of 0 gives no segments instead of a division by zero.
  for (Case c :
       {Case{100, 45, 5}, Case{100, 100, 10}, Case{100, 250, 10}, Case{0, 50, 0}, Case{20, 9, 5}}) {
    XWin::nProgressBarMaxVal = c.max;
    XWin::UpdateProgressBar(c.value);
    drawLog().clear();
    bar->onDraw();
    EXPECT_EQ(logged(drawLog(), "8006.tga"), c.segments) << c.max << " " << c.value;
  }
  // The log still holds the drawing of the last case, 9 of 20.
  EXPECT_EQ(logged(drawLog(), "8004.tga"), 70);
  EXPECT_EQ(logged(drawLog(), "sprite 8006.tga 283,550"), 1);  // the first segment
  XWin::nProgressBarMaxVal = 100;
  XWin::nProgressBarCurVal = 9;
  XWin::IncProgressBarValue();
  EXPECT_EQ(XWin::nProgressBarCurVal, 10);
  EXPECT_EQ(bar->mPercent, 10);
  XWin::HideProgressBar();
  XWin::IncProgressBarValue();  // without a bar only the value changes
  EXPECT_EQ(XWin::nProgressBarCurVal, 11);
}

TEST_F(ProgressTest, ASecondBarReplacesTheFirst) {
  // Taken before any bar exists, to show at the end that both bars gave back their sprites.
  const int sprites = mGraphics.mLiveSprites;
  XWin::ShowProgressBar(Windows::PROGRESSBAR_PLAIN, nullptr);
  const size_t registered = XWin::reg_windows.size();
  testenv::takeLines();
  XWin::ShowProgressBar(Windows::PROGRESSBAR_LOADING, nullptr);
  // The failed check is logged but doesn't stop the call: the old bar goes and the new one takes
  // its place, so the number of registered windows stays the same.
  EXPECT_EQ(logged(testenv::takeLines(), "progress_bar == NULL"), 1);
  EXPECT_EQ(XWin::reg_windows.size(), registered);
  ASSERT_NE(XWin::progress_bar, nullptr);
  EXPECT_EQ(XWin::progress_bar->mTiles.size(), 70u);
  const std::string picture =
      static_cast<uitest::RecordingGraphics::Sprite*>(XWin::progress_bar->mPicture.get())->mName;
  // Without a picture name the loading bar picks one of these itself. Comparing as strings works
  // because the names have the same length.
  EXPECT_TRUE(picture >= "8100.tga" && picture <= "8105.tga") << picture;
  XWin::HideProgressBar();
  EXPECT_EQ(mGraphics.mLiveSprites, sprites);
}

class IconTest : public UiTest {};

TEST_F(IconTest, SizeHitTooltipAndTextOverImage) {
  mGraphics.sizes["unit.tga"] = {64, 32};
  auto* icon = new Windows::XIcon("unit.tga", "A unit");
  mMain->Add(icon, false);
  // The right and bottom edges are outside: at 64 wide, x = 63 still hits the icon and x = 64
  // falls through to the main window.
  XPoint in{63, 31}, out{64, 31};
  EXPECT_EQ(mMain->GetTopWindow(&in), icon);
  EXPECT_EQ(mMain->GetTopWindow(&out), mMain);
  icon->MoveTo(100, 100);
  mouse(110, 110, false);
  uitest::clockNow() += 500;
  XWin::RunGUI();
  ASSERT_NE(icon->mToolTip, nullptr);
  EXPECT_EQ(icon->mToolTip->mTop, 89);
  icon->Remove();

  mGraphics.missing.insert("gone.tga");
  testenv::takeLines();
  auto* none = new Windows::XIcon("gone.tga", nullptr);
  EXPECT_EQ(none->width(), 0);
  EXPECT_EQ(logged(testenv::takeLines(), "Failed to load texture! (gone.tga)"), 1);
  // This icon was never added to a parent, so it is ended with Invalidate and not with Remove.
  none->Invalidate();

  auto* ti = new Windows::XTextIcon("12", "unit.tga", nullptr);
  mMain->Add(ti, false);
  drawLog().clear();
  ti->onDraw();
  EXPECT_EQ(drawLog(), (std::vector<std::string>{"sprite unit.tga 0,0", "text '12' 0,0 00000000"}));
  ti->SetText("1234");
  // SetText measures the new text again: four characters of 7 pixels make 28.
  EXPECT_EQ(ti->mText->width(), 28);
  EXPECT_EQ(ti->mText->height(), 16);
  ti->Remove();
}

TEST(EngineText, ColoursWithoutAlphaDrawOpaque) {
  auto* s = new Windows::enString;
  std::unique_ptr<Windows::XUiString> text = Windows::XEngineGraphics::wrap(s);
  text->setColour(0xFFFF00);
  // A reference into the string that was wrapped, so it shows each later setColour as well. It
  // holds only while that string lives.
  const auto& e = s->mShadingGroup.material.Emissive;
  // An alpha byte of 0 is taken as opaque, so plain RGB colours are visible; any other alpha is
  // kept, as 0x80 below gives 128/255.
  EXPECT_FLOAT_EQ(e.a, 1.0f);
  EXPECT_FLOAT_EQ(e.r, 1.0f);
  EXPECT_FLOAT_EQ(e.b, 0.0f);
  text->setColour(0x80000000u);
  EXPECT_NEAR(e.a, 128.0f / 255.0f, 1e-6);
}

}  // namespace
