// The one table of inert Win32 calls.
#include "platform/base/stubs.h"

#include <cstdarg>

#include "platform/base/logging.h"

namespace {

Quarn::Logging stubsLog("code", Quarn::sourceFileBaseName(__FILE__), 4);

Windows::HANDLE minusOne() {
  // Widening to intptr_t first sets every bit of the pointer, also where pointers are wider than
  // int.
  return reinterpret_cast<Windows::HANDLE>(static_cast<intptr_t>(-1));
}

}  // namespace

void check_stub() {}

namespace Windows {

void OutputDebugStringA(LPCSTR text) {
  // The text is passed as an argument, so a percent sign in it is printed as it stands. Null
  // becomes an empty line.
  stubsLog.debug("%s", text ? text : "");
}

HRESULT D3DXGetErrorStringA(HRESULT, char* buffer, UINT size) {
  // The buffer becomes a valid empty string, so a caller may print it; the size test avoids
  // writing to a buffer of length 0.
  if (buffer && size > 0) buffer[0] = '\0';
  return 0;
}

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  // The edges are stored as given, without sorting. A null rect is skipped, yet the result is
  // still 1.
  if (rect) {
    rect->left = left;
    rect->top = top;
    rect->right = right;
    rect->bottom = bottom;
  }
  return 1;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  *status = MEMORYSTATUS{};
  // This must follow the reset above, which would clear it. 536870912 is 512 x 1024 x 1024.
  status->dwAvailPhys = 536870912;
}

void* SelectObject(void* hdc, void* object) {
  if (!hdc || !object) return nullptr;
  // The casts from void* do no adjustment, so the handles must have been made from GDIObjectImp
  // and HDCImp pointers. The result is the object just selected, not the one it replaced.
  static_cast<Quarn::GDIObjectImp*>(object)->select(static_cast<Quarn::HDCImp*>(hdc));
  return object;
}

BOOL DeleteObject(void* object) {
  if (!object) return 0;
  // The virtual destructor lets the derived object clean up. The object must come from new, and
  // its handle is dead afterwards. Null, as CreateFontA and GetStockObject return, gives 0.
  delete static_cast<Quarn::GDIObjectImp*>(object);
  return 1;
}

// ---- Result 0 ---------------------------------------------------------------
HICON LoadIconA(HINSTANCE, LPCSTR) {
  return nullptr;
}
HCURSOR LoadCursorA(HINSTANCE, LPCSTR) {
  return nullptr;
}
HACCEL LoadAcceleratorsA(HINSTANCE, LPCSTR) {
  return nullptr;
}
HANDLE GetStockObject(int) {
  return nullptr;
}
HANDLE BeginPaint(HWND, void*) {
  // The paint structure is not filled in, so callers must not rely on its contents.
  return nullptr;
}
BOOL EndPaint(HWND, const void*) {
  return 0;
}
BOOL GetUpdateRect(HWND, RECT*, BOOL) {
  return 0;
}
BOOL SetRectEmpty(RECT*) {
  // Unlike SetRect, this and the rectangle calls below leave their rectangles untouched; an output
  // rectangle keeps what it held before.
  return 0;
}
BOOL InflateRect(RECT*, int, int) {
  return 0;
}
BOOL IntersectRect(RECT*, const RECT*, const RECT*) {
  return 0;
}
BOOL UnionRect(RECT*, const RECT*, const RECT*) {
  return 0;
}
BOOL SubtractRect(RECT*, const RECT*, const RECT*) {
  return 0;
}
BOOL OffsetRect(RECT*, int, int) {
  return 0;
}
BOOL IsRectEmpty(const RECT*) {
  // Answers "not empty" whatever the rectangle holds, even one of zero size.
  return 0;
}
BOOL EqualRect(const RECT*, const RECT*) {
  return 0;
}
BOOL PtInRect(const RECT*, POINT) {
  return 0;
}
int SetBkMode(HANDLE, int) {
  return 0;
}
int GetBkMode(HANDLE) {
  return 0;
}
HANDLE CreateFontA(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                   LPCSTR) {
  return nullptr;
}
DWORD GetShortPathNameA(LPCSTR, LPSTR, DWORD) {
  // A result of 0 means that nothing was written, so the caller must not read shortPath.
  return 0;
}
LONG CompareFileTime(const void*, const void*) {
  // In Win32 terms 0 means equal, so no file ever appears newer than another.
  return 0;
}
BOOL SetFileAttributesA(LPCSTR, DWORD) {
  return 0;
}
BOOL CopyFileA(LPCSTR, LPCSTR, BOOL) {
  return 0;
}
UINT GetOEMCP() {
  return 0;
}
int wvsprintfA(LPSTR, LPCSTR, va_list) {
  return 0;
}
UINT joyGetNumDevs() {
  return 0;
}
UINT joyGetPos(UINT, void*) {
  // 0 is the multimedia success code, but info is not filled in. Callers should go by
  // joyGetNumDevs, which reports no devices.
  return 0;
}
HANDLE GetKeyboardLayout(DWORD) {
  return nullptr;
}
int ToAsciiEx(UINT, UINT, const BYTE*, WORD*, UINT, HANDLE) {
  return 0;
}
BOOL GlobalMemoryStatusEx(void*) {
  return 0;
}
UINT mixerClose(HANDLE) {
  return 0;
}
DWORD mciSendCommandA(UINT, UINT, DWORD_PTR, DWORD_PTR) {
  return 0;
}
UINT mixerGetNumDevs() {
  return 0;
}
UINT midiOutSetVolume(HANDLE, DWORD) {
  return 0;
}
UINT mixerGetDevCapsA(UINT_PTR, void*, UINT) {
  return 0;
}
UINT midiOutGetDevCapsA(UINT_PTR, void*, UINT) {
  return 0;
}
UINT mixerGetLineControlsA(HANDLE, void*, DWORD) {
  return 0;
}
UINT midiOutGetNumDevs() {
  return 0;
}
UINT mixerGetLineInfoA(HANDLE, void*, DWORD) {
  return 0;
}
UINT mixerSetControlDetails(HANDLE, void*, DWORD) {
  return 0;
}
UINT mixerOpen(HANDLE*, UINT, DWORD_PTR, DWORD_PTR, DWORD) {
  // This also reads as success while *mixer stays unset; mixerGetNumDevs answering 0 is the sign
  // that there is nothing to open.
  return 0;
}
HRESULT CoInitialize(void*) {
  return 0;
}
UINT GetDriveTypeA(LPCSTR) {
  return 0;
}
DWORD GetLogicalDrives() {
  return 0;
}
DWORD GetCurrentDirectoryA(DWORD, LPSTR) {
  return 0;
}
DWORD FormatMessageA(DWORD, LPCVOID, DWORD, DWORD, LPSTR, DWORD, va_list*) {
  return 0;
}
BOOL SetPriorityClass(HANDLE, DWORD) {
  return 0;
}
HANDLE GetCurrentProcess() {
  return nullptr;
}
BOOL Beep(DWORD, DWORD) {
  return 0;
}
DWORD GetLastError() {
  // 0 is ERROR_SUCCESS, so a call here that answers 0 gives no reason for it.
  return 0;
}
BOOL CloseHandle(HANDLE) {
  return 0;
}
int WideCharToMultiByte(UINT, DWORD, const wchar_t*, int, LPSTR, int, LPCSTR, BOOL*) {
  return 0;
}
int MultiByteToWideChar(UINT, DWORD, LPCSTR, int, wchar_t*, int) {
  return 0;
}
HMODULE GetModuleHandleA(LPCSTR) {
  return nullptr;
}
BOOL SetWindowTextA(HWND, LPCSTR) {
  return 0;
}

// ---- Other fixed results ----------------------------------------------------------
HANDLE LoadImageA(HINSTANCE, LPCSTR, UINT, int, int, UINT) {
  // The result is not null, unlike that of LoadIconA and LoadCursorA, so a test against null takes
  // it for a loaded image.
  return minusOne();
}
HWND GetFocus() {
  return reinterpret_cast<HWND>(minusOne());
}
UINT MapVirtualKeyExA(UINT code, UINT, HANDLE) {
  // The code passes through without any layout: 65 gives 65.
  return code;
}
void InitCommonControls() {}
void CoUninitialize() {}
// The structure is left as it was, so the caller must initialise it before reading it.
void GetSystemTime(SYSTEMTIME*) {}
wchar_t* wstrdate(wchar_t* buffer) {
  if (buffer) buffer[0] = 0;
  return buffer;
}
LPSTR GetCommandLineA() {
  // The array is static so that the pointer stays valid after the return, and writable because
  // LPSTR is not const. Callers share this one copy, so a change made by one is seen by the
  // others.
  static char line[] = "tessarch";
  return line;
}

}  // namespace Windows
