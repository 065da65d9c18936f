// Buffers of the emulated DirectInput keyboard and mouse.
//
// The game view writes events into these on the main thread; the game thread
// reads them through GetDeviceData and GetDeviceState. Each device guards its
// queue and state with its own mutex.
#pragma once

#include <deque>
#include <mutex>

#include "platform/win32/iunknown.h"
#include "platform/win32/wintypes.h"

namespace Windows {

struct DIDEVICEOBJECTDATA {
  DWORD dwOfs;
  DWORD dwData;
  DWORD dwTimeStamp;
  DWORD dwSequence;
  DWORD uAppData;
};

struct DIMOUSESTATE {
  LONG lX;
  LONG lY;
  LONG lZ;
  BYTE rgbButtons[4];
};

constexpr DWORD DIMOFS_X = 0;
constexpr DWORD DIMOFS_Y = 4;
constexpr DWORD DIMOFS_Z = 8;
constexpr DWORD DIMOFS_BUTTON0 = 12;
constexpr DWORD DIMOFS_BUTTON1 = 13;

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;

}  // namespace Windows

namespace Quarn {

// Modifier bits carried in a keyboard record's uAppData.
constexpr Windows::DWORD kModCommand = 1;
constexpr Windows::DWORD kModControl = 2;
constexpr Windows::DWORD kModShift = 4;
constexpr Windows::DWORD kModOption = 8;

// Scan code under which the Command key is reported.
constexpr Windows::DWORD kCommandScanCode = 0xF0;

// Key state byte bits.
constexpr Windows::BYTE kKeyDown = 0x80;
constexpr Windows::BYTE kKeyReleasedUnread = 0x02;
constexpr Windows::BYTE kKeyRead = 0x01;

// Debug hook for every keyboard record queued or delivered; does nothing.
void debugWriteKeyInput(const char* tag, const Windows::DIDEVICEOBJECTDATA* record);

// Guards the two device pointers below. A writer holds it while it uses a
// device, and a device clears its pointer under it when it is destroyed, so
// a device never goes away under a writer. Take it before a device's mutex.
std::mutex& inputDeviceMutex();

class IDirectInputMouseSimpleImp : public IUnknownImp {
 public:
  // The device the game view writes into; null when there is none.
  // Read and written only with inputDeviceMutex() held.
  static IDirectInputMouseSimpleImp* gMouse;

  IDirectInputMouseSimpleImp();
  ~IDirectInputMouseSimpleImp() override;

  // Movement since the previous call, the wheel total (then reset) and the
  // button bytes. size must hold a DIMOUSESTATE.
  Windows::HRESULT GetDeviceState(Windows::DWORD size, void* state);
  // Hands out up to *count queued records in order and removes them; *count
  // becomes the number delivered. A null records pointer only removes.
  Windows::HRESULT GetDeviceData(Windows::DWORD recordSize, Windows::DIDEVICEOBJECTDATA* records,
                                 Windows::DWORD* count, Windows::DWORD flags);

  // Written by the game view with mMutex held.
  std::mutex mMutex;
  std::deque<Windows::DIDEVICEOBJECTDATA> mQueue;
  Windows::DIMOUSESTATE mState{};  // wheel total and button bytes
  Windows::LONG mAbsX = 0;         // absolute pointer position, view coordinates
  Windows::LONG mAbsY = 0;
  Windows::LONG mLastReadX = 0;  // position at the last state read
  Windows::LONG mLastReadY = 0;
};

class IDirectInputKeyboardDeviceImp : public IUnknownImp {
 public:
  // The device the game view writes into; null when there is none.
  // Read and written only with inputDeviceMutex() held.
  static IDirectInputKeyboardDeviceImp* gKeyboard;

  IDirectInputKeyboardDeviceImp();
  ~IDirectInputKeyboardDeviceImp() override;

  // Copies the 256 key bytes, then marks every byte read; a key released
  // before it was read shows down in exactly this one read.
  Windows::HRESULT GetDeviceState(Windows::DWORD size, void* state);
  // Hands out up to *count records in order. Modifier changes come out as
  // key records (0xF0 Command, 0x1D Control, 0x2A Shift, 0x38 Option) before
  // the record that carried them; a record with dwOfs 0 gives only those.
  // Identical consecutive records are delivered once.
  Windows::HRESULT GetDeviceData(Windows::DWORD recordSize, Windows::DIDEVICEOBJECTDATA* records,
                                 Windows::DWORD* count, Windows::DWORD flags);

  // Written by the game view with mMutex held.
  std::mutex mMutex;
  std::deque<Windows::DIDEVICEOBJECTDATA> mQueue;
  Windows::BYTE mKeys[256] = {};

 private:
  struct SyntheticSlot {
    bool pending = false;
    Windows::DWORD scanCode = 0;
    Windows::DWORD data = 0;
  };
  // Game thread only.
  Windows::DIDEVICEOBJECTDATA mLastEvent{};
  bool mRegularPending = false;
  Windows::DWORD mPrevModifiers = 0;
  SyntheticSlot mSlots[10];
};

}  // namespace Quarn
