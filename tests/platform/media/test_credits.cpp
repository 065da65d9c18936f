// The credits panel: the document's text, the delay and speed of the
// scrolling, a hand scroll stopping it, closing and showing again; the
// drawn panel is saved as a PNG.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/credits/credits.h"
#include "platform/shell/mainqueue.h"
#include "platform/window/gamewindow.h"

namespace {

namespace fs = std::filesystem;
using Quarn::CreditsLine;

// Checks the conversion of HTML to credits lines by itself, then drives a real credits panel over
// a borderless parent window. In the panel tests the clock is fakeClock, so the distance scrolled
// follows from the values put in gNow, and the tests call scroll_ themselves instead of waiting
// for the timer. Wheel and button events are built by hand and handed to the panel's window. The
// fixture writes the document and sets the resource path before a test calls go_, which shows the
// panel.
TEST(CreditsTextTest, DocumentBecomesLines) {
  struct Case {
    const char* html;
    // An empty string stands for a blank line: a heading followed by a paragraph gives three
    // entries, while br and list items give neighbouring lines with nothing between them.
    std::vector<std::string> lines;
    // Needs one flag for each entry of lines, because the loop below uses the same index for both.
    std::vector<bool> headings;
  };
  // clang-format off
  const Case cases[] = {
      {.html = "<h1>Title</h1><p>One &amp; two</p>", .lines = {"Title", "", "One & two"},
       .headings = {true, false, false}},
      {.html = "<head><title>x</title><style>p{}</style></head><body>a<br>b</body>",
       .lines = {"a", "b"}, .headings = {false, false}},
      {.html = "<p>  lots   of\n space </p><!-- <p>hidden</p> --><script>no</script>",
       .lines = {"lots of space"}, .headings = {false}},
      {.html = "x &#65;&#x42; &lt;&gt; &unknown; &", .lines = {"x AB <> &unknown; &"},
       .headings = {false}},
      {.html = "<ul><li>one</li><li>two &mdash; three</li></ul>", .lines = {"one", "two - three"},
       .headings = {false, false}},
      {.html = "unclosed <p", .lines = {"unclosed"}, .headings = {false}},
      {.html = "", .lines = {}, .headings = {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::vector<CreditsLine> got = Quarn::creditsLinesFromHtml(c.html);
    // A wrong count ends the test here, so the loop below cannot index past the expected lines.
    ASSERT_EQ(got.size(), c.lines.size()) << c.html;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.lines[i]) << c.html;
      EXPECT_EQ(got[i].heading, c.headings[i]) << c.html << " line " << i;
    }
  }
}

// Time in seconds as the panel sees it. It lives at file scope because mClock takes the address of
// a plain function, which cannot capture a value.
double gNow = 0;
double fakeClock() {
  return gNow;
}

class CreditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs that overlap from writing into each other's directory.
    dir = fs::temp_directory_path() / ("tessarch_credits_" + std::to_string(getpid()));
    fs::create_directories(dir / "data" / "mac");
    std::ofstream doc(dir / "data" / "mac" / "credits.html");
    doc << "<html><body><h1>Credits</h1>";
    // Forty paragraphs make the text taller than the panel; the offsets of 120 and 140 and the
    // positive maxOffset in the scrolling test depend on that.
    for (int i = 1; i <= 40; ++i) doc << "<p>Line number " << i << " of the credits</p>";
    doc << "</body></html>";
    // Closing flushes the text to disk before the panel reads it.
    doc.close();
    Quarn::setResourcesPath(dir.c_str());
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Quarn::gRunLoopNS.store(&loop);
    parent = std::make_unique<Quarn::GameSubWindow>(Quarn::NSRect{100, 50, 800, 600},
                                                    SDL_WINDOW_BORDERLESS);
    parent->orderFront_(nullptr);
    box.mClock = &fakeClock;
  }
  void TearDown() override {
    // Closes the panel while its run loop and parent still exist. A test may have closed it
    // already, so done_ has to accept a second call.
    box.done_(nullptr);
    Quarn::gRunLoopNS.store(nullptr);
    parent.reset();
    std::error_code ec;
    if (!std::getenv("TESSARCH_KEEP_FRAMES")) fs::remove_all(dir, ec);
  }

  // Draws the panel once and reads the pixels from the frame hook, while the drawing is still in
  // progress.
  void savePanel(const char* name) {
    int width = Quarn::CreditsPanel::kWidth, height = Quarn::CreditsPanel::kHeight;
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    box.window()->setFrameHook(
        [&] { glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data()); });
    box.window()->draw();
    // The hook refers to locals of this method, so it must be gone before the method returns.
    box.window()->setFrameHook(nullptr);
    // OpenGL returns the bottom row first and a PNG starts with the top row.
    stbi_flip_vertically_on_write(1);
    stbi_write_png((dir / name).c_str(), width, height, 4, rgba.data(), width * 4);
    // Text was drawn: the text area holds light pixels.
    int light = 0;
    // Adds one for each pixel whose red and green are both above 200.
    for (size_t i = 0; i < rgba.size(); i += 4) light += rgba[i] > 200 && rgba[i + 1] > 200;
    EXPECT_GT(light, 500);
  }

  fs::path dir;
  Quarn::RunLoop loop;
  std::unique_ptr<Quarn::GameSubWindow> parent;
  Quarn::ScrollyAboutBox box;
};

TEST_F(CreditsTest, ScrollsTenPointsASecondAfterSevenSeconds) {
  box.go_(parent.get());
  ASSERT_NE(box.window(), nullptr);
  ASSERT_NE(box.text(), nullptr);
  EXPECT_TRUE(box.window()->isVisible());
  EXPECT_EQ(box.text()->lines().front().text, "Credits");
  EXPECT_TRUE(box.text()->lines().front().heading);
  // A sheet: top centre of the parent's content.
  Quarn::NSRect f = box.window()->window()->frame();
  // Half of the width left over on each side centres the panel; the parent starts at x 100.
  EXPECT_FLOAT_EQ(f.x, 100 + (800 - Quarn::CreditsPanel::kWidth) / 2.0f);
  // Window y grows upwards, so the parent's top edge is 50 + 600 = 650.
  EXPECT_FLOAT_EQ(f.y + f.height, 650);

  // Nothing fires before 7 seconds.
  ASSERT_TRUE(box.timer() && box.timer()->isValid());
  // Returns the milliseconds until the next timer is due. The 100 ms of slack below 7000 cover the
  // time spent since go_.
  int waitMs = loop.fireDueTimers(20000);
  EXPECT_GT(waitMs, 6900);
  EXPECT_LE(waitMs, 7000);
  EXPECT_FLOAT_EQ(box.text()->offset(), 0);

  gNow = 100;
  box.scroll_(box.timer().get());  // first step: the clock starts
  EXPECT_FLOAT_EQ(box.text()->offset(), 0);
  gNow = 112;
  box.scroll_(box.timer().get());
  // 12 seconds after the first step, at 10 points a second.
  EXPECT_FLOAT_EQ(box.text()->offset(), 120);
  EXPECT_FLOAT_EQ(box.scrollPos(), 120);
  savePanel("credits_12s.png");

  // The user turns the wheel: automatic scrolling stops, the text stays.
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // One wheel notch towards the user moves the text 20 points further, from 120 to 140.
  wheel.wheel.y = -1;
  box.window()->window()->sendEvent_(wheel);
  EXPECT_FLOAT_EQ(box.text()->offset(), 140);
  gNow = 113;
  // A second has passed, so a running scroll would add ten points; the offset holds at 140 and the
  // timer is invalid afterwards.
  box.scroll_(box.timer().get());
  EXPECT_FALSE(box.timer()->isValid());
  EXPECT_FLOAT_EQ(box.text()->offset(), 140);

  // Closing and showing again starts at the top with a new timer.
  box.done_(nullptr);
  EXPECT_FALSE(box.window()->isVisible());
  box.go_(parent.get());
  EXPECT_FLOAT_EQ(box.text()->offset(), 0);
  ASSERT_TRUE(box.timer()->isValid());
  gNow = 200;
  box.scroll_(box.timer().get());
  gNow = 205;
  box.scroll_(box.timer().get());
  // Time counts from the first step after go_, at 200, so five seconds give 50 points and nothing
  // is left of the earlier run.
  EXPECT_FLOAT_EQ(box.text()->offset(), 50);

  // At the end of the text it stays at the largest offset and keeps firing.
  gNow = 10000;
  // 9800 seconds would mean 98000 points; the offset is held to maxOffset instead.
  box.scroll_(box.timer().get());
  EXPECT_FLOAT_EQ(box.text()->offset(), box.text()->maxOffset());
  EXPECT_GT(box.text()->maxOffset(), 0);
  gNow = 10001;
  box.scroll_(box.timer().get());
  EXPECT_TRUE(box.timer()->isValid());
}

TEST_F(CreditsTest, CloseButtonAndMissingDocument) {
  // SetUp has just written the document, so it must go before go_ looks for it.
  fs::remove(dir / "data" / "mac" / "credits.html");
  box.go_(parent.get());
  ASSERT_NE(box.text(), nullptr);
  ASSERT_EQ(box.text()->lines().size(), 1u);
  EXPECT_EQ(box.text()->lines()[0].text, "The credits document is missing.");
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  // Five points in from the button's corner, in window coordinates.
  click.button.x = Quarn::CreditsPanel::kCloseButton.x + 5;
  click.button.y = Quarn::CreditsPanel::kCloseButton.y + 5;
  box.window()->window()->sendEvent_(click);
  EXPECT_FALSE(box.window()->isVisible());
  EXPECT_FALSE(box.timer()->isValid());
}

}  // namespace
