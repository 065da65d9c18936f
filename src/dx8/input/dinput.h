// The DirectInput 8 object: makes the system keyboard and mouse devices.
#pragma once

#include "dx8/core/dxerror.h"
#include "dx8/core/unknown.h"
#include "platform/win32/dinput8.h"

namespace Windows {

struct DIACTIONFORMATA;
struct DICONFIGUREDEVICESPARAMSA;
using LPDIENUMDEVICESBYSEMANTICSCBA = BOOL (*)(const DIDEVICEINSTANCEA* instance,
                                               IDirectInputDevice8A* device, DWORD flags,
                                               DWORD remaining, void* reference);
using LPDICONFIGUREDEVICESCALLBACK = BOOL (*)(IUnknown* target, void* reference);

// The DirectInput 8 interface, in the published slot order.
class IDirectInput8A : public IUnknown {
 public:
  virtual HRESULT CreateDevice(const GUID& guid, IDirectInputDevice8A** out, IUnknown* outer) = 0;
  virtual HRESULT EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACKA callback, void* reference,
                              DWORD flags) = 0;
  virtual HRESULT GetDeviceStatus(const GUID& instance) = 0;
  virtual HRESULT RunControlPanel(HWND owner, DWORD flags) = 0;
  virtual HRESULT Initialize(HINSTANCE instance, DWORD version) = 0;
  virtual HRESULT FindDevice(const GUID& guidClass, LPCSTR name, GUID* instance) = 0;
  virtual HRESULT EnumDevicesBySemantics(LPCSTR user, DIACTIONFORMATA* format,
                                         LPDIENUMDEVICESBYSEMANTICSCBA callback, void* reference,
                                         DWORD flags) = 0;
  virtual HRESULT ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK callback,
                                   DICONFIGUREDEVICESPARAMSA* params, DWORD flags,
                                   void* reference) = 0;
};

// Makes a new DirectInput object in *out (count 1) and returns 0; the other
// arguments are not looked at. A null out returns -2020.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, const GUID& iid, void** out,
                           IUnknown* outer);

}  // namespace Windows

namespace Quarn {

class IDirectInputImp : public UnknownImp<Windows::IDirectInput8A> {
 public:
  using HRESULT = Windows::HRESULT;
  using DWORD = Windows::DWORD;

  // GUID_SysKeyboard or GUID_SysMouse: a new device (count 1) in *out, the
  // one the game view now writes into, and 0. Any other GUID: -2020 and
  // nothing stored.
  HRESULT CreateDevice(const Windows::GUID& guid, Windows::IDirectInputDevice8A** out,
                       Windows::IUnknown* outer) override;
  // Calls back once with a record that is all zero but its instance GUID,
  // GUID_Joystick; returns 0 whatever the callback answers.
  HRESULT EnumDevices(DWORD type, Windows::LPDIENUMDEVICESCALLBACKA callback, void* reference,
                      DWORD flags) override;

  HRESULT GetDeviceStatus(const Windows::GUID&) override { return 0; }
  HRESULT RunControlPanel(Windows::HWND, DWORD) override { return 0; }
  HRESULT Initialize(Windows::HINSTANCE, DWORD) override { return 0; }
  HRESULT FindDevice(const Windows::GUID&, Windows::LPCSTR, Windows::GUID*) override { return 0; }
  HRESULT EnumDevicesBySemantics(Windows::LPCSTR, Windows::DIACTIONFORMATA*,
                                 Windows::LPDIENUMDEVICESBYSEMANTICSCBA, void*, DWORD) override {
    return 0;
  }
  HRESULT ConfigureDevices(Windows::LPDICONFIGUREDEVICESCALLBACK,
                           Windows::DICONFIGUREDEVICESPARAMSA*, DWORD, void*) override {
    return 0;
  }
};

}  // namespace Quarn
