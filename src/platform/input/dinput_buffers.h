// Buffers of the emulated DirectInput keyboard and mouse.
//
// The game view writes events into these on the main thread; the game thread
// reads them through GetDeviceData and GetDeviceState. Each device guards its
// queue and state with its own mutex.
#pragma once

#include <deque>
#include <mutex>

#include "platform/win32/dinput8.h"
#include "platform/win32/iunknown.h"
#include "platform/win32/wintypes.h"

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

// The DirectInput device base: the published slots of IDirectInputDevice8A.
// Everything but GetCapabilities is a stub that returns 0 and writes
// nothing; the keyboard and the mouse override GetDeviceState and
// GetDeviceData. Acquiring, the cooperative level and the buffer size have
// no effect: events flow from the moment a device exists.
class IDirectInputDeviceImp : public UnknownImp<Windows::IDirectInputDevice8A> {
 public:
  using HRESULT = Windows::HRESULT;
  using DWORD = Windows::DWORD;

  // Zero in all eleven words, dwSize included, except dwFlags 8.
  HRESULT GetCapabilities(Windows::DIDEVCAPS* caps) override;

  HRESULT EnumObjects(Windows::LPDIENUMDEVICEOBJECTSCALLBACKA, void*, DWORD) override { return 0; }
  HRESULT GetProperty(const Windows::GUID&, Windows::DIPROPHEADER*) override { return 0; }
  HRESULT SetProperty(const Windows::GUID&, const Windows::DIPROPHEADER*) override { return 0; }
  HRESULT Acquire() override { return 0; }
  HRESULT Unacquire() override { return 0; }
  HRESULT GetDeviceState(DWORD, void*) override { return 0; }
  HRESULT GetDeviceData(DWORD, Windows::DIDEVICEOBJECTDATA*, DWORD*, DWORD) override { return 0; }
  HRESULT SetDataFormat(const Windows::DIDATAFORMAT*) override { return 0; }
  HRESULT SetEventNotification(Windows::HANDLE) override { return 0; }
  HRESULT SetCooperativeLevel(Windows::HWND, DWORD) override { return 0; }
  HRESULT GetObjectInfo(Windows::DIDEVICEOBJECTINSTANCEA*, DWORD, DWORD) override { return 0; }
  HRESULT GetDeviceInfo(Windows::DIDEVICEINSTANCEA*) override { return 0; }
  HRESULT RunControlPanel(Windows::HWND, DWORD) override { return 0; }
  HRESULT Initialize(Windows::HINSTANCE, DWORD, const Windows::GUID&) override { return 0; }
  HRESULT CreateEffect(const Windows::GUID&, const Windows::DIEFFECT*,
                       Windows::IDirectInputEffect**, void*) override {
    return 0;
  }
  HRESULT EnumEffects(Windows::LPDIENUMEFFECTSCALLBACKA, void*, DWORD) override { return 0; }
  HRESULT GetEffectInfo(Windows::DIEFFECTINFOA*, const Windows::GUID&) override { return 0; }
  HRESULT GetForceFeedbackState(DWORD*) override { return 0; }
  HRESULT SendForceFeedbackCommand(DWORD) override { return 0; }
  HRESULT EnumCreatedEffectObjects(Windows::LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, void*,
                                   DWORD) override {
    return 0;
  }
  HRESULT Escape(Windows::DIEFFESCAPE*) override { return 0; }
  HRESULT Poll() override { return 0; }
  HRESULT SendDeviceData(DWORD, const Windows::DIDEVICEOBJECTDATA*, DWORD*, DWORD) override {
    return 0;
  }
  HRESULT EnumEffectsInFile(Windows::LPCSTR, Windows::LPDIENUMEFFECTSINFILECALLBACK, void*,
                            DWORD) override {
    return 0;
  }
  HRESULT WriteEffectToFile(Windows::LPCSTR, DWORD, Windows::DIFILEEFFECT*, DWORD) override {
    return 0;
  }
  HRESULT BuildActionMap(Windows::DIACTIONFORMATA*, Windows::LPCSTR, DWORD) override { return 0; }
  HRESULT SetActionMap(Windows::DIACTIONFORMATA*, Windows::LPCSTR, DWORD) override { return 0; }
  HRESULT GetImageInfo(Windows::DIDEVICEIMAGEINFOHEADERA*) override { return 0; }
};

class IDirectInputMouseSimpleImp : public IDirectInputDeviceImp {
 public:
  // The device the game view writes into; null when there is none.
  // Read and written only with inputDeviceMutex() held.
  static IDirectInputMouseSimpleImp* gMouse;

  IDirectInputMouseSimpleImp();
  ~IDirectInputMouseSimpleImp() override;

  // Movement since the previous call, the wheel total (then reset) and the
  // button bytes. size must hold a DIMOUSESTATE.
  Windows::HRESULT GetDeviceState(Windows::DWORD size, void* state) override;
  // Hands out up to *count queued records in order and removes them; *count
  // becomes the number delivered. A null records pointer only removes.
  Windows::HRESULT GetDeviceData(Windows::DWORD recordSize, Windows::DIDEVICEOBJECTDATA* records,
                                 Windows::DWORD* count, Windows::DWORD flags) override;

  // Written by the game view with mMutex held.
  std::mutex mMutex;
  std::deque<Windows::DIDEVICEOBJECTDATA> mQueue;
  Windows::DIMOUSESTATE mState{};  // wheel total and button bytes
  Windows::LONG mAbsX = 0;         // absolute pointer position, view coordinates
  Windows::LONG mAbsY = 0;
  Windows::LONG mLastReadX = 0;  // position at the last state read
  Windows::LONG mLastReadY = 0;
};

// A record of the keyboard's queue and the character its key types (0:
// none). The character goes to the game window as WM_CHAR when the game
// takes the record, so that it reaches the game in order with the keys.
struct QueuedKeyRecord : Windows::DIDEVICEOBJECTDATA {
  QueuedKeyRecord(const Windows::DIDEVICEOBJECTDATA& record, Windows::DWORD typedChar = 0)
      : Windows::DIDEVICEOBJECTDATA(record), typed(typedChar) {}
  QueuedKeyRecord(Windows::DWORD ofs, Windows::DWORD data, Windows::DWORD timeStamp,
                  Windows::DWORD sequence, Windows::DWORD appData)
      : Windows::DIDEVICEOBJECTDATA{ofs, data, timeStamp, sequence, appData} {}
  Windows::DWORD typed = 0;
};

class IDirectInputKeyboardDeviceImp : public IDirectInputDeviceImp {
 public:
  // The device the game view writes into; null when there is none.
  // Read and written only with inputDeviceMutex() held.
  static IDirectInputKeyboardDeviceImp* gKeyboard;

  IDirectInputKeyboardDeviceImp();
  ~IDirectInputKeyboardDeviceImp() override;

  // Copies the 256 key bytes, then marks every byte read; a key released
  // before it was read shows down in exactly this one read.
  Windows::HRESULT GetDeviceState(Windows::DWORD size, void* state) override;
  // Hands out up to *count records in order. Modifier changes come out as
  // key records (0xF0 Command, 0x1D Control, 0x2A Shift, 0x38 Option) before
  // the record that carried them; a record with dwOfs 0 gives only those.
  // Identical consecutive records are delivered once. The character of each
  // record taken (delivered, or dropped as a repeat) is posted as WM_CHAR
  // to the game view's window, in order, before the call returns.
  Windows::HRESULT GetDeviceData(Windows::DWORD recordSize, Windows::DIDEVICEOBJECTDATA* records,
                                 Windows::DWORD* count, Windows::DWORD flags) override;

  // Written by the game view with mMutex held.
  std::mutex mMutex;
  std::deque<QueuedKeyRecord> mQueue;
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
  Windows::DWORD mLastTyped = 0;  // the character of mLastEvent, until delivered
  Windows::DWORD mPrevModifiers = 0;
  SyntheticSlot mSlots[10];
};

}  // namespace Quarn
