// DirectInput 8 records, identifiers and the device interface, shared by the
// game view's device buffers and the DirectInput emulation.
#pragma once

#include "platform/win32/iunknown.h"
#include "platform/win32/wintypes.h"

namespace Windows {

// One buffered event: scan code or mouse data offset, data, time stamp,
// sequence and application data.
struct DIDEVICEOBJECTDATA {
  // Five 32-bit words, 20 bytes on every host. uAppData is a DWORD here, not pointer-sized, so a
  // 64-bit pointer does not fit in it.
  DWORD dwOfs;
  DWORD dwData;
  DWORD dwTimeStamp;
  DWORD dwSequence;
  DWORD uAppData;
};

// Three 4-byte axes and four button bytes make 16 bytes. The DIMOFS offsets below and the data
// size in c_dfDIMouse depend on this layout, so change them together.
struct DIMOUSESTATE {
  LONG lX;
  LONG lY;
  LONG lZ;
  BYTE rgbButtons[4];
};

// Byte offsets into DIMOUSESTATE: lX at 0, lY at 4, lZ at 8, then one byte per button from 12. In
// a buffered mouse event they appear in dwOfs to say which axis or button changed.
constexpr DWORD DIMOFS_X = 0;
constexpr DWORD DIMOFS_Y = 4;
constexpr DWORD DIMOFS_Z = 8;
constexpr DWORD DIMOFS_BUTTON0 = 12;
constexpr DWORD DIMOFS_BUTTON1 = 13;

constexpr HRESULT DI_OK = 0;
// Negative as a signed HRESULT, so a test for values below zero sees a failure, while DI_OK is
// zero.
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;

// Device capabilities: eleven words.
struct DIDEVCAPS {
  // Starts at 0, not at the 44 bytes of the record; code that wants the size here must store it.
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  DWORD dwDevType = 0;
  DWORD dwAxes = 0;
  DWORD dwButtons = 0;
  DWORD dwPOVs = 0;
  DWORD dwFFSamplePeriod = 0;
  DWORD dwFFMinTimeResolution = 0;
  DWORD dwFirmwareRevision = 0;
  DWORD dwHardwareRevision = 0;
  DWORD dwFFDriverVersion = 0;
};

constexpr DWORD DIDC_POLLEDDATAFORMAT = 0x08;

struct DIDEVICEINSTANCEA {
  DWORD dwSize = 0;
  GUID guidInstance{};
  GUID guidProduct{};
  DWORD dwDevType = 0;
  // Both names are fixed arrays of 260 bytes including the terminator, so longer text must be cut
  // before it is stored.
  CHAR tszInstanceName[260] = {};
  CHAR tszProductName[260] = {};
  GUID guidFFDriver{};
  WORD wUsagePage = 0;
  WORD wUsage = 0;
};

struct DIPROPHEADER {
  DWORD dwSize = 0;
  DWORD dwHeaderSize = 0;
  DWORD dwObj = 0;
  DWORD dwHow = 0;
};

struct DIPROPDWORD {
  // Must stay the first member: GetProperty and SetProperty take a DIPROPHEADER pointer, so a
  // caller passes &diph and the receiver can reach dwData only by converting that pointer back.
  DIPROPHEADER diph;
  DWORD dwData = 0;
};

struct DIOBJECTDATAFORMAT {
  // Pointer-sized, so this record takes 24 bytes on a 64-bit host and 16 where pointers have four
  // bytes.
  const GUID* pguid = nullptr;
  DWORD dwOfs = 0;
  DWORD dwType = 0;
  DWORD dwFlags = 0;
};

struct DIDATAFORMAT {
  DWORD dwSize = 0;
  DWORD dwObjSize = 0;
  DWORD dwFlags = 0;
  DWORD dwDataSize = 0;
  DWORD dwNumObjs = 0;
  DIOBJECTDATAFORMAT* rgodf = nullptr;
};

// The standard data formats; the emulated devices do not look at them.
inline constexpr DIDATAFORMAT c_dfDIKeyboard{24, 16, 0, 256, 0, nullptr};
// The data size 16 equals sizeof(DIMOUSESTATE); the keyboard's 256 is one byte per key. The
// leading 24 and 16 are the record sizes with four-byte pointers, whereas sizeof on a 64-bit host
// gives 32 and 24. Both formats list no objects, so rgodf is null and dwNumObjs is 0.
inline constexpr DIDATAFORMAT c_dfDIMouse{24, 16, 2, 16, 0, nullptr};

// Records the emulation never reads; callers only pass them through.
struct DIDEVICEOBJECTINSTANCEA;
// Declared but not defined, so code can hold and pass pointers to them, but sizeof or member
// access will not compile.
struct DIEFFECT;
struct DIEFFECTINFOA;
struct DIEFFESCAPE;
struct DIFILEEFFECT;
struct DIACTIONFORMATA;
struct DIDEVICEIMAGEINFOHEADERA;
class IDirectInputEffect;

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(const DIDEVICEINSTANCEA* instance, void* reference);
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(const DIDEVICEOBJECTINSTANCEA* object,
                                                void* reference);
using LPDIENUMEFFECTSCALLBACKA = BOOL (*)(const DIEFFECTINFOA* effect, void* reference);
using LPDIENUMCREATEDEFFECTOBJECTSCALLBACK = BOOL (*)(IDirectInputEffect* effect, void* reference);
using LPDIENUMEFFECTSINFILECALLBACK = BOOL (*)(const DIFILEEFFECT* effect, void* reference);

// Return values for the enumeration callbacks above: zero ends the enumeration, one asks for the
// next item.
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

// Bits to be combined, one from each pair: non-exclusive and foreground give 0x2 | 0x4 = 0x6.
constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;
constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIEDFL_ATTACHEDONLY = 0x1;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;

// The three device identifiers differ only in Data1 (0x6F1D2B60, 61 and 70). Compare them by value
// with GUID's operator==.
inline constexpr GUID GUID_SysMouse{
    0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_SysKeyboard{
    0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_Joystick{
    0x6F1D2B70, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID IID_IDirectInput8A{
    0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
// The buffer-size property. The published value is the small integer 1 cast
// to a GUID pointer; here it is a real identifier, which the stubs ignore.
inline constexpr GUID DIPROP_BUFFERSIZE{0x00000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// A DirectInput 8 device, in the published slot order.
class IDirectInputDevice8A : public IUnknown {
 public:
  virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
  virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* reference,
                              DWORD flags) = 0;
  // property is a reference, so it needs a real GUID object such as DIPROP_BUFFERSIZE, not a small
  // integer cast to a pointer.
  virtual HRESULT GetProperty(const GUID& property, DIPROPHEADER* header) = 0;
  virtual HRESULT SetProperty(const GUID& property, const DIPROPHEADER* header) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  // size is the byte count of the caller's state: 16 for a DIMOUSESTATE, 256 for the keyboard
  // format.
  virtual HRESULT GetDeviceState(DWORD size, void* state) = 0;
  // count goes in as the room in records and comes back as the number of events; recordSize is the
  // 20 bytes of one DIDEVICEOBJECTDATA.
  virtual HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* count,
                                DWORD flags) = 0;
  virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
  virtual HRESULT SetEventNotification(HANDLE event) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT GetObjectInfo(DIDEVICEOBJECTINSTANCEA* object, DWORD obj, DWORD how) = 0;
  virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* instance) = 0;
  virtual HRESULT RunControlPanel(HWND owner, DWORD flags) = 0;
  virtual HRESULT Initialize(HINSTANCE instance, DWORD version, const GUID& guid) = 0;
  virtual HRESULT CreateEffect(const GUID& guid, const DIEFFECT* effect, IDirectInputEffect** out,
                               void* outer) = 0;
  virtual HRESULT EnumEffects(LPDIENUMEFFECTSCALLBACKA callback, void* reference, DWORD type) = 0;
  virtual HRESULT GetEffectInfo(DIEFFECTINFOA* info, const GUID& guid) = 0;
  virtual HRESULT GetForceFeedbackState(DWORD* state) = 0;
  virtual HRESULT SendForceFeedbackCommand(DWORD flags) = 0;
  virtual HRESULT EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK callback,
                                           void* reference, DWORD flags) = 0;
  virtual HRESULT Escape(DIEFFESCAPE* escape) = 0;
  virtual HRESULT Poll() = 0;
  virtual HRESULT SendDeviceData(DWORD recordSize, const DIDEVICEOBJECTDATA* records, DWORD* count,
                                 DWORD flags) = 0;
  virtual HRESULT EnumEffectsInFile(LPCSTR file, LPDIENUMEFFECTSINFILECALLBACK callback,
                                    void* reference, DWORD flags) = 0;
  virtual HRESULT WriteEffectToFile(LPCSTR file, DWORD count, DIFILEEFFECT* effects,
                                    DWORD flags) = 0;
  virtual HRESULT BuildActionMap(DIACTIONFORMATA* format, LPCSTR user, DWORD flags) = 0;
  virtual HRESULT SetActionMap(DIACTIONFORMATA* format, LPCSTR user, DWORD flags) = 0;
  virtual HRESULT GetImageInfo(DIDEVICEIMAGEINFOHEADERA* header) = 0;
};

using LPDIRECTINPUTDEVICE8A = IDirectInputDevice8A*;

}  // namespace Windows
