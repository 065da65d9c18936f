// Win32, multimedia and COM calls that mean nothing on this system: each one
// has no effect and answers with a fixed result that callers test. Also the
// debug output call, the GDI object calls and a few small working calls.
#pragma once

#include <cstdarg>
#include <cwchar>

#include "platform/win32/wintypes.h"
#include "platform/win32/winuser.h"

namespace Quarn {

// A GDI object. SelectObject calls select(); DeleteObject deletes the object.
class GDIObjectImp {
 public:
  virtual void select(class HDCImp* hdc) = 0;
  virtual ~GDIObjectImp() = default;
};

// A device context with no drawing behind it.
class HDCImp {
 public:
  HDCImp() : field(0) {}
  void InitText() {}
  int32_t field;
};

}  // namespace Quarn

// Empty hook called by a few placeholder entry points.
void check_stub();

namespace Windows {

using SIZE_T = size_t;

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// Writes the text as one debug-level line (the text is not a format).
void OutputDebugStringA(LPCSTR text);
// Empties the buffer; returns 0.
HRESULT D3DXGetErrorStringA(HRESULT code, char* buffer, UINT size);

// Small working calls.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
// Reports 512 MB of available physical memory and 0 in every other field.
void GlobalMemoryStatus(MEMORYSTATUS* status);
void* SelectObject(void* hdc, void* object);
BOOL DeleteObject(void* object);

// ---- Inert calls: result 0 (false, null, S_OK or nothing done) -------------
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name);
HANDLE GetStockObject(int object);
HANDLE BeginPaint(HWND hwnd, void* paint);
BOOL EndPaint(HWND hwnd, const void* paint);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
BOOL SetRectEmpty(RECT* rect);
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL SubtractRect(RECT* out, const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT pt);
int SetBkMode(HANDLE hdc, int mode);
int GetBkMode(HANDLE hdc);
HANDLE CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                   DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                   DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size);
LONG CompareFileTime(const void* a, const void* b);
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
UINT GetOEMCP();
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args);
UINT joyGetNumDevs();
UINT joyGetPos(UINT id, void* info);
HANDLE GetKeyboardLayout(DWORD thread);
int ToAsciiEx(UINT key, UINT scan, const BYTE* state, WORD* out, UINT flags, HANDLE layout);
BOOL GlobalMemoryStatusEx(void* status);
UINT mixerClose(HANDLE mixer);
DWORD mciSendCommandA(UINT device, UINT message, DWORD_PTR param1, DWORD_PTR param2);
UINT mixerGetNumDevs();
UINT midiOutSetVolume(HANDLE device, DWORD volume);
UINT mixerGetDevCapsA(UINT_PTR id, void* caps, UINT size);
UINT midiOutGetDevCapsA(UINT_PTR id, void* caps, UINT size);
UINT mixerGetLineControlsA(HANDLE mixer, void* controls, DWORD flags);
UINT midiOutGetNumDevs();
UINT mixerGetLineInfoA(HANDLE mixer, void* line, DWORD flags);
UINT mixerSetControlDetails(HANDLE mixer, void* details, DWORD flags);
UINT mixerOpen(HANDLE* mixer, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
HRESULT CoInitialize(void* reserved);
UINT GetDriveTypeA(LPCSTR root);
DWORD GetLogicalDrives();
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD message, DWORD language, LPSTR buffer,
                     DWORD size, va_list* args);
BOOL SetPriorityClass(HANDLE process, DWORD priority);
HANDLE GetCurrentProcess();
BOOL Beep(DWORD frequency, DWORD duration);
DWORD GetLastError();
BOOL CloseHandle(HANDLE handle);
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* wide, int wideCount, LPSTR multi,
                        int multiSize, LPCSTR defaultChar, BOOL* usedDefault);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multi, int multiCount, wchar_t* wide,
                        int wideSize);
HMODULE GetModuleHandleA(LPCSTR name);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);

// ---- Inert calls with other fixed results --------------------------------------
// (HANDLE)-1.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
// (HWND)-1.
HWND GetFocus();
// The code itself.
UINT MapVirtualKeyExA(UINT code, UINT mapType, HANDLE layout);
// No effect, no result.
void InitCommonControls();
void CoUninitialize();
void GetSystemTime(SYSTEMTIME* time);
// The buffer's first character becomes 0.
wchar_t* wstrdate(wchar_t* buffer);
// A fixed application file name; the game starts with an empty command line.
LPSTR GetCommandLineA();

}  // namespace Windows
