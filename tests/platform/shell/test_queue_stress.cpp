// The window message queue and the Win32 threads under real concurrency.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/base/threads.h"
#include "platform/input/dinput_buffers.h"
#include "platform/input/gameview_input.h"
#include "platform/shell/windowcore.h"

namespace {

using Windows::HWND;
using Windows::LPARAM;
using Windows::LRESULT;
using Windows::UINT;
using Windows::WPARAM;

// A multiple of 1000, so the division that predicts the procedure's own posts is exact: 100 of
// them.
constexpr int kMessages = 100000;

// Only the game thread touches the vector while that thread runs; the test thread polls the atomic
// count instead and reads the vector after the join.
std::vector<LPARAM> gReceived;
std::atomic<int> gReceivedCount{0};

// Values 999, 1999 and so on up to 99999 each make it post one WM_SIZE with -1. That -1 comes back
// here too, but -1 % 1000 is -1, so it posts nothing further.
LRESULT collectStress(HWND, UINT message, WPARAM, LPARAM lParam) {
  gReceived.push_back(lParam);
  gReceivedCount.store(static_cast<int>(gReceived.size()), std::memory_order_release);
  // A procedure that posts must not deadlock the drain.
  if (lParam % 1000 == 999) Windows::addWindowMessage(nullptr, Windows::WM_SIZE, 0, -1);
  return 0;
}

// The queue outlives a single test, so each test first takes out whatever an earlier one left.
void clearQueue() {
  Windows::MSG msg;
  while (Windows::PeekMessageA(&msg, nullptr, 0, 0, Windows::PM_REMOVE)) {
  }
}

TEST(QueueStress, HundredThousandPostsWhileTheGameThreadDrains) {
  clearQueue();
  gReceived.clear();
  gReceived.reserve(kMessages + kMessages / 1000);
  gReceivedCount = 0;
  std::atomic<bool> stop{false};

  std::thread game([&] {
    while (!stop.load(std::memory_order_acquire)) {
      Windows::sendWindowMessages(&collectStress);
      std::this_thread::yield();
    }
    // Takes what was queued between the last drain in the loop and the sight of the stop flag.
    Windows::sendWindowMessages(&collectStress);
  });

  for (int i = 0; i < kMessages; ++i) {
    Windows::addWindowMessage(Windows::pseudoWindow(Windows::kGameViewHandle),
                              Windows::WM_MOUSEMOVE, 0, i);
  }
  // 100000 posted records plus the 100 the procedure adds: 100100.
  const int expected = kMessages + kMessages / 1000;
  // The bound turns a lost message into a failed size check instead of an endless wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (gReceivedCount.load(std::memory_order_acquire) < expected &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stop = true;
  // The join comes before the first ASSERT: a failed ASSERT returns from the test, and destroying
  // a thread that is still joinable ends the process.
  game.join();

  ASSERT_EQ(gReceived.size(), static_cast<size_t>(expected));
  // The posted records arrive in order; the procedure's own posts come in
  // between, after the record that caused them.
  LPARAM next = 0;
  // Counts the -1 records met so far. The first may come only after value 999, when next is
  // already 1000, the second only after 1999, and so on.
  int extra = 0;
  for (LPARAM value : gReceived) {
    if (value == -1) {
      ++extra;
      ASSERT_GE(next, 1000 * extra) << "a record posted by the procedure came too early";
      continue;
    }
    ASSERT_EQ(value, next);
    ++next;
  }
  EXPECT_EQ(next, kMessages);
  EXPECT_EQ(extra, kMessages / 1000);
}

TEST(QueueStress, PeekFromGameThreadWhileViewPostsInput) {
  clearQueue();
  // Real devices and the view handlers on this (main) thread; the game
  // thread reads messages and devices at the same time.
  auto* mouse = new Quarn::IDirectInputMouseSimpleImp;
  auto* keyboard = new Quarn::IDirectInputKeyboardDeviceImp;
  // Fixed answers: a 640 by 480 view, frontmost and key.
  struct Host : Quarn::GameViewHost {
    Quarn::ViewRect bounds() override { return {0, 0, 640, 480}; }
    bool isGameFrontmost() override { return true; }
    bool isKeyWindow() override { return true; }
    bool pointerLocation(Quarn::ViewPoint* p) override {
      *p = {1, 1};
      return true;
    }
    void hideSystemCursor() override {}
    void unhideSystemCursor() override {}
    void setArrowCursor() override {}
  } host;
  Quarn::GameViewInput input(&host);
  input.viewDidMoveToWindow(nullptr);

  constexpr int kRounds = 5000;
  std::atomic<bool> done{false};
  std::atomic<int> buttonsDown{0};
  std::atomic<int> keyRecords{0};
  std::thread game([&] {
    Windows::MSG msg;
    std::vector<Windows::DIDEVICEOBJECTDATA> buf(64);
    Windows::BYTE keys[256];
    Windows::DIMOUSESTATE state;
    // Returns the number of keyboard records read.
    auto pass = [&]() -> int {
      while (Windows::PeekMessageA(&msg, nullptr, 0, 0, Windows::PM_REMOVE)) {
        if (msg.message == Windows::WM_LBUTTONDOWN) ++buttonsDown;
      }
      // Goes in as the room in the buffer and comes back as the number of records read, so it is
      // set again before the mouse is read.
      Windows::DWORD n = 64;
      keyboard->GetDeviceData(sizeof(buf[0]), buf.data(), &n, 0);
      keyRecords += static_cast<int>(n);
      const int read = static_cast<int>(n);
      keyboard->GetDeviceState(sizeof(keys), keys);
      n = 64;
      mouse->GetDeviceData(sizeof(buf[0]), buf.data(), &n, 0);
      mouse->GetDeviceState(sizeof(state), &state);
      return read;
    };
    while (!done.load()) pass();
    // Once done is seen all input has been posted, but one read takes at most 64 keyboard records,
    // so passes go on until one finds none.
    while (pass() != 0) {
    }
  });
  // Guarantees the game thread's passes really overlap the posting.
  for (int i = 0; i < kRounds; ++i) {
    // The remainders keep the pointer inside the 640 by 480 bounds the host reports.
    input.mouseMoved({static_cast<float>(i % 640), static_cast<float>(i % 480)});
    input.mouseDown({10, 10}, 0);
    input.mouseUp({10, 10});
    input.scrollWheel(1);
    input.keyDown(i % 2 ? U"a" : U"b", U"x", 0);
    input.keyUp(i % 2 ? U"a" : U"b", U"x", 0);
  }
  done = true;
  game.join();
  EXPECT_EQ(buttonsDown.load(), kRounds);
  // Each round presses and releases one key, which makes two records: 10000 in all.
  EXPECT_EQ(keyRecords.load(), 2 * kRounds);
  mouse->Release();
  keyboard->Release();
}

struct Counts {
  std::atomic<int> started{0};
  std::atomic<int> stopped{0};
};

Windows::DWORD shortWorker(void* p) {
  static_cast<Counts*>(p)->started.fetch_add(1);
  return 0;
}

// Has no cancellation point: once started it can only end through its stop
// flag.
Windows::DWORD stoppableWorker(void* p) {
  auto* counts = static_cast<Counts*>(p);
  counts->started.fetch_add(1);
  while (!Windows::threadStopRequested()) std::this_thread::yield();
  // Raised only after the stop flag was seen, so a worker still spinning shows as started being
  // one ahead of stopped.
  counts->stopped.fetch_add(1);
  return 0;
}

TEST(QueueStress, ManyThreadsStartedAndEnded) {
  Counts shortOnes, stoppable;
  for (int i = 0; i < 200; ++i) {
    Windows::HANDLE a = Windows::CreateThread(nullptr, 0, &shortWorker, &shortOnes, 0, nullptr);
    Windows::HANDLE b = Windows::CreateThread(nullptr, 0, &stoppableWorker, &stoppable, 0, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Starts at 1 so that the 0 expected below has to be written by the call.
    Windows::DWORD code = 1;
    EXPECT_EQ(Windows::GetExitCodeThread(b, &code), 1);
    EXPECT_EQ(code, 0u);
    // Joined before freed: a worker that started has finished by now.
    EXPECT_EQ(stoppable.started.load(), stoppable.stopped.load());
    // The short worker may have returned by now; ending it must report success all the same.
    EXPECT_EQ(Windows::TerminateThread(a, 0), 1);
  }
}

}  // namespace
