// The DirectInput 8 object and its creation function.
#include "dx8/input/dinput.h"

#include "platform/input/dinput_buffers.h"

namespace Quarn {

// Handed to dxBoundary by both DirectInput8Create and CreateDevice.
QN_FILE_LOGGER(dinputLog);

}  // namespace Quarn

namespace Windows {

HRESULT DirectInput8Create(HINSTANCE, DWORD, const GUID&, void** out, IUnknown*) {
  if (out == nullptr) return Quarn::kDxFail;
  // The object is cast to the interface before it becomes a void pointer, because the caller will
  // read it back as an IDirectInput8A and the cast is what gives that base's address.
  return Quarn::dxBoundary(Quarn::dinputLog, [&]() -> HRESULT {
    *out = static_cast<IDirectInput8A*>(new Quarn::IDirectInputImp);
    return 0;
  });
}

}  // namespace Windows

namespace Quarn {

Windows::HRESULT IDirectInputImp::CreateDevice(const Windows::GUID& guid,
                                               Windows::IDirectInputDevice8A** out,
                                               Windows::IUnknown*) {
  if (out == nullptr) return kDxFail;
  return dxBoundary(dinputLog, [&]() -> HRESULT {
    if (guid == Windows::GUID_SysKeyboard) {
      *out = new IDirectInputKeyboardDeviceImp;
      return 0;
    }
    if (guid == Windows::GUID_SysMouse) {
      *out = new IDirectInputMouseSimpleImp;
      return 0;
    }
    return kDxFail;
  });
}

// The type and flags do not filter anything, and a null callback counts as success.
Windows::HRESULT IDirectInputImp::EnumDevices(DWORD, Windows::LPDIENUMDEVICESCALLBACKA callback,
                                              void* reference, DWORD) {
  if (callback == nullptr) return 0;
  Windows::DIDEVICEINSTANCEA instance{};
  // CreateDevice does not know this GUID, so passing it on there gives kDxFail.
  instance.guidInstance = Windows::GUID_Joystick;
  // The record lives on this stack frame, so a callback that needs it later must copy it.
  callback(&instance, reference);
  return 0;
}

}  // namespace Quarn
