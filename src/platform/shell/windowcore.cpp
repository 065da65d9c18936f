// The Win32 message queue between the main thread and the game thread, and the window calls.
#include "platform/shell/windowcore.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/base/hooks.h"
#include "platform/base/logging.h"
#include "platform/shell/entry.h"

namespace Windows {

// Emulates Win32 message, window and socket calls over one process-wide queue, the platform hooks
// and the single game window object. addWindowMessage appends records under gQueueMutex; they
// leave through sendWindowMessages, which passes them to a given procedure, or through
// PeekMessageA and GetMessageA, whose record DispatchMessageA can forward to the installed one.
// Quitting uses both a flag and a queued record. Many of the remaining calls only return a
// constant.
std::deque<MSG> gWindowMessageQ;
// std::mutex has a constant initialiser, so it is usable before any static
// constructor runs and startupWindowMessages has nothing to set up.
std::mutex gQueueMutex;
// Grows with each registration, repeated names included; UnregisterClassA takes nothing out. The
// structures are copied, but not the strings they point to.
std::vector<WNDCLASSEXA> gWindowClasses;

namespace {

// Raised by PostQuitMessage and cleared by the GetMessageA call that reports it; quitRaised()
// reads it without clearing.
std::atomic<BOOL> gQuitRaised{0};
}  // namespace

BOOL quitRaised() {
  return gQuitRaised.load();
}

// ---- queue ----

int startupWindowMessages() {
  return 0;
}

void cleanupWindowMessages() {}

void addWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const MSG record{hwnd, message, wParam, lParam, 0, POINT{0, 0}};
  std::lock_guard<std::mutex> lock(gQueueMutex);
  gWindowMessageQ.push_back(record);
}

void sendWindowMessages(WNDPROC proc) {
  // Records are taken one at a time and the lock is dropped around each call,
  // so the procedure may post or drain without deadlocking and nested drains
  // keep the posting order. Only the records present at the start are
  // delivered, so a busy poster cannot keep the caller here forever.
  size_t remaining;
  {
    std::lock_guard<std::mutex> lock(gQueueMutex);
    // With three records queued and a procedure that posts one more on each call, three are
    // delivered and three remain for the next drain.
    remaining = gWindowMessageQ.size();
  }
  while (remaining-- > 0) {
    MSG record;
    {
      std::lock_guard<std::mutex> lock(gQueueMutex);
      // A nested drain or another reader may have taken records since the count, so it is only an
      // upper limit.
      if (gWindowMessageQ.empty()) return;
      record = gWindowMessageQ.front();
      gWindowMessageQ.pop_front();
    }
    // With a null procedure the records are still taken off, and so discarded.
    if (proc != nullptr) proc(record.hwnd, record.message, record.wParam, record.lParam);
  }
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlag) {
  std::lock_guard<std::mutex> lock(gQueueMutex);
  // The window and the filter range are ignored: the front record is the one reported, and an
  // empty queue gives 0 at once.
  if (gWindowMessageQ.empty()) return 0;
  if (msg != nullptr) *msg = gWindowMessageQ.front();
  if (removeFlag == PM_REMOVE) gWindowMessageQ.pop_front();
  return 1;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // Checked before the queue, so a quit overtakes records still waiting. The exchange clears the
  // flag, so one PostQuitMessage is reported this way once. An empty queue also gives 0, as this
  // call does not wait.
  if (gQuitRaised.exchange(0) != 0) return 0;
  std::lock_guard<std::mutex> lock(gQueueMutex);
  if (gWindowMessageQ.empty()) return 0;
  if (msg != nullptr) *msg = gWindowMessageQ.front();
  gWindowMessageQ.pop_front();
  return 1;
}

void PostQuitMessage(int exitCode) {
  // The flag serves GetMessageA and quitRaised(); the record reaches code that drains the queue by
  // the other calls. The exit code is not passed on.
  gQuitRaised.store(1);
  addWindowMessage(nullptr, WM_QUIT, 0, 0);
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  const auto proc = Quarn::installedPlatformHooks().gameWindowProc;
  if (!proc) return 0;
  return proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

}  // namespace Windows

// The entry shim of entry.h, beside DispatchMessageA.
extern "C" long gameWindProc(Windows::HWND hwnd, unsigned message, unsigned wParam, long lParam) {
  const auto proc = Quarn::installedPlatformHooks().gameWindowProc;
  if (!proc) return 0;
  return proc(hwnd, message, wParam, static_cast<Windows::LPARAM>(lParam));
}

namespace Windows {

BOOL TranslateMessage(const MSG*) {
  return 0;
}
int TranslateAcceleratorA(HWND, HACCEL, MSG*) {
  return 0;
}
BOOL IsDialogMessageA(HWND, MSG*) {
  return 0;
}

// ---- windows and classes ----

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  const auto create = Quarn::installedPlatformHooks().createWindowObject;
  // Fails while a window object is registered, which keeps it to one at a time. Only the size and
  // the title reach the hook; class, styles, position and parent have no effect.
  if (!create || Quarn::getGameWindowWrapper() != nullptr) return nullptr;
  return toWindowHandle(create(width, height, windowName != nullptr ? windowName : ""));
}

BOOL CloseWindow(HWND hwnd) {
  Quarn::GameWindowWrapper* wrapper = Quarn::getGameWindowWrapper();
  // A handle that does not belong to the registered object closes nothing, yet the result is still
  // 1. The local pointer is needed because closing clears the registration, and release() comes
  // last because by default it deletes the object.
  if (hwnd != nullptr && wrapper != nullptr && hwnd == toWindowHandle(wrapper)) {
    wrapper->close();
    wrapper->release();
  }
  return 1;
}

BOOL DestroyWindow(HWND hwnd) {
  return CloseWindow(hwnd);
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (wc == nullptr) return 0;
  WNDCLASSEXA wcx{};
  wcx.cbSize = kWndClassExSize;
  wcx.style = wc->style;
  wcx.lpfnWndProc = wc->lpfnWndProc;
  wcx.cbClsExtra = wc->cbClsExtra;
  wcx.cbWndExtra = wc->cbWndExtra;
  wcx.hInstance = wc->hInstance;
  wcx.hIcon = wc->hIcon;
  wcx.hCursor = wc->hCursor;
  wcx.hbrBackground = wc->hbrBackground;
  wcx.lpszMenuName = wc->lpszMenuName;
  wcx.lpszClassName = wc->lpszClassName;
  // WNDCLASSA has no small icon, so this field has no source to copy from.
  wcx.hIconSm = nullptr;
  return RegisterClassExA(&wcx);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wcx) {
  if (wcx == nullptr) return 0;
  gWindowClasses.push_back(*wcx);
  // The same atom for every class: it tells success from failure but cannot identify a class.
  return 1;
}

BOOL UnregisterClassA(LPCSTR, HINSTANCE) {
  return 0;
}

BOOL GetCursorPos(POINT* pt) {
  if (pt == nullptr) return 0;
  const auto mouseInGameWindow = Quarn::installedPlatformHooks().mouseInGameWindow;
  double x = 0, y = 0, frameHeight = 0;
  // With no hook, or when the hook returns false, the position is the origin and the call still
  // succeeds.
  if (!mouseInGameWindow || !mouseInGameWindow(&x, &y, &frameHeight)) {
    *pt = POINT{0, 0};
    return 1;
  }
  // Converting an out-of-range double to an integer is undefined in C++, so the limits are tested
  // before the cast. In range, the fraction is dropped toward zero: -12.7 gives -12.
  auto toLong = [](double v) -> LONG {
    if (!(v > -2147483648.0)) return INT32_MIN;  // also NaN
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<LONG>(std::trunc(v));
  };
  pt->x = toLong(x);
  // Flips y to count from the opposite edge: a frame height of 600.5 and y of 100.25 give 600 -
  // 100.25 = 499.75, stored as 499.
  pt->y = toLong(std::trunc(frameHeight) - y);
  return 1;
}

HWND GetDesktopWindow() {
  return pseudoWindow(kDesktopHandle);
}

// ---- calls with a fixed result ----

HCURSOR SetCursor(HCURSOR) {
  return nullptr;
}
HMENU GetMenu(HWND) {
  return nullptr;
}
HWND GetForegroundWindow() {
  return nullptr;
}
HWND SetFocus(HWND) {
  return nullptr;
}
HWND GetDlgItem(HWND, int) {
  return nullptr;
}
HBRUSH GetSysColorBrush(int) {
  return nullptr;
}
BOOL ClipCursor(const RECT*) {
  return 0;
}
// The point is left unchanged, here and in ClientToScreen.
BOOL ScreenToClient(HWND, POINT*) {
  return 0;
}
BOOL ClientToScreen(HWND, POINT*) {
  return 0;
}
// Delivers nothing; messages reach a window procedure through the queue or DispatchMessageA.
LRESULT SendMessageA(HWND, UINT, WPARAM, LPARAM) {
  return 0;
}
BOOL DestroyMenu(HMENU) {
  return 0;
}
// No dialog is shown: the text goes to the log, so a failure stays visible.
int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
  // Null strings become empty ones, since %s must not be given a null pointer.
  XSmartLog::WriteError("%s: %s", caption ? caption : "", text ? text : "");
  return 0;
}
int MessageBoxA(LPCSTR text, LPCSTR caption, UINT style) {
  return MessageBoxA(nullptr, text, caption, style);
}
BOOL SetCursorPos(int, int) {
  return 0;
}
SHORT GetAsyncKeyState(int) {
  return 0;
}
BOOL OpenClipboard(HWND) {
  return 0;
}
BOOL CloseClipboard() {
  return 0;
}
HANDLE GetClipboardData(UINT) {
  return nullptr;
}
DWORD MsgWaitForMultipleObjects(DWORD, const HANDLE*, BOOL, DWORD, DWORD) {
  return 0;
}
BOOL PostThreadMessageA(DWORD, UINT, WPARAM, LPARAM) {
  return 0;
}
BOOL PostThreadMessageW(DWORD, UINT, WPARAM, LPARAM) {
  return 0;
}
BOOL UpdateWindow(HWND) {
  return 0;
}
int GetSystemMetrics(int) {
  return 0;
}
BOOL MoveWindow(HWND, int, int, int, int, BOOL) {
  return 0;
}
BOOL ShowWindow(HWND, int) {
  return 0;
}
BOOL EnableWindow(HWND, BOOL) {
  return 0;
}
BOOL EndDialog(HWND, intptr_t) {
  return 0;
}
BOOL SetWindowPos(HWND, HWND, int, int, int, int, UINT) {
  return 0;
}
LONG GetWindowLongA(HWND, int) {
  return 0;
}
BOOL AdjustWindowRect(RECT*, DWORD, BOOL) {
  return 0;
}
LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) {
  return 0;
}
DWORD GetClassLongA(HWND, int) {
  return 0;
}
LONG SetWindowLongA(HWND, int, LONG) {
  return 0;
}
BOOL SetWindowPlacement(HWND, const WINDOWPLACEMENT*) {
  return 0;
}
BOOL AdjustWindowRectEx(RECT*, DWORD, BOOL, DWORD) {
  // Reports success, unlike AdjustWindowRect, but leaves the rectangle as it was, so no room is
  // added for a frame.
  return 1;
}
BOOL SetForegroundWindow(HWND) {
  return 1;
}

// ---- sockets start-up ----

int WSAStartup(WORD version, WSADATA* data) {
  if (data != nullptr) {
    std::memset(data, 0, sizeof(*data));
    // Version 1.1, whatever version was asked for. The result is success even with a null data.
    data->wVersion = 0x0101;
  }
  return 0;
}

int WSACleanup() {
  return 0;
}

int closesocket(SOCKET s) {
  // Sockets are plain file descriptors here, so a failure gives -1 and sets errno.
  return ::close(s);
}

int ioctlsocket(SOCKET s, unsigned long cmd, uint32_t* argp) {
  // cmd goes through untranslated, so it must be a request code of the host system.
  return ::ioctl(s, cmd, argp);
}

int WSAGetLastError() {
  // Read it straight after the failing call, since later calls may overwrite errno.
  return errno;
}

}  // namespace Windows
