// The intro at start-up on the display: whether clips or the logo screens
// come, "SkipIntroAllowed" after every start, a generated clip that plays
// and that a click stops (which skips the story too), and a clip the player
// cannot open, which ends the clips and brings the logo screens.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "frontend/intro.h"
#include "media/fake_game_window.h"
#include "media/movie_fixture.h"
#include "platform/media/movieplayer.h"
#include "platform/settings/profile.h"
#include "platform/shell/entry.h"
#include "platform/shell/mainqueue.h"
#include "platform/shell/mainthread.h"
#include "platform/window/gamewindow.h"
#include "settings_env.h"
#include "testsupport/glharness.h"

namespace {

using namespace Windows;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using media_test::FakeGameWindow;

class GlIntro : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    fs::current_path(mRoot);
    fs::create_directories("data");
    // SDL's video and the OpenGL driver stay up for the whole run, as for
    // every display test of the executable.
    REQUIRE_DISPLAY();
    // The test thread is the main thread: window calls run inline.
    Quarn::setMainThreadLoop(&mLoop);
    mGame = std::make_unique<FakeGameWindow>();
    Quarn::setGameWindowWrapper(mGame.get());
  }
  void TearDown() override {
    CPlayWnd::CloseClip();
    Quarn::setGameWindowWrapper(nullptr);
    mGame.reset();
    Quarn::setMainThreadLoop(nullptr);
    SettingsTest::TearDown();
  }
  // A clip of the given frames at ten a second.
  static void writeClip(const char* file, int frames) {
    media_test::MovieSpec spec;
    spec.colours.assign(frames, media_test::Rgb{200, 40, 40});
    ASSERT_TRUE(media_test::writeAviMovie(file, spec));
  }
  // Logged so far (from any thread), without taking the lines.
  static bool loggedNow(const std::string& text) {
    std::lock_guard<std::mutex> lock(testenv::linesMutex());
    return logged(testenv::capturedLines(), text);
  }
  static bool logged(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  Quarn::RunLoop mLoop;
  std::unique_ptr<FakeGameWindow> mGame;
};

TEST_F(GlIntro, ClipsOrLogoScreensAndSkippingAllowedAfterEveryStart) {
  struct Case {
    const char* name;
    int skipAll;
    bool probeOpens;
    int codecOblom;
  };
  for (const Case& c :
       {Case{.name = "no clip", .skipAll = 0, .probeOpens = false, .codecOblom = 1},
        Case{.name = "SkipAll", .skipAll = 1, .probeOpens = false, .codecOblom = 0},
        Case{
            .name = "SkipAll with the probe", .skipAll = 1, .probeOpens = true, .codecOblom = 0}}) {
    SCOPED_TRACE(c.name);
    enVelkorProfile::WriteInt("Graphix", "SkipIntroAllowed", 0);
    enVelkorProfile::WriteInt("Graphix", "SkipAll", c.skipAll);
    XIntroState state;
    startIntro(state, c.probeOpens);
    EXPECT_EQ(state.codecOblom, c.codecOblom);
    EXPECT_EQ(state.isSkipStory, 0);
    EXPECT_EQ(state.isSkipEnabled, 1);
    EXPECT_EQ(enVelkorProfile::GetInt("Graphix", "SkipIntroAllowed", 0), 1);
    EXPECT_FALSE(logged(testenv::takeLines(), "clip "));
  }
  // The probe is the one file "./data/intro.avi".
  EXPECT_FALSE(FileOpens(kIntroProbe));
  writeClip("data/intro.avi", 1);
  EXPECT_TRUE(FileOpens(kIntroProbe));
}

TEST_F(GlIntro, ClipPlaysAndAClickStopsItAndTheStory) {
  writeClip("data/extra2.mov", 3);
  // Long enough that the click lands while it plays, however slow the run.
  writeClip("data/intro.avi", 600);
  enVelkorProfile::WriteInt("Graphix", "SkipAll", 0);
  std::thread clicker([] {
    // Clicks on the last clip's window while it plays. A click that comes
    // before the player starts listening is lost: the next one, a second
    // later, lands; the clip ends (and its player goes) only after a click.
    for (int i = 0; i < 6000 && !loggedNow("clip data\\intro.avi"); ++i) {
      auto* player = static_cast<Quarn::RealMoviePlayer*>(CPlayWnd::ghApp);
      Quarn::GameSubWindow* w =
          player && player->movieWindow() ? player->movieWindow()->window() : nullptr;
      if (w && loggedNow("clip data\\extra2.mov played")) {
        SDL_Event click{};
        click.type = SDL_MOUSEBUTTONDOWN;
        click.button.windowID = w->windowID();
        w->sendEvent_(click);
        std::this_thread::sleep_for(1s);
      }
      std::this_thread::sleep_for(10ms);
    }
  });
  XIntroState state;
  startIntro(state, FileOpens(kIntroProbe));
  clicker.join();
  const auto lines = testenv::takeLines();
  EXPECT_TRUE(logged(lines, "clip data\\extra2.mov played"));
  EXPECT_TRUE(logged(lines, "clip data\\intro.avi stopped"));
  EXPECT_EQ(state.isSkipStory, 1);
  EXPECT_EQ(state.codecOblom, 0);
  EXPECT_EQ(CPlayWnd::ghApp, nullptr);
}

TEST_F(GlIntro, ClipThePlayerCannotOpenEndsTheClipsForTheLogoScreens) {
  std::ofstream("data/extra1.mov") << "not a movie";
  writeClip("data/intro.avi", 3);
  XIntroState state;
  state.isSkipEnabled = 1;
  playIntroVideo(state);
  const auto lines = testenv::takeLines();
  EXPECT_EQ(state.codecOblom, 1);
  EXPECT_EQ(state.isSkipStory, 0);
  EXPECT_TRUE(logged(lines, "clip data\\extra1.mov cannot be played"));
  EXPECT_FALSE(logged(lines, "clip data\\intro.avi"));
}

}  // namespace
