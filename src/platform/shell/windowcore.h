// Win32 message queue and window calls.
//
// The windowing system's events arrive on the main thread, which posts them
// as MSG records; the game thread drains the queue into its window procedure.
// Window handles posted here are pseudo handles (small negative values), never
// pointers to memory.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/win32/winuser.h"

namespace Quarn {
class GameWindowWrapper;
}

namespace Windows {

// Process-wide queue state. The mutex is usable from process start.
extern std::deque<MSG> gWindowMessageQ;
extern std::mutex gQueueMutex;
extern std::vector<WNDCLASSEXA> gWindowClasses;
BOOL quitRaised();  // the flag PostQuitMessage sets and GetMessageA consumes

// Queue.
int startupWindowMessages();
void cleanupWindowMessages();
void addWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Delivers the records queued when the call starts, in posting order. The
// queue lock is not held while proc runs, so proc may post or drain.
void sendWindowMessages(WNDPROC proc);
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlag);
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
void PostQuitMessage(int exitCode);
LRESULT DispatchMessageA(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);
int TranslateAcceleratorA(HWND hwnd, HACCEL accel, MSG* msg);
BOOL IsDialogMessageA(HWND hwnd, MSG* msg);

// The game's window procedure, the game window object and the pointer come
// from Quarn::PlatformHooks (platform/base/hooks.h). The window handle the
// game holds is the window object's GameWindowWrapper pointer.
inline HWND toWindowHandle(Quarn::GameWindowWrapper* wrapper) {
  return reinterpret_cast<HWND>(wrapper);
}

// Windows and classes.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
// Closes and releases the window object when hwnd is the current one.
BOOL CloseWindow(HWND hwnd);
BOOL DestroyWindow(HWND hwnd);
ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wcx);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetCursorPos(POINT* pt);
HWND GetDesktopWindow();

// Calls with a fixed result and no effect.
HCURSOR SetCursor(HCURSOR cursor);
HMENU GetMenu(HWND hwnd);
HWND GetForegroundWindow();
HWND SetFocus(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
HBRUSH GetSysColorBrush(int index);
BOOL ClipCursor(const RECT* rect);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DestroyMenu(HMENU menu);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxA(LPCSTR text, LPCSTR caption, UINT type);
BOOL SetCursorPos(int x, int y);
SHORT GetAsyncKeyState(int key);
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
HANDLE GetClipboardData(UINT format);
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask);
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
BOOL UpdateWindow(HWND hwnd);
int GetSystemMetrics(int index);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL EndDialog(HWND dialog, intptr_t result);
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
LONG GetWindowLongA(HWND hwnd, int index);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
DWORD GetClassLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL SetForegroundWindow(HWND hwnd);

// Sockets start-up; the other socket calls are the system's own.
int WSAStartup(WORD version, WSADATA* data);
int WSACleanup();
int closesocket(SOCKET s);
int ioctlsocket(SOCKET s, unsigned long cmd, uint32_t* argp);
int WSAGetLastError();

}  // namespace Windows
