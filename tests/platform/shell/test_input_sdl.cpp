// The game view's input driven through real SDL events on a window: events
// pushed into SDL's queue, and the X server's own input (xdotool). The main
// thread pumps and translates; a game thread drains the message queue.
#include <gtest/gtest.h>
// After the test framework: the X11 headers define macros such as None.
#include <SDL.h>
#include <SDL_syswm.h>
#undef None
#undef Bool
#undef Status
#undef True
#undef False

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/input/dinput_buffers.h"
#include "platform/input/gameview_input.h"
#include "platform/shell/windowcore.h"

// SDL's video start-up leaves a block of the system bus library behind for
// good; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

namespace {

using Windows::DWORD;
using Windows::HWND;
using Windows::LPARAM;
using Windows::LRESULT;
using Windows::UINT;
using Windows::WPARAM;

struct Msg {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Msg&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Msg& m) {
  return os << "{0x" << std::hex << m.message << ", 0x" << m.wParam << ", 0x" << m.lParam << "}"
            << std::dec;
}

std::mutex gLock;
std::vector<Msg> gMessages;

LRESULT collect(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  EXPECT_EQ(hwnd, Windows::pseudoWindow(Windows::kGameViewHandle));
  std::lock_guard<std::mutex> lock(gLock);
  gMessages.push_back({message, wParam, lParam});
  return 0;
}

std::vector<Msg> messages() {
  std::lock_guard<std::mutex> lock(gLock);
  return gMessages;
}

constexpr LPARAM lp(int x, int y) {
  return (y << 16) | (x & 0xFFFF);
}

class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    // Started once for the process and kept: starting SDL's video again
    // after a quit does not always find the X server again.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    mWindow = SDL_CreateWindow("tessarch input test", 40, 40, 640, 480, SDL_WINDOW_SHOWN);
    ASSERT_NE(mWindow, nullptr) << SDL_GetError();
    mHost = std::make_unique<Quarn::SdlGameViewHost>(mWindow);
    mInput = std::make_unique<Quarn::GameViewInput>(mHost.get());
    mInput->viewDidMoveToWindow(nullptr);
    mMouse = new Quarn::IDirectInputMouseSimpleImp;
    mKeyboard = new Quarn::IDirectInputKeyboardDeviceImp;

    SDL_RaiseWindow(mWindow);
    SDL_SetWindowInputFocus(mWindow);
    pumpUntil([&] { return SDL_GetKeyboardFocus() == mWindow; }, 20000);
    settle();  // the start-up events (map, focus, pointer entry) go before the test's

    mGame = std::thread([this] {
      while (!mStop.load()) {
        Windows::sendWindowMessages(&collect);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      Windows::sendWindowMessages(&collect);
    });
    waitForQuietQueue();
    std::lock_guard<std::mutex> lock(gLock);
    gMessages.clear();
    drainKeyboard();
    std::lock_guard<std::mutex> mouseLock(mMouse->mMutex);
    mMouse->mQueue.clear();
  }

  void TearDown() override {
    mStop = true;
    if (mGame.joinable()) mGame.join();
    if (mMouse) mMouse->Release();
    if (mKeyboard) mKeyboard->Release();
    mInput.reset();
    mHost.reset();
    if (mWindow) SDL_DestroyWindow(mWindow);
  }

  // Waits until the X server has handled every request made so far, so the
  // events it answered with are in SDL's queue, and hands them to the view.
  void settle() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(mWindow, &info) && info.subsystem == SDL_SYSWM_X11)
      XSync(info.info.x11.display, 0);
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) mInput->handleSDLEvent(e);
  }

  // Pumps SDL events into the view on this (main) thread until done() or
  // the time runs out; returns done().
  bool pumpUntil(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      SDL_Event e;
      while (SDL_PollEvent(&e)) mInput->handleSDLEvent(e);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  void waitForQuietQueue() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Windows::PeekMessageA(nullptr, nullptr, 0, 0, Windows::PM_NOREMOVE) &&
           std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::vector<Windows::DIDEVICEOBJECTDATA> drainKeyboard() {
    std::vector<Windows::DIDEVICEOBJECTDATA> buf(256);
    DWORD n = 256;
    mKeyboard->GetDeviceData(sizeof(buf[0]), buf.data(), &n, 0);
    buf.resize(n);
    return buf;
  }

  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  SDL_Event key(bool down, SDL_Scancode code, SDL_Keycode sym, uint16_t mod) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(mWindow);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
  }
  SDL_Event button(bool down, uint8_t which, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(mWindow);
    e.button.button = which;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
  }

  SDL_Window* mWindow = nullptr;
  std::unique_ptr<Quarn::SdlGameViewHost> mHost;
  std::unique_ptr<Quarn::GameViewInput> mInput;
  Quarn::IDirectInputMouseSimpleImp* mMouse = nullptr;
  Quarn::IDirectInputKeyboardDeviceImp* mKeyboard = nullptr;
  std::thread mGame;
  std::atomic<bool> mStop{false};
};

TEST_F(SdlInputTest, PushedEventsReachTheGameThreadInOrder) {
  ASSERT_EQ(SDL_GetKeyboardFocus(), mWindow) << "the window did not get the keyboard focus";
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = SDL_GetWindowID(mWindow);
  motion.motion.x = 100;
  motion.motion.y = 120;
  push(motion);
  push(key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE));
  push(key(true, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT));
  push(key(false, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT));
  push(key(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT));
  push(button(true, SDL_BUTTON_LEFT, 101, 120));
  push(button(false, SDL_BUTTON_LEFT, 101, 121));
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = SDL_GetWindowID(mWindow);
  wheel.wheel.y = -1;
  wheel.wheel.preciseY = -1.0f;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  push(wheel);

  const std::vector<Msg> expected = {
      {Windows::WM_MOUSEMOVE, 0, lp(100, 120)},
      {Windows::WM_KEYDOWN, 0x10, 0},
      {Windows::WM_KEYDOWN, 'A', 0},
      {Windows::WM_KEYUP, 'A', 0},
      {Windows::WM_KEYUP, 0x10, 0},
      {Windows::WM_MOUSEMOVE, 0, lp(101, 120)},
      {Windows::WM_LBUTTONDOWN, 0, lp(101, 120)},
      {Windows::WM_MOUSEMOVE, 0, lp(101, 121)},
      {Windows::WM_LBUTTONUP, 0, lp(101, 121)},
      {Windows::WM_MOUSEWHEEL, static_cast<WPARAM>(-20) << 16, 0},
  };
  pumpUntil([&] { return messages().size() >= expected.size(); }, 5000);
  EXPECT_EQ(messages(), expected);

  // The key's character comes as the game takes its record.
  auto records = drainKeyboard();
  pumpUntil([&] { return messages().size() > expected.size(); }, 5000);
  std::vector<Msg> withChar = expected;
  withChar.push_back({Windows::WM_CHAR, 'A', 0});
  EXPECT_EQ(messages(), withChar);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].dwOfs, 0x2Au);  // Shift down, before the key it carried
  EXPECT_EQ(records[0].dwData, 0x80u);
  EXPECT_EQ(records[1].dwOfs, 0x1Eu);
  EXPECT_EQ(records[1].dwData, 0x80u);
  EXPECT_EQ(records[1].uAppData, Quarn::kModShift);
  EXPECT_EQ(records[2].dwOfs, 0x1Eu);
  EXPECT_EQ(records[2].dwData, 0u);
  EXPECT_EQ(records[3].dwOfs, 0x2Au);
  EXPECT_EQ(records[3].dwData, 0u);

  Windows::DIMOUSESTATE state{};
  ASSERT_EQ(mMouse->GetDeviceState(sizeof(state), &state), 0);
  EXPECT_EQ(state.lZ, -1);
  EXPECT_EQ(state.rgbButtons[0], 0);
}

TEST_F(SdlInputTest, XdotoolClickAndShiftKeyEndToEnd) {
  ASSERT_EQ(std::system("xdotool version > /dev/null 2>&1"), 0) << "xdotool missing";
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(mWindow, &info)) << SDL_GetError();
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  const std::string xid = std::to_string(static_cast<unsigned long>(info.info.x11.window));
  // SDL drops a click it reads within 10 ms of the window's focus arriving,
  // and on a fast machine the set-up's focus is only a few ms old when the
  // click comes: the click is the test's, not the one that focuses.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // xdotool runs beside the pump: the main thread must keep handling events.
  const std::string command = "timeout 20 xdotool windowfocus --sync " + xid +
                              " mousemove --window " + xid + " 100 120 click 1 key shift+a";
  std::atomic<int> status{-1};
  std::thread tool([&] { status = std::system(command.c_str()); });

  auto has = [](const std::vector<Msg>& all, const std::vector<Msg>& seq) {
    size_t at = 0;
    for (const Msg& m : all) {
      if (at < seq.size() && m == seq[at]) ++at;
    }
    return at == seq.size();
  };
  // xdotool may let Shift go before the key, so the two releases are not
  // ordered here.
  const std::vector<Msg> wanted = {
      {Windows::WM_MOUSEMOVE, 0, lp(100, 120)},
      {Windows::WM_LBUTTONDOWN, 0, lp(100, 120)},
      {Windows::WM_LBUTTONUP, 0, lp(100, 120)},
      {Windows::WM_KEYDOWN, 0x10, 0},
      {Windows::WM_KEYDOWN, 'A', 0},
  };
  const std::vector<Msg> releases[] = {
      {{Windows::WM_KEYDOWN, 'A', 0}, {Windows::WM_KEYUP, 'A', 0}},
      {{Windows::WM_KEYDOWN, 'A', 0}, {Windows::WM_KEYUP, 0x10, 0}},
  };
  auto complete = [&](const std::vector<Msg>& all) {
    return has(all, wanted) && has(all, releases[0]) && has(all, releases[1]);
  };
  // xdotool ends after the server has taken its input; the sync then brings
  // every event it caused into the queue, and the game thread drains them.
  pumpUntil([&] { return status.load() != -1; }, 30000);
  tool.join();
  ASSERT_EQ(status.load(), 0) << command;
  settle();
  pumpUntil([&] { return complete(messages()); }, 20000);
  const auto all = messages();
  EXPECT_TRUE(complete(all)) << ::testing::PrintToString(all);

  bool sawKey = false;
  for (const auto& r : drainKeyboard()) {
    if (r.dwOfs == 0x1E && r.dwData == 0x80) {
      sawKey = true;
      EXPECT_EQ(r.uAppData, Quarn::kModShift);
    }
  }
  EXPECT_TRUE(sawKey);
  pumpUntil([&] { return has(messages(), {{Windows::WM_CHAR, 'A', 0}}); }, 5000);
  EXPECT_TRUE(has(messages(), {{Windows::WM_CHAR, 'A', 0}})) << "the character of the key taken";
}

}  // namespace
