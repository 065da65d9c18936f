// Start-up, game thread, quit protocol, hiding and activation of the
// application shell, run in a child process (tessarch_shell_child), and the
// shell's pieces that need no event loop.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/appdelegate.h"
#include "platform/base/hooks.h"
#include "platform/base/logging.h"
#include "platform/shell/entry.h"
#include "platform/shell/windowcore.h"
#include "platform/window/gamewindow.h"

// Starts the shell child under a named scenario, collects what it prints through one pipe, and
// judges the run by the marker lines beginning with @, by their order and by the exit status.
// ShellChildTest::run does the spawning, reading and reaping, and hands back a ChildResult; the
// fixture gives the run a temporary resources folder and a config folder of its own. The later
// tests call the shell's classes directly in this process, replacing the clock, the platform hooks
// or the screen bounds, so they must undo whatever would outlive them.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ChildResult {
  int exitStatus = -1;  // -1: killed or did not end in time
  bool timedOut = false;
  double seconds = 0;
  std::string output;  // stdout and stderr together

  // The search is for a plain substring, so a test can look for part of a marker line and ignore
  // values that vary from run to run.
  bool has(const std::string& text) const { return output.find(text) != std::string::npos; }
  // Position of a line's text, npos when missing.
  size_t at(const std::string& text, size_t from = 0) const { return output.find(text, from); }
};

class ShellChildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tessarch-shell-XXXXXX";
    // A fatal failure in SetUp also skips the test body, so no child runs without its folders.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
    mResources = mRoot / "resources";
    fs::create_directories(mResources);
    fs::create_directories(mRoot / "config");
    // The child reads this list to learn which folders to make. The nested third entry has two
    // missing parents, which shows whether they are created as well.
    std::ofstream(mResources / "defaults.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>dataDirs</key>
  <array>
    <string>save</string>
    <string>savegame</string>
    <string>replays/deep/er</string>
  </array>
</dict>
</plist>
)";
  }

  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports trouble without throwing, so a failed removal does not fail
    // the test.
    fs::remove_all(mRoot, ec);
  }

  // Runs the child with the scenario; onStart gets the pid and the output
  // read so far, every 50 ms, until it returns true.
  ChildResult run(const std::string& scenario, const std::string& resources = "",
                  std::function<bool(pid_t, const std::string&)> onOutput = nullptr,
                  int timeoutSeconds = 60) {
    ChildResult result;
    // Going through a map leaves one value per name, so the three settings below replace inherited
    // ones rather than standing beside them as duplicates.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string kv(*e);
      size_t eq = kv.find('=');
      if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    // An empty argument means the fixture's own folder, passed with a trailing slash. A caller
    // that names another folder must add the slash itself.
    env["TESSARCH_RESOURCES"] = resources.empty() ? (mResources.string() + "/") : resources;
    env["XDG_CONFIG_HOME"] = (mRoot / "config").string();
    // OpenAL's null driver lets the child run on a machine without a sound device.
    env["ALSOFT_DRIVERS"] = "null";
    std::vector<std::string> envStrings;
    for (auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp;
    // The pointers refer into envStrings, so that vector must be complete before this loop and
    // stay unchanged until the spawn; growing it could move the strings. The closing null ends the
    // list, as posix_spawn requires.
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams go into the same pipe, which keeps the child's messages and any sanitizer
    // report in one text.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string path = TESSARCH_SHELL_CHILD;
    std::vector<char*> argv{path.data(), const_cast<char*>(scenario.c_str()), nullptr};
    pid_t pid = 0;
    auto start = std::chrono::steady_clock::now();
    int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end. While it stays open, read never reports end of file
    // and the loop below could not finish.
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      ADD_FAILURE() << "cannot start " << path;
      return result;
    }
    // Without O_NONBLOCK the inner read loop would block as soon as the pipe ran empty, and
    // neither the callback nor the time limit would get a turn.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    bool watching = static_cast<bool>(onOutput);
    int status = 0;
    bool ended = false;
    for (;;) {
      // The 50 ms limit wakes the loop even when the child is silent, so its end and the timeout
      // are still noticed.
      pollfd p{fds[0], POLLIN, 0};
      poll(&p, 1, 50);
      char buf[4096];
      ssize_t n;
      while ((n = read(fds[0], buf, sizeof buf)) > 0) result.output.append(buf, n);
      // Once the callback returns true it is not called again, so an action such as sending a
      // signal happens once.
      if (watching && onOutput(pid, result.output)) watching = false;
      // WNOHANG only looks whether the child has ended. The ended flag keeps a child that is
      // already reaped from being waited for a second time.
      if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
      // Both conditions are needed: the child may end with output still in the pipe. A read of 0
      // means all write ends are closed and everything was taken, while -1 means only that nothing
      // is there at the moment.
      if (ended && n == 0) break;
      double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (!ended && elapsed > timeoutSeconds) {
        kill(pid, SIGKILL);
        // This wait may block because SIGKILL cannot be caught. It reaps the child, and the loop
        // then goes on to collect the output that is left.
        waitpid(pid, &status, 0);
        result.timedOut = true;
        ended = true;
      }
    }
    close(fds[0]);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A child that was killed by a signal or ran out of time keeps the status -1, so it cannot be
    // mistaken for one that returned 0.
    if (!result.timedOut && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    return result;
  }

  fs::path mRoot;
  fs::path mResources;
};

// A macro rather than a function, so a failure is reported at the line of the test that used it.
// The argument is evaluated many times and should be a plain variable. Sanitizer reports are
// searched for in the text as well as relying on the exit status.
#define EXPECT_CLEAN_EXIT(r)                                 \
  do {                                                       \
    EXPECT_FALSE((r).timedOut) << (r).output;                \
    EXPECT_EQ((r).exitStatus, 0) << (r).output;              \
    EXPECT_FALSE((r).has("ThreadSanitizer")) << (r).output;  \
    EXPECT_FALSE((r).has("AddressSanitizer")) << (r).output; \
    EXPECT_FALSE((r).has("runtime error")) << (r).output;    \
  } while (0)

TEST_F(ShellChildTest, GameEndingByItselfTerminatesTheApplication) {
  ChildResult r = run("entry");
  EXPECT_CLEAN_EXIT(r);
  // The entry runs after the one-second wait, in the resources folder, with
  // key routing switched to the game and the shell's fixed arguments.
  ASSERT_TRUE(r.has("@entry instance=-20 previous=(nil) cmd=\"\" show=0")) << r.output;
  // The path is made canonical because a working directory is reported with symbolic links
  // resolved, and the temporary folder may lie behind one.
  EXPECT_TRUE(r.has("cwd=" + fs::canonical(mResources).string())) << r.output;
  EXPECT_TRUE(r.has("normal=0")) << r.output;
  // The search starts at the entry marker so that an earlier "t=" is not taken; adding 2 below
  // steps over those two characters to the number.
  size_t t = r.at("t=", r.at("@entry"));
  double entryAt = std::atof(r.output.c_str() + t + 2);
  // The bound is 50 ms under the full second, which leaves room for rounding and for the two
  // clocks starting at slightly different moments.
  EXPECT_GE(entryAt, 0.95);
  // Every "dataDirs" folder exists, parents included.
  EXPECT_TRUE(fs::is_directory(mResources / "save"));
  EXPECT_TRUE(fs::is_directory(mResources / "savegame"));
  EXPECT_TRUE(fs::is_directory(mResources / "replays/deep/er"));
  // The game was not asked to quit; the window was closed before clean-up,
  // which runs after the game thread ended.
  EXPECT_TRUE(r.has("@entry returns quitRequests=0")) << r.output;
  EXPECT_TRUE(r.has("@cleanup quitRequests=0 threadDone=1")) << r.output;
  // The close marker is optional, so its place is checked only when it was printed.
  if (r.has("@close")) {
    EXPECT_LT(r.at("@close"), r.at("@cleanup"));
  }
  EXPECT_LT(r.at("@entry returns"), r.at("@cleanup"));
}

TEST_F(ShellChildTest, QuitDuringFirstSecondDoesNotStartTheGame) {
  ChildResult r = run("quit-early");
  EXPECT_CLEAN_EXIT(r);
  EXPECT_TRUE(r.has("@quit at")) << r.output;
  EXPECT_TRUE(r.has("threadDone=1")) << r.output;
  EXPECT_FALSE(r.has("@entry")) << r.output;
  EXPECT_TRUE(r.has("@cleanup quitRequests=0")) << r.output;
  // The data folders are absent too: a quit in the first second comes before the step that makes
  // them, not just before the game's entry.
  EXPECT_FALSE(fs::exists(mResources / "save"));
}

TEST_F(ShellChildTest, QuitDuringTheGameAsksTheGameOnceAndWaitsForIt) {
  ChildResult r = run("quit-in-entry");
  EXPECT_CLEAN_EXIT(r);
  EXPECT_TRUE(r.has("@entry returns quitRequests=1")) << r.output;
  // The count is still 1 at clean-up, so the request was not repeated while the application waited
  // for the thread to finish.
  EXPECT_TRUE(r.has("@cleanup quitRequests=1 threadDone=1")) << r.output;
  EXPECT_LT(r.at("@entry returns"), r.at("@cleanup"));
}

// The game thread's last window calls wait for the main thread, which is
// inside the terminate handshake's wait: it runs them there.
TEST_F(ShellChildTest, QuitWaitServesTheGameThreadsMainThreadCalls) {
  ChildResult r = run("quit-main-call");
  EXPECT_CLEAN_EXIT(r);
  EXPECT_TRUE(r.has("@main call ran on main=1")) << r.output;
  // The order matters here: the call has to be served while the game is still inside its entry, or
  // the two threads would be waiting for each other.
  EXPECT_LT(r.at("@main call ran"), r.at("@entry returns"));
  EXPECT_TRUE(r.has("@cleanup quitRequests=1 threadDone=1")) << r.output;
}

TEST_F(ShellChildTest, TerminationSignalRunsTheQuitProtocol) {
  // The signal waits for the marker so that it arrives with the game running and not during
  // start-up. Returning true afterwards keeps it to a single SIGTERM.
  ChildResult r = run("wait-signal", "", [](pid_t pid, const std::string& out) {
    if (out.find("@running, waiting for a signal") == std::string::npos) return false;
    kill(pid, SIGTERM);
    return true;
  });
  EXPECT_CLEAN_EXIT(r);
  EXPECT_TRUE(r.has("@entry returns quitRequests=1")) << r.output;
  EXPECT_TRUE(r.has("@cleanup quitRequests=1 threadDone=1")) << r.output;
}

TEST_F(ShellChildTest, QuitWhileTheGameWaitsForTheApplicationLock) {
  ChildResult r = run("quit-lock-wait");
  EXPECT_CLEAN_EXIT(r);
  EXPECT_TRUE(r.has("@game waits for lock=1")) << r.output;
  EXPECT_TRUE(r.has("@entry returns quitRequests=1")) << r.output;
}

TEST_F(ShellChildTest, MissingResourcesFolderEndsTheGameThread) {
  // The slash is added here because run passes a named folder unchanged. The text searched for
  // below stops before it, so the message matches with or without the slash.
  ChildResult r = run("entry", (mRoot / "no such folder").string() + "/");
  EXPECT_CLEAN_EXIT(r);
  EXPECT_TRUE(r.has("Failed to set base data directory (" + (mRoot / "no such folder").string()))
      << r.output;
  EXPECT_TRUE(r.has("Probably have funny characters in a directory name")) << r.output;
  EXPECT_FALSE(r.has("@entry")) << r.output;
}

TEST_F(ShellChildTest, HideParksAndShowReleasesTheGameThread) {
  ChildResult r = run("hide");
  EXPECT_CLEAN_EXIT(r);
  EXPECT_TRUE(r.has("@hidden parked=1 suspended=1")) << r.output;
  EXPECT_TRUE(r.has("@shown running=1")) << r.output;
  // These stricter checks apply only when the child had a window to switch. Leaving full screen
  // must come before the game is parked, and the return to it must be done before the game is
  // reported running again.
  if (r.has("@startTemporaryWindowedMode")) {
    // With a window the view stops drawing while parked.
    EXPECT_TRUE(r.has("@hidden parked=1 suspended=1 notRendering=1 drew=0")) << r.output;
    EXPECT_TRUE(r.has("@shown running=1 notRendering=0")) << r.output;
    EXPECT_LT(r.at("@startTemporaryWindowedMode"), r.at("@hidden"));
    EXPECT_LT(r.at("@doneTemporaryWindowedMode"), r.at("@shown"));
  }
}

TEST_F(ShellChildTest, HideWhileTheGameWaitsForTheApplicationLockDoesNotHang) {
  // Hanging is the very failure this scenario looks for, so the limit is 30 seconds instead of 60.
  ChildResult r = run("hide-lock-wait", "", nullptr, 30);
  EXPECT_CLEAN_EXIT(r);
  EXPECT_TRUE(r.has("@game waits for lock=1")) << r.output;
  EXPECT_TRUE(r.has("@hide returned gotLock=1")) << r.output;
  EXPECT_TRUE(r.has("@hidden parked=1 suspended=1")) << r.output;
  EXPECT_TRUE(r.has("@shown running=1")) << r.output;
}

TEST_F(ShellChildTest, HideDuringTheFirstSecondParksTheGameWhenItStarts) {
  ChildResult r = run("hide-early");
  EXPECT_CLEAN_EXIT(r);
  // Nothing runs the game yet, so hiding does not wait for it.
  EXPECT_TRUE(r.has("@hidden during first second threadDone=1 waited=0")) << r.output;
  EXPECT_TRUE(r.has("@hidden parked=1 suspended=1")) << r.output;
  EXPECT_TRUE(r.has("@game runs after show")) << r.output;
}

TEST_F(ShellChildTest, QuitWhileHiddenReleasesTheParkedGame) {
  // A parked game cannot notice a quit request until it is released, so a quit that forgot to
  // release it would run into this shorter limit.
  ChildResult r = run("quit-hidden", "", nullptr, 30);
  EXPECT_CLEAN_EXIT(r);
  EXPECT_TRUE(r.has("@hidden parked=1 suspended=1")) << r.output;
  EXPECT_TRUE(r.has("@entry returns quitRequests=1")) << r.output;
  EXPECT_TRUE(r.has("@cleanup quitRequests=1 threadDone=1")) << r.output;
}

TEST_F(ShellChildTest, ActivationPostsSizeMessagesFromTheApplicationHandle) {
  ChildResult r = run("activate");
  EXPECT_CLEAN_EXIT(r);
  EXPECT_TRUE(r.has("@frontmost after resign=0")) << r.output;
  EXPECT_TRUE(r.has("@frontmost after become=1")) << r.output;
  // In the Windows message a wParam of 1 means minimized and 0 means restored, so losing
  // activation must be posted before gaining it.
  size_t resign = r.at("@WM_SIZE hwnd=-1 wParam=1 lParam=0");
  size_t become = r.at("@WM_SIZE hwnd=-1 wParam=0 lParam=0");
  ASSERT_NE(resign, std::string::npos) << r.output;
  ASSERT_NE(become, std::string::npos) << r.output;
  EXPECT_LT(resign, become);
}

TEST_F(ShellChildTest, CommandKeysGoToTheGameUnlessTheMenusTakeThem) {
  ChildResult r = run("keys");
  EXPECT_CLEAN_EXIT(r);
  // Command-X reaches the game view; Command-Q reaches the menus and quits.
  EXPECT_TRUE(r.has("@key message 0x100 wParam=0x58")) << r.output;
  EXPECT_TRUE(r.has("@key message 0x101 wParam=0x58")) << r.output;
  EXPECT_TRUE(r.has("@key message 0x100 wParam=0x2d")) << r.output;
  EXPECT_TRUE(r.has("@command-q")) << r.output;
  EXPECT_TRUE(r.has("@entry returns quitRequests=1")) << r.output;
}

TEST_F(ShellChildTest, GameThreadDefersCallsToTheMainThread) {
  ChildResult r = run("queue");
  EXPECT_CLEAN_EXIT(r);
  EXPECT_TRUE(r.has("@posted empty=0")) << r.output;
  // Both deferred calls ran on the main thread and none on another.
  EXPECT_TRUE(r.has("@deferred main=2 elsewhere=0")) << r.output;
}

// ------------------------------------------------------------ in-process pieces

TEST(ReleasePoolTest, RecycledOnlyWhenMoreThanThreeSecondsPassed) {
  // A static local can be used by the clock lambda without capturing it, and the test moves time
  // forward by assigning to it.
  static time_t now = 1000;
  Quarn::GameAppDelegate d;
  d.mClock = [](time_t* out) {
    if (out) *out = now;
    return now;
  };
  // Recycling is tied to this thread id, so the test thread has to pose as the game thread.
  d.gameThread = std::this_thread::get_id();
  d.lp = std::make_unique<Quarn::AutoreleasePool>();
  d.lastRelease = 1000;

  // 1003 - 1000 is exactly 3 seconds, which is not yet enough; at 1004 the difference is 4, the
  // pool is recycled and lastRelease moves to 1004.
  now = 1003;
  d.watchReleasePools();
  EXPECT_EQ(d.poolRecycles, 0u);
  now = 1004;
  d.watchReleasePools();
  EXPECT_EQ(d.poolRecycles, 1u);
  EXPECT_EQ(d.lastRelease, 1004);
  EXPECT_EQ(d.lp->generation, 1u);

  // Another thread never recycles the game thread's pool.
  now = 2000;
  // By now 996 seconds have passed since the last recycling, so only the thread check can hold it
  // back.
  std::thread([&d] { d.watchReleasePools(); }).join();
  EXPECT_EQ(d.poolRecycles, 1u);

  // No pool, nothing to recycle.
  d.lp.reset();
  d.watchReleasePools();
  EXPECT_EQ(d.poolRecycles, 1u);
}

// The first four fields start at values the expected call does not pass, such as -1 for show where
// 0 is expected. A match therefore proves that the hook ran and wrote them.
struct Seen {
  static inline intptr_t instance = 0;
  static inline void* previous = &instance;
  static inline std::string commandLine = "unset";
  static inline int show = -1;
  static inline int quits = 0;
  static inline Windows::UINT message = 0;
};

TEST(EntryShimTest, ForwardToTheInstalledGame) {
  // The optional lets the test remove the hooks halfway through and check the same functions with
  // none installed.
  std::optional<Quarn::ScopedPlatformHooks> hooks;
  hooks.emplace(Quarn::PlatformHooks{
      .winMain =
          [](Windows::HINSTANCE i, Windows::HINSTANCE p, char* c, int s) {
            Seen::instance = reinterpret_cast<intptr_t>(i);
            Seen::previous = p;
            Seen::commandLine = c;
            Seen::show = s;
            return 7;
          },
      .engineQuitRequested = [] { ++Seen::quits; },
      .gameWindowProc = [](Windows::HWND, Windows::UINT m, Windows::WPARAM w,
                           Windows::LPARAM l) -> Windows::LRESULT {
        Seen::message = m;
        return static_cast<Windows::LRESULT>(w + l);
      },
  });

  EXPECT_EQ(gameMainEntryPoint(), 7);
  EXPECT_EQ(Seen::instance, -20);
  EXPECT_EQ(Seen::previous, nullptr);
  EXPECT_EQ(Seen::commandLine, "");
  EXPECT_EQ(Seen::show, 0);
  // The answer is 1 for either argument, and the count of 2 shows that both calls were passed on.
  EXPECT_EQ(gameQuitRequested(0), 1);
  EXPECT_EQ(gameQuitRequested(1), 1);
  EXPECT_EQ(Seen::quits, 2);
  // The hook returns the sum of its last two arguments, 40 + 2 = 42, so both must arrive intact.
  EXPECT_EQ(gameWindProc(Windows::pseudoWindow(-4), 0x102, 40, 2), 42);
  EXPECT_EQ(Seen::message, 0x102u);
  EXPECT_EQ(gameSystemInits(), 1);
  EXPECT_EQ(getMaxVertexPrograms(), 19);

  hooks.reset();  // nothing installed
  EXPECT_EQ(gameMainEntryPoint(), 0);
  // Even with no game to tell, the answer stays 1, while the other two functions fall back to 0.
  EXPECT_EQ(gameQuitRequested(0), 1);
  EXPECT_EQ(gameWindProc(Windows::pseudoWindow(-4), 0x102, 40, 2), 0);
}

TEST(SuspendPointTest, PassesStraightThroughWhileShown) {
  Quarn::goodSuspendPoint();
  EXPECT_EQ(Quarn::gIsSuspended.load(), 0);
}

TEST(GiveOSTimeTest, ZeroDoesNotSleep) {
  auto start = std::chrono::steady_clock::now();
  // A sleep of just 1 ms per call would add up to 100 ms over the loop and break the bound below.
  for (int i = 0; i < 100; ++i) Quarn::giveOSTime(0);
  auto zero = std::chrono::steady_clock::now() - start;
  EXPECT_LT(zero, std::chrono::milliseconds(100));
  start = std::chrono::steady_clock::now();
  Quarn::giveOSTime(30);
  // Only the lower bound is checked, since a busy system may wake the thread late.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

// ------------------------------------------------------------ window frame

struct ScreenFixture {
  static Quarn::NSRect bounds() { return Quarn::NSRect{0, 0, 1024, 768}; }
};

TEST(GameWindowFrameTest, CentringPutsTheChildInTheMiddleOfTheScreen) {
  // A fixed screen of 1024 by 768 makes the expected positions independent of the real display.
  // The function is set globally, so it is taken out again at the end.
  Quarn::setScreenBoundsFunction(&ScreenFixture::bounds);
  Quarn::GameParentWindow parent(Quarn::NSRect{25, 5, 800, 32});
  Quarn::GameSubWindow child(Quarn::NSRect{25, 5, 800, 600}, 0, false);
  EXPECT_EQ(Quarn::GameParentWindow::contentRectForFrameRect(parent.frame()).height, 32);

  // Setting the reference only makes the child known to the parent; connectChildWindow_ below is
  // what attaches and places it.
  parent.setChildWindowReference_(&child);
  EXPECT_EQ(parent.child(), &child);
  EXPECT_FALSE(parent.childAttached());

  parent.connectChildWindow_(&child);
  // The child's top left corner is the top left of the parent's content.
  Quarn::NSRect content = Quarn::GameParentWindow::contentRectForFrameRect(parent.frame());
  EXPECT_EQ(child.frame().x, content.x);
  // The origin is the bottom left corner and y grows upwards, so a top edge is y plus height.
  EXPECT_EQ(child.frame().y + child.frame().height, content.y + content.height);

  parent.center();
  // It is the child that is centred, not the parent: (1024 - 800) / 2 = 112 and (768 - 600) / 2 =
  // 84.
  EXPECT_EQ(child.frame().x, 112);
  EXPECT_EQ(child.frame().y, 84);
  EXPECT_EQ(child.frame().width, 800);
  EXPECT_EQ(child.frame().height, 600);

  // Moving the parent moves the attached child with it.
  parent.setFrameOrigin_(parent.frame().x + 10, parent.frame().y - 20);
  // 112 + 10 = 122 and 84 - 20 = 64, the same step the parent made.
  EXPECT_EQ(child.frame().x, 122);
  EXPECT_EQ(child.frame().y, 64);
  Quarn::setScreenBoundsFunction(nullptr);
}

TEST(GameWindowFrameTest, ParentHandsKeyAndMainToTheChild) {
  Quarn::GameParentWindow parent(Quarn::NSRect{0, 0, 640, 32});
  Quarn::GameSubWindow child(Quarn::NSRect{0, 0, 640, 480}, 0, false);
  parent.setChildWindowReference_(&child);
  EXPECT_TRUE(parent.canBecomeKeyWindow());
  EXPECT_TRUE(parent.canBecomeMainWindow());
  EXPECT_TRUE(child.canBecomeKeyWindow());
  EXPECT_TRUE(child.canBecomeMainWindow());
  // The child is only referenced here, not attached, and main status is still handed on to it.
  parent.becomeMainWindow();
  EXPECT_TRUE(parent.isMainWindow());
  EXPECT_TRUE(child.isMainWindow());
}

TEST(GameWindowFrameTest, TextFieldGreysItsTextWhileDisabled) {
  const Quarn::NSColor blue{0, 0, 1, 1};
  const Quarn::NSColor grey{0.5f, 0.5f, 0.5f, 1};
  Quarn::QNTextField loadedDisabled(blue, false);
  // The field has to remember the colour it was loaded with before greying it, or enabling it
  // later could not bring blue back.
  loadedDisabled.awakeFromNib();
  EXPECT_EQ(loadedDisabled.textColor(), grey);
  loadedDisabled.setEnabled_(true);
  EXPECT_EQ(loadedDisabled.textColor(), blue);

  Quarn::QNTextField loadedEnabled(blue, true);
  loadedEnabled.awakeFromNib();
  EXPECT_EQ(loadedEnabled.textColor(), blue);
  loadedEnabled.setEnabled_(false);
  EXPECT_FALSE(loadedEnabled.isEnabled());
  EXPECT_EQ(loadedEnabled.textColor(), grey);
}

TEST(GameWindowFrameTest, ViewSkipsDrawingWhileTheGameIsParked) {
  static int suspendedRenders = 0;
  // Starting from a copy of the installed hooks changes suspendedRender alone and leaves the
  // others as they were.
  Quarn::PlatformHooks hooks = Quarn::installedPlatformHooks();
  hooks.suspendedRender = [] { ++suspendedRenders; };
  Quarn::ScopedPlatformHooks installed(std::move(hooks));
  Quarn::GameOpenGLView view;
  EXPECT_TRUE(view.drawRect_());
  view.setThreadNotRendering(true);
  EXPECT_FALSE(view.drawRect_());
  // The skipped draw called the hook once. The count stays at 1 after the last draw because normal
  // drawing does not use it.
  EXPECT_EQ(suspendedRenders, 1);
  view.setThreadNotRendering(false);
  EXPECT_TRUE(view.drawRect_());
  EXPECT_EQ(suspendedRenders, 1);
}

}  // namespace
