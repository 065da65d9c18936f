// The Win32 message queue, window dispatch and the fixed results of the window calls.
#include "platform/shell/windowcore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/base/hooks.h"
#include "platform/shell/entry.h"
#include "platform/system/sysmedia.h"
#include "settings_env.h"

namespace {

using Windows::HWND;
using Windows::LPARAM;
using Windows::LRESULT;
using Windows::MSG;
using Windows::UINT;
using Windows::WPARAM;

// Exercises the message queue, its delivery to window procedures, the single game window object
// and the window calls with fixed results. Messages posted to the queue are either taken out with
// PeekMessageA and GetMessageA or drained by sendWindowMessages into a procedure, which records
// them in gDelivered. Window procedure, window creation and mouse position come in through
// installPlatformHooks. Queue, records and hooks outlive a test, so the fixture empties the queue
// on both sides of each one, clears the records before it and removes the hooks after it.
struct Delivered {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Global because window procedures are plain function pointers and can carry no state of their
// own.
std::vector<Delivered> gDelivered;

LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  gDelivered.push_back({hwnd, message, wParam, lParam});
  // The offset makes the result recognisable, so a test can tell that DispatchMessageA passed on
  // this value and not a fixed 0.
  return static_cast<LRESULT>(message + 1000);
}

void emptyQueue() {
  MSG msg;
  while (Windows::PeekMessageA(&msg, nullptr, 0, 0, Windows::PM_REMOVE)) {
  }
  // The quit state is kept apart from the queued record, so removing every record does not clear
  // it. One GetMessageA call uses it up; left raised, it would make the first GetMessageA of the
  // next test return 0.
  if (Windows::quitRaised()) Windows::GetMessageA(nullptr, nullptr, 0, 0);
}

class WindowCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emptyQueue();
    gDelivered.clear();
  }
  void TearDown() override {
    emptyQueue();
    // Installs an empty set, so no later test runs into the fakes of this one.
    Quarn::installPlatformHooks({});
  }
  // Posts to the game view's pseudo handle, which is the -4 the first test expects in msg.hwnd.
  static void post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    Windows::addWindowMessage(Windows::pseudoWindow(Windows::kGameViewHandle), message, wParam,
                              lParam);
  }
};

TEST_F(WindowCoreTest, PeekWithoutRemoveKeepsFirstRecordAndRemoveTakesInOrder) {
  EXPECT_EQ(Windows::startupWindowMessages(), 0);
  post(Windows::WM_KEYDOWN, 0x41, 7);
  post(Windows::WM_CHAR, 0x61);
  post(Windows::WM_KEYUP, 0x41);

  MSG msg{};
  // Peeking twice shows that the first record stays at the front when it is not removed.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Windows::PeekMessageA(&msg, nullptr, 0, 0, Windows::PM_NOREMOVE), 1);
    EXPECT_EQ(msg.message, Windows::WM_KEYDOWN);
  }
  EXPECT_EQ(msg.hwnd, Windows::pseudoWindow(-4));
  EXPECT_EQ(msg.wParam, 0x41u);
  EXPECT_EQ(msg.lParam, 7);
  EXPECT_EQ(msg.time, 0u);
  EXPECT_EQ(msg.pt.x, 0);
  EXPECT_EQ(msg.pt.y, 0);

  // Any flag other than 1 leaves the record in place; a null record only
  // suppresses the copy.
  EXPECT_EQ(Windows::PeekMessageA(nullptr, nullptr, 0, 0, 2), 1);
  // WM_KEYDOWN comes first again, which proves that none of the three peeks above took it.
  const UINT expected[] = {Windows::WM_KEYDOWN, Windows::WM_CHAR, Windows::WM_KEYUP};
  for (UINT code : expected) {
    ASSERT_EQ(Windows::PeekMessageA(&msg, nullptr, 0, 0, Windows::PM_REMOVE), 1);
    EXPECT_EQ(msg.message, code);
  }
  EXPECT_EQ(Windows::PeekMessageA(&msg, nullptr, 0, 0, Windows::PM_REMOVE), 0);
}

TEST_F(WindowCoreTest, QuitMessageMakesGetMessageReturnZeroOnceThenTheRecord) {
  MSG msg{};
  EXPECT_EQ(Windows::GetMessageA(&msg, nullptr, 0, 0), 0);  // empty: no wait

  Windows::PostQuitMessage(3);
  // The first call reports the quit with 0, the second hands over the WM_QUIT record with 1, and
  // the third finds the queue empty. A 0 therefore means either quit or nothing queued.
  EXPECT_EQ(Windows::GetMessageA(&msg, nullptr, 0, 0), 0);
  ASSERT_EQ(Windows::GetMessageA(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, Windows::WM_QUIT);
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, 0u);  // the exit code is not carried
  EXPECT_EQ(Windows::GetMessageA(&msg, nullptr, 0, 0), 0);
}

TEST_F(WindowCoreTest, DrainDeliversInPostingOrder) {
  // lParam serves as a sequence number, so the order can be checked after the drain.
  for (UINT i = 0; i < 5; ++i) post(Windows::WM_MOUSEMOVE, 0, static_cast<LPARAM>(i));
  Windows::sendWindowMessages(&recordingProc);
  ASSERT_EQ(gDelivered.size(), 5u);
  for (UINT i = 0; i < 5; ++i) EXPECT_EQ(gDelivered[i].lParam, static_cast<LPARAM>(i));
  EXPECT_EQ(Windows::PeekMessageA(nullptr, nullptr, 0, 0, 0), 0);
}

// A procedure that posts must not deadlock the drain; what it posts comes
// with the next drain, after the records that were already queued.
LRESULT postingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  gDelivered.push_back({hwnd, message, wParam, lParam});
  // Posts from inside the drain, which would hang if the drain held the queue's lock while calling
  // the procedure.
  if (message == Windows::WM_CLOSE) Windows::PostQuitMessage(0);
  return 0;
}

TEST_F(WindowCoreTest, ProcedureMayPostDuringDrain) {
  post(Windows::WM_CLOSE);
  post(Windows::WM_SIZE, 1);
  // Two records were queued, so this drain delivers two. The WM_QUIT posted while WM_CLOSE was
  // handled waits for the second drain, which delivers it like any other record.
  Windows::sendWindowMessages(&postingProc);
  ASSERT_EQ(gDelivered.size(), 2u);
  EXPECT_EQ(gDelivered[1].message, Windows::WM_SIZE);
  Windows::sendWindowMessages(&postingProc);
  ASSERT_EQ(gDelivered.size(), 3u);
  EXPECT_EQ(gDelivered[2].message, Windows::WM_QUIT);
}

// A nested drain from inside the procedure (a modal loop) keeps the order.
LRESULT nestingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  gDelivered.push_back({hwnd, message, wParam, lParam});
  // Only record 0 starts a nested drain, which keeps the nesting one level deep.
  if (lParam == 0) Windows::sendWindowMessages(&nestingProc);
  return 0;
}

TEST_F(WindowCoreTest, NestedDrainKeepsPostingOrder) {
  for (LPARAM i = 0; i < 4; ++i) post(Windows::WM_CHAR, 0, i);
  Windows::sendWindowMessages(&nestingProc);
  // Exactly four: a record handed out by both the inner and the outer drain would make the count
  // too high.
  ASSERT_EQ(gDelivered.size(), 4u);
  for (LPARAM i = 0; i < 4; ++i) EXPECT_EQ(gDelivered[i].lParam, i);
}

TEST_F(WindowCoreTest, DispatchCallsTheGameWindowProcedure) {
  MSG msg{Windows::pseudoWindow(-1), Windows::WM_SIZE, 1, 0, 0, {0, 0}};
  // Without an installed procedure the message is dropped and the result is 0.
  EXPECT_EQ(Windows::DispatchMessageA(&msg), 0);  // none installed
  Quarn::installPlatformHooks({.gameWindowProc = &recordingProc});
  EXPECT_EQ(Windows::DispatchMessageA(&msg), static_cast<LRESULT>(Windows::WM_SIZE + 1000));
  ASSERT_EQ(gDelivered.size(), 1u);
  EXPECT_EQ(gDelivered[0].hwnd, Windows::pseudoWindow(-1));
  EXPECT_EQ(gDelivered[0].wParam, 1u);
  // These three report that they did not handle the message, so a message loop goes on to dispatch
  // it.
  EXPECT_EQ(Windows::TranslateMessage(&msg), 0);
  EXPECT_EQ(Windows::IsDialogMessageA(nullptr, &msg), 0);
  EXPECT_EQ(Windows::TranslateAcceleratorA(nullptr, nullptr, &msg), 0);
}

TEST_F(WindowCoreTest, RegisterClassKeepsEveryCopy) {
  // The list is global and may already hold entries, so the test compares with the size before.
  const size_t before = Windows::gWindowClasses.size();
  Windows::WNDCLASSA wc{};
  wc.style = 3;
  wc.lpfnWndProc = &recordingProc;
  wc.hInstance = Windows::pseudoInstance(Windows::kInstanceHandle);
  wc.lpszClassName = "game";
  EXPECT_EQ(Windows::RegisterClassA(&wc), 1);
  // Registering the same name again succeeds and adds a second entry, where Windows itself would
  // refuse the duplicate.
  EXPECT_EQ(Windows::RegisterClassA(&wc), 1);
  ASSERT_EQ(Windows::gWindowClasses.size(), before + 2);
  const Windows::WNDCLASSEXA& stored = Windows::gWindowClasses.back();
  // WNDCLASSA has neither cbSize nor hIconSm, so registration has to supply both: a size of 48 and
  // a null small icon.
  EXPECT_EQ(stored.cbSize, 48u);
  EXPECT_EQ(stored.style, 3u);
  EXPECT_EQ(stored.lpfnWndProc, &recordingProc);
  EXPECT_EQ(stored.hInstance, Windows::pseudoInstance(-20));
  EXPECT_STREQ(stored.lpszClassName, "game");
  EXPECT_EQ(stored.hIconSm, nullptr);
}

// Stands in for the real window object. Its counters are static because release() deletes the
// object, and they are read afterwards.
class FakeWrapper : public Quarn::GameWindowWrapper {
 public:
  static int closes;
  static int releases;
  // Only gives up the place as current window; the memory stays valid until release().
  void close() override {
    ++closes;
    Quarn::setGameWindowWrapper(nullptr);
  }
  void release() override {
    ++releases;
    // Requires that the object was made with new, as createFake does, and that nobody touches it
    // afterwards.
    delete this;
  }
  void startTemporaryWindowedMode() override {}
  void doneTemporaryWindowedMode() override {}
  void startWaitState() override {}
  void doneWaitState() override {}
  Quarn::GameSubWindow* getGameWindow() override { return nullptr; }
  Quarn::GameOpenGLView* getResponder() override { return nullptr; }
};
int FakeWrapper::closes = 0;
int FakeWrapper::releases = 0;

int gCreated = 0;
Quarn::GameWindowWrapper* createFake(int width, int height, const char* title) {
  ++gCreated;
  auto* wrapper = new FakeWrapper;
  // Makes the wrapper the current game window, where it stays until close() clears it.
  Quarn::setGameWindowWrapper(wrapper);
  return wrapper;
}

TEST_F(WindowCoreTest, OnlyOneGameWindowAtATime) {
  // The counters are global, so they start from 0 here whatever ran before.
  gCreated = 0;
  FakeWrapper::closes = FakeWrapper::releases = 0;
  EXPECT_EQ(
      Windows::CreateWindowExA(0, "c", "t", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr),
      nullptr);  // no window object code installed

  Quarn::installPlatformHooks({.createWindowObject = &createFake});
  HWND first =
      Windows::CreateWindowExA(0, "c", "t", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(
      Windows::CreateWindowExA(0, "c", "t", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr),
      nullptr);
  // The second request was refused without calling the creation hook.
  EXPECT_EQ(gCreated, 1);

  // A handle that is not the current window object is left alone.
  EXPECT_EQ(Windows::CloseWindow(Windows::pseudoWindow(-4)), 1);
  EXPECT_EQ(FakeWrapper::closes, 0);
  // Closing the current window calls close() and release() once each, so the wrapper is freed here
  // and first is no longer a live object.
  EXPECT_EQ(Windows::CloseWindow(first), 1);
  EXPECT_EQ(FakeWrapper::closes, 1);
  EXPECT_EQ(FakeWrapper::releases, 1);
  EXPECT_EQ(Quarn::getGameWindowWrapper(), nullptr);
  EXPECT_EQ(Windows::DestroyWindow(first), 1);  // already gone: nothing happens
  EXPECT_EQ(FakeWrapper::releases, 1);
}

// Passed through globals because the mouse hook is a plain function pointer.
double gMouseX, gMouseY, gFrameHeight;
bool fakeMouse(double* x, double* y, double* frameHeight) {
  *x = gMouseX;
  *y = gMouseY;
  *frameHeight = gFrameHeight;
  return true;
}

TEST_F(WindowCoreTest, CursorPosIsInGameWindowCoordinatesUnclamped) {
  // Starts at (5, 5), so the zeros below must have been written by the call.
  Windows::POINT pt{5, 5};
  EXPECT_EQ(Windows::GetCursorPos(&pt), 1);  // no game window: (0, 0)
  EXPECT_EQ(pt.x, 0);
  EXPECT_EQ(pt.y, 0);

  Quarn::installPlatformHooks({.mouseInGameWindow = &fakeMouse});
  // The hook measures y from the bottom edge and the result counts from the top: height - y, cut
  // to an integer. So 600.0 - 300.5 = 299.5 gives 299, and y = 0 gives 600, one past the last row,
  // as nothing is clamped. Rounding down instead of toward zero would turn x = -0.5 into -1.
  struct Case {
    double x, y, height;
    Windows::LONG wantX, wantY;
  } cases[] = {
      {100.7, 600.0, 600.9, 100, 0},    // top edge: y 0
      {-10.0, 300.5, 600.0, -10, 299},  // left of the window: negative x
      {-0.5, 0.0, 600.0, 0, 600},       // truncated toward zero
  };
  for (const Case& c : cases) {
    gMouseX = c.x;
    gMouseY = c.y;
    gFrameHeight = c.height;
    ASSERT_EQ(Windows::GetCursorPos(&pt), 1);
    EXPECT_EQ(pt.x, c.wantX) << c.x;
    EXPECT_EQ(pt.y, c.wantY) << c.y;
  }
}

TEST_F(WindowCoreTest, FixedResultsAndPseudoHandles) {
  EXPECT_EQ(Windows::GetDesktopWindow(), Windows::pseudoWindow(-5));
  Windows::RECT r{1, 2, 3, 4};
  // Reports success but leaves the rectangle as it is, so window and client size are the same.
  // AdjustWindowRect below returns 0 instead.
  EXPECT_EQ(Windows::AdjustWindowRectEx(&r, 0, 0, 0), 1);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.bottom, 4);
  EXPECT_EQ(Windows::SetForegroundWindow(nullptr), 1);
  EXPECT_EQ(Windows::AdjustWindowRect(&r, 0, 0), 0);
  EXPECT_EQ(Windows::GetForegroundWindow(), nullptr);
  EXPECT_EQ(Windows::SendMessageA(nullptr, Windows::WM_CLOSE, 0, 0), 0);
  // This fixture does not capture the log, so the test installs the sink itself and discards
  // earlier lines to compare the whole output.
  Quarn::setLogSink(&testenv::captureSink);
  testenv::takeLines();
  // No box and no wait for an answer: title and text become one error line in the log.
  EXPECT_EQ(Windows::MessageBoxA(nullptr, "Could not reset.", "Tessarch", 0x10), 0);
  EXPECT_EQ(testenv::takeLines(),
            std::vector<std::string>{"ERROR [game] Tessarch: Could not reset."});
  // Takes the capturing sink out again, since it would stay in place for later tests.
  Quarn::setLogSink(nullptr);
  EXPECT_EQ(Windows::Win32ShowCursor(1), 0);
}

TEST_F(WindowCoreTest, WsaStartupReportsVersionOneOne) {
  Windows::WSADATA data;
  // Fills the struct with a pattern, so the zero fields checked below must come from the call.
  std::memset(&data, 0xAB, sizeof(data));
  // Asks for version 2.2 but gets 1.1 reported, and the call still succeeds.
  EXPECT_EQ(Windows::WSAStartup(0x0202, &data), 0);
  EXPECT_EQ(data.wVersion, 0x0101);
  EXPECT_EQ(data.wHighVersion, 0);
  EXPECT_EQ(data.szDescription[0], 0);
  EXPECT_EQ(data.lpVendorInfo, nullptr);
  EXPECT_EQ(Windows::WSACleanup(), 0);
  EXPECT_EQ(Windows::closesocket(-1), -1);
  // Has to follow the failed closesocket directly, as another call could replace the error. The
  // code is the system's own EBADF, not a Winsock number.
  EXPECT_EQ(Windows::WSAGetLastError(), EBADF);
}

}  // namespace
