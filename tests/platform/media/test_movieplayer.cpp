// Intro movies: a generated AVI plays over a game window on the display;
// colours, centring and enlargement read back from the drawn frames; clicks
// and keys; the facade's results and log lines; the enlargement steps.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_game_window.h"
#include "movie_fixture.h"
#include "platform/base/logging.h"
#include "platform/media/movieplayer.h"
#include "platform/shell/entry.h"
#include "platform/shell/mainqueue.h"
#include "platform/shell/mainthread.h"
#include "platform/window/gamewindow.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using media_test::Rgb;
using Quarn::NSSize;
using Windows::CPlayWnd;

// Checks the arithmetic of movie enlargement and key reasons, then plays a short generated AVI
// through CPlayWnd over a fake game window. The movie is written once for the suite, while SDL,
// the run loop and the game window are set up anew for each test. A test opens the clip, plays it
// with a call that returns when the movie ends or is stopped, and closes it. Colours are sampled
// by a frame hook as frames are drawn, and clicks and keys come from a second thread, because the
// test thread is busy playing.
TEST(ScaleSizeNicelyTest, HalfStepsThatFit) {
  struct Case {
    NSSize size;
    // Zero means no limit, so cases that name neither scale are held by the bounds alone.
    int minScale = 0;
    // The upper limit itself is excluded: 100 x 100 with a limit of 3 stops at 2.5, although 300 x
    // 300 would fit. With both limits at 3 no step is left and the size stays as it is.
    int maxScale = 0;
    NSSize bounds;
    NSSize expected;
  };
  const Case cases[] = {
      {.size = {320, 240}, .bounds = {800, 600}, .expected = {800, 600}},  // 2.5, equal fits
      {.size = {600, 400}, .bounds = {800, 600}, .expected = {600, 400}},  // 1.5 too wide
      {.size = {900, 700}, .bounds = {800, 600}, .expected = {900, 700}},  // larger: unchanged
      {.size = {200, 100}, .bounds = {800, 600}, .expected = {800, 400}},  // 4.0
      {.size = {100, 100}, .maxScale = 3, .bounds = {800, 600}, .expected = {250, 250}},
      {.size = {100, 100},
       .minScale = 3,
       .maxScale = 3,
       .bounds = {800, 600},
       .expected = {100, 100}},
      {.size = {100, 100}, .minScale = 2, .bounds = {800, 600}, .expected = {600, 600}},
  };
  for (const Case& c : cases) {
    NSSize got = Quarn::scaleSizeNicely(c.size, c.minScale, c.maxScale, c.bounds);
    EXPECT_FLOAT_EQ(got.width, c.expected.width) << c.size.width << "x" << c.size.height;
    EXPECT_FLOAT_EQ(got.height, c.expected.height) << c.size.width << "x" << c.size.height;
  }
  EXPECT_EQ(Quarn::stopReasonForKey(SDLK_ESCAPE), 2);
  EXPECT_EQ(Quarn::stopReasonForKey(SDLK_RETURN), 4);
  EXPECT_EQ(Quarn::stopReasonForKey(SDLK_SPACE), 8);
  // 30 is 2 + 4 + 8 + 16, so this key's value contains the bits of the three keys above.
  EXPECT_EQ(Quarn::stopReasonForKey(SDLK_a), 30);
}

using media_test::FakeGameWindow;

// Guards appends to the lines, since events are sent from a second thread and a line logged there
// would reach the same sink.
std::mutex gLogLock;
std::vector<std::string> gLogLines;
void captureMovieLine(const char* line) {
  std::lock_guard<std::mutex> guard(gLogLock);
  gLogLines.push_back(line);
}

class MovieTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("tessarch_movie_" + std::to_string(getpid()));
    fs::create_directories(dir);
    moviePath = (dir / "intro.avi").string();
    // One colour for each frame, so the five entries of kColours make a movie of five frames.
    ASSERT_TRUE(media_test::writeAviMovie(moviePath, media_test::MovieSpec{.colours = kColours}));
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!std::getenv("TESSARCH_KEEP_FRAMES")) fs::remove_all(dir, ec);
  }
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The test thread is the main thread: window calls run inline.
    Quarn::setMainThreadLoop(&loop);
    game = std::make_unique<FakeGameWindow>();
    Quarn::setGameWindowWrapper(game.get());
    gLogLines.clear();
    Quarn::setLogSink(&captureMovieLine);
  }
  void TearDown() override {
    // Closes the player before the game window it covers goes away. Some tests have closed theirs
    // already, so CloseClip must do nothing when there is no player.
    CPlayWnd::CloseClip();
    Quarn::setLogSink(nullptr);
    Quarn::setGameWindowWrapper(nullptr);
    game.reset();
    Quarn::setMainThreadLoop(nullptr);
    SDL_Quit();
  }

  // The cast is unchecked. The result is null while no clip is open and must be fetched again
  // after each OpenClip.
  Quarn::RealMoviePlayer* player() { return static_cast<Quarn::RealMoviePlayer*>(CPlayWnd::ghApp); }

  static inline const std::vector<Rgb> kColours = {
      {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 255, 255}};
  static fs::path dir;
  static std::string moviePath;
  Quarn::RunLoop loop;
  std::unique_ptr<FakeGameWindow> game;
};

fs::path MovieTest::dir;
std::string MovieTest::moviePath;

// Takes y from the top, as the tests think of it, and converts it to OpenGL's rows from the
// bottom: 50 in a height of 600 reads row 549. The window's context must be current, as it is
// inside the frame hook.
std::array<int, 3> pixelAt(int x, int yFromTop, int height) {
  unsigned char p[4] = {};
  glReadPixels(x, height - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

void expectColour(const std::array<int, 3>& got, const Rgb& want, const char* where, int frame) {
  for (int i = 0; i < 3; ++i) {
    // Twelve levels of 255 allow for small differences between the colour written and the one
    // drawn.
    EXPECT_NEAR(got[i], want[i], 12) << where << " of frame " << frame << " channel " << i;
  }
}

TEST_F(MovieTest, PlaysCentredAndEnlargedToItsEnd) {
  // A copy, because the separators are changed in place and the other tests share moviePath.
  std::string winPath = moviePath;  // the game gives "\" separators
  for (char& c : winPath) {
    if (c == '/') c = '\\';
  }
  ASSERT_EQ(CPlayWnd::OpenClip(winPath.data()), 1);
  EXPECT_FLOAT_EQ(player()->naturalSize().width, 200);
  std::vector<std::array<std::array<int, 3>, 4>> seen;
  // Runs inside PlayMovieInWindow, once for each frame drawn, and refers to locals of this test.
  player()->setFrameHook([&](int frame) {
    // Movie 200 x 100 at factor 4: 800 x 400, 100 rows of black above and below.
    seen.push_back({pixelAt(400, 50, 600), pixelAt(400, 150, 600), pixelAt(400, 450, 600),
                    pixelAt(400, 550, 600)});
    if (frame == 2) {
      std::vector<unsigned char> rgba(800 * 600 * 4);
      glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      stbi_flip_vertically_on_write(1);
      stbi_write_png((dir / "movie_frame2.png").c_str(), 800, 600, 4, rgba.data(), 800 * 4);
    }
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CPlayWnd::PlayMovieInWindow(nullptr), 1);
  auto took = std::chrono::steady_clock::now() - start;
  // Five frames take 500 ms; the bound leaves 50 ms for timing differences.
  EXPECT_GE(took, 450ms);  // five frames at 10 per second
  EXPECT_FLOAT_EQ(player()->shownSize().width, 800);
  EXPECT_FLOAT_EQ(player()->shownSize().height, 400);
  // One sample set per frame. It ends the test on a mismatch, because the loop indexes kColours by
  // the same number.
  ASSERT_EQ(seen.size(), kColours.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    expectColour(seen[i][0], Rgb{0, 0, 0}, "band above", static_cast<int>(i));
    expectColour(seen[i][1], kColours[i], "top half", static_cast<int>(i));
    // The movie's lower half is the same grey in each frame; only the upper half changes colour.
    expectColour(seen[i][2], Rgb{128, 128, 128}, "bottom half", static_cast<int>(i));
    expectColour(seen[i][3], Rgb{0, 0, 0}, "band below", static_cast<int>(i));
  }
  // The movie window lies exactly over the game window and stays until closed.
  ASSERT_NE(player()->movieWindow(), nullptr);
  Quarn::NSRect f = player()->movieWindow()->window()->frame();
  EXPECT_EQ(f.width, 800);
  EXPECT_EQ(f.height, 600);
  EXPECT_TRUE(player()->movieWindow()->window()->isVisible());
  EXPECT_EQ(CPlayWnd::isStopped(), 1);
  CPlayWnd::CloseClip();
  EXPECT_EQ(CPlayWnd::ghApp, nullptr);
  // With no player open the result is 0, unlike the -1 of a player whose file failed.
  EXPECT_EQ(CPlayWnd::PlayMovieInWindow(nullptr), 0);  // no dangling player
}

// Sends an event to the movie window the way the main thread's event loop
// does, from another thread, once the movie plays.
void sendLater(Quarn::RealMoviePlayer* p, SDL_Event event, std::atomic<bool>* sent) {
  // The wait puts the event well inside the movie's half second, after playing has begun and
  // before it ends.
  std::this_thread::sleep_for(150ms);
  Quarn::GameSubWindow* w = p->movieWindow() ? p->movieWindow()->window() : nullptr;
  // The caller's flag is set even if there was no window, so it tells that the thread got to its
  // end, not that the event arrived.
  if (w) {
    // Key and button events keep the window id at the same place in the union, so this serves
    // both.
    event.button.windowID = w->windowID();
    w->sendEvent_(event);
  }
  *sent = true;
}

TEST_F(MovieTest, ClickStopsASkippableMovieOnly) {
  struct Case {
    const char* name;
    Uint32 eventType;
    bool skippable;
    // 0 means that a click stopped the movie, 1 that it played to its end; the Escape key sent
    // during play does not stop it.
    int result;
  };
  const Case cases[] = {
      {.name = "click, skippable",
       .eventType = SDL_MOUSEBUTTONDOWN,
       .skippable = true,
       .result = 0},
      {.name = "click, not skippable",
       .eventType = SDL_MOUSEBUTTONDOWN,
       .skippable = false,
       .result = 1},
      {.name = "key, skippable", .eventType = SDL_KEYDOWN, .skippable = true, .result = 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(CPlayWnd::OpenClip(moviePath.data()), 1);
    player()->show();  // the window exists before the event is sent
    SDL_Event event{};
    event.type = c.eventType;
    // Meant for the key case. In the click cases these bytes belong to the button event, whose
    // position does not matter here.
    event.key.keysym.sym = SDLK_ESCAPE;
    std::atomic<bool> sent{false};
    std::thread sender(sendLater, player(), event, &sent);
    // A non-null argument makes the movie skippable. It is an array because the call takes a
    // writable char pointer.
    char skip[] = "skip";
    auto start = std::chrono::steady_clock::now();
    int result = CPlayWnd::PlayMovieInWindow(c.skippable ? skip : nullptr);
    auto took = std::chrono::steady_clock::now() - start;
    // The sender uses the player's window, so it has to finish before CloseClip below.
    sender.join();
    EXPECT_TRUE(sent.load()) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(player()->stopReasons(), Quarn::kStopClick);
    } else {
      EXPECT_GE(took, 450ms) << c.name;  // played to its end
    }
    CPlayWnd::CloseClip();
  }
}

TEST_F(MovieTest, MissingAndDamagedFiles) {
  EXPECT_EQ(CPlayWnd::OpenClip((dir / "none.avi").string().data()), 0);
  EXPECT_TRUE(gLogLines.empty());
  std::string damaged = (dir / "damaged.avi").string();
  // Starts with the same four letters as an AVI, but no valid movie follows, so it is the opening
  // that fails and not the search for the file.
  std::ofstream(damaged) << "RIFF not really a movie";
  EXPECT_EQ(CPlayWnd::OpenClip(damaged.data()), 0);
  ASSERT_EQ(gLogLines.size(), 1u);
  EXPECT_NE(gLogLines[0].find("NewMovieFromFile failed"), std::string::npos) << gLogLines[0];
  // rfind with position 0 matches only at the start of the line, so the line must begin with
  // ERROR.
  EXPECT_EQ(gLogLines[0].rfind("ERROR", 0), 0u) << gLogLines[0];
  // A player whose file failed stays, and cannot play.
  EXPECT_EQ(CPlayWnd::PlayMovieInWindow(nullptr), -1);
}

// A movie file is read as a movie container and nothing else: a list that
// names other files or addresses is refused, though what it names would play.
TEST_F(MovieTest, ListsOfOtherFilesAreRefused) {
  // Both lists name intro.avi, which lies in the same directory, so a refusal cannot come from a
  // missing target. The second one also carries a movie's file extension.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"concat.avi", "ffconcat version 1.0\nfile 'intro.avi'\n"},
      {"playlist.mov", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nintro.avi\n#EXT-X-ENDLIST\n"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, as exactly one line per refused file is expected.
    gLogLines.clear();
    const std::string path = (dir / c.name).string();
    std::ofstream(path) << c.text;
    EXPECT_EQ(CPlayWnd::OpenClip(const_cast<char*>(path.c_str())), 0) << c.name;
    ASSERT_EQ(gLogLines.size(), 1u) << c.name;
    EXPECT_NE(gLogLines[0].find("NewMovieFromFile failed"), std::string::npos) << gLogLines[0];
    // A player whose file was refused stays in place, so it is closed before the next case.
    CPlayWnd::CloseClip();
  }
  // The movie those lists name opens.
  EXPECT_EQ(CPlayWnd::OpenClip(moviePath.data()), 1);
}

}  // namespace
