// Fake DirectInput keyboard and mouse for the engine tests: the test pushes
// buffered key and mouse records and the mouse's immediate state; the
// devices record acquiring, the buffer size and the co-operative level, and
// can be made to fail their next reads.
#pragma once

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "dx8/input/dinput.h"
#include "platform/input/dinput_buffers.h"

namespace enginetest {

// Lets engine code read keys and mouse with no real input hardware. A FakeDirectInput owns one
// keyboard and one mouse for its whole life and hands out those same objects at each CreateDevice,
// so a test can fill them through its public fields before or after the engine asks for them.
// Queued records leave through GetDeviceData in the order pushed, while GetDeviceState copies the
// mouse state; the other calls mostly note their arguments and succeed.
class FakeInputDevice : public Quarn::IDirectInputDeviceImp {
 public:
  using HRESULT = Windows::HRESULT;
  using DWORD = Windows::DWORD;

  HRESULT GetDeviceData(DWORD, Windows::DIDEVICEOBJECTDATA* records, DWORD* count, DWORD) override {
    // A failing read leaves the queue and *count untouched, so with failReads at 2 the third call
    // delivers the first record.
    if (failReads > 0) {
      --failReads;
      return static_cast<HRESULT>(0x8007001Eu);  // input lost
    }
    if (records == nullptr || queue.empty() || *count == 0) {
      *count = 0;
      return 0;
    }
    // Hands over one record however many the caller has room for, so draining three pushes takes
    // three calls and a fourth that reports zero.
    records[0] = queue.front();
    queue.pop_front();
    *count = 1;
    return 0;
  }
  HRESULT GetDeviceState(DWORD size, void* out) override {
    // A smaller buffer gets nothing written, yet the call still succeeds.
    if (size >= sizeof state) {
      std::memcpy(out, &state, sizeof state);
      // Axes are relative and go back to zero once read; buttons hold until the test changes them.
      state.lX = state.lY = state.lZ = 0;  // movement since the last read
    }
    return 0;
  }
  HRESULT Acquire() override {
    ++acquires;
    return 0;
  }
  HRESULT Unacquire() override {
    ++unacquires;
    return 0;
  }
  HRESULT SetProperty(const Windows::GUID&, const Windows::DIPROPHEADER* header) override {
    // The header is the first member of DIPROPDWORD, hence the cast; the property's GUID is not
    // checked, so the last property set wins.
    bufferSize = reinterpret_cast<const Windows::DIPROPDWORD*>(header)->dwData;
    return 0;
  }
  HRESULT SetCooperativeLevel(Windows::HWND, DWORD flags) override {
    cooperativeLevel = flags;
    return 0;
  }

  // A key change (data 0x80 down, 0 up) or a mouse button change.
  void push(DWORD offset, DWORD data) { queue.push_back({offset, data, 0, 0, 0}); }

  std::deque<Windows::DIDEVICEOBJECTDATA> queue;
  Windows::DIMOUSESTATE state{};
  // Counts down in GetDeviceData only; GetDeviceState ignores it.
  int failReads = 0;
  int acquires = 0, unacquires = 0;
  DWORD bufferSize = 0, cooperativeLevel = 0;
};

class FakeDirectInput : public Quarn::UnknownImp<Windows::IDirectInput8A> {
 public:
  FakeDirectInput() = default;
  ~FakeDirectInput() override {
    // Gives up only this object's own reference; one handed out by CreateDevice is the caller's to
    // release.
    keyboard->Release();
    mouse->Release();
  }
  Windows::HRESULT CreateDevice(const Windows::GUID& guid, Windows::IDirectInputDevice8A** out,
                                Windows::IUnknown*) override {
    // Any GUID but the keyboard's yields the mouse.
    FakeInputDevice* d = guid == Windows::GUID_SysKeyboard ? keyboard : mouse;
    d->AddRef();
    *out = d;
    return 0;
  }
  Windows::HRESULT EnumDevices(Windows::DWORD, Windows::LPDIENUMDEVICESCALLBACKA, void*,
                               Windows::DWORD) override {
    // Succeeds without calling the callback, so an enumeration finds no devices.
    return 0;
  }
  Windows::HRESULT GetDeviceStatus(const Windows::GUID&) override { return 0; }
  Windows::HRESULT RunControlPanel(Windows::HWND, Windows::DWORD) override { return 0; }
  Windows::HRESULT Initialize(Windows::HINSTANCE, Windows::DWORD) override { return 0; }
  Windows::HRESULT FindDevice(const Windows::GUID&, Windows::LPCSTR, Windows::GUID*) override {
    return 0;
  }
  Windows::HRESULT EnumDevicesBySemantics(Windows::LPCSTR, Windows::DIACTIONFORMATA*,
                                          Windows::LPDIENUMDEVICESBYSEMANTICSCBA, void*,
                                          Windows::DWORD) override {
    return 0;
  }
  Windows::HRESULT ConfigureDevices(Windows::LPDICONFIGUREDEVICESCALLBACK,
                                    Windows::DICONFIGUREDEVICESPARAMSA*, Windows::DWORD,
                                    void*) override {
    return 0;
  }

  FakeInputDevice* keyboard = new FakeInputDevice;
  FakeInputDevice* mouse = new FakeInputDevice;
};

}  // namespace enginetest
