// The keyboard and mouse devices: set-up, polling, flushing and recovery.
#include "engine/input/input.h"

#include <algorithm>
#include <cstring>

#include "platform/base/stubs.h"
#include "platform/base/threads.h"
#include "platform/shell/windowcore.h"

namespace Windows {

namespace {
// Reads the keyboard and mouse through DirectInput's buffered device data and turns the records
// into key, button and pointer state. enInput makes the DirectInput object and hands it to both
// devices, whose common base creates, configures, acquires and releases them. A failed read clears
// the device's state and acquires it again. The keyboard runs a pass as beginPass, repeated
// takeChange and endPass, or as one checkIt that takes a single change. The mouse takes buttons
// from the buffer but movement from the device state, then keeps its position inside the installed
// bounds.
bool failed(HRESULT hr) {
  return hr < 0;
}
constexpr DWORD kWaitForever = 0xFFFFFFFFu;
constexpr DWORD kAllInputKinds = 0x4FF;
enPointerBounds gPointerBounds = nullptr;
}  // namespace

void setPointerBounds(enPointerBounds bounds) {
  gPointerBounds = bounds;
}

int enInputDevice::initialize(HWND window, IDirectInput8A* input, const GUID& device,
                              DIDATAFORMAT format, bool exclusive) {
  if (!input || failed(input->CreateDevice(device, &mDevice, nullptr)) || !mDevice) return 0;
  if (failed(mDevice->SetDataFormat(&format))) return 0;
  DWORD level = DISCL_FOREGROUND | (exclusive ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE);
  if (failed(mDevice->SetCooperativeLevel(window, level))) return 0;
  // Auto-reset and unsignalled at first, so a wait that this event ends also resets it.
  mEvent = CreateEventA(nullptr, 0, 0, nullptr);
  if (failed(mDevice->SetEventNotification(mEvent))) return 0;
  return 1;
}

void enInputDevice::startBuffered() {
  DIPROPDWORD property;
  property.diph.dwSize = sizeof(DIPROPDWORD);
  property.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  property.diph.dwObj = 0;
  property.diph.dwHow = DIPH_DEVICE;
  property.dwData = kInputBufferSize;
  // The buffer size is zero by default and cannot be changed while the device is acquired, so it
  // is set before Acquire.
  mDevice->SetProperty(DIPROP_BUFFERSIZE, &property.diph);
  ClearBuffer();
  mDevice->Acquire();
}

void enInputDevice::recover() {
  ClearBuffer();
  if (mDevice) mDevice->Acquire();
}

void enInputDevice::flushInput() {
  if (!mDevice) return;
  // Reading with flags 0 removes the record, so the buffer is empty once the count comes back as
  // 0.
  for (;;) {
    DIDEVICEOBJECTDATA record{};
    DWORD count = 1;
    if (failed(mDevice->GetDeviceData(sizeof record, &record, &count, 0))) {
      recover();
      return;
    }
    if (count == 0) return;
  }
}

void enInputDevice::release() {
  if (mDevice) {
    mDevice->Unacquire();
    mDevice->Release();
    mDevice = nullptr;
  }
  if (mEvent) {
    CloseHandle(mEvent);
    mEvent = nullptr;
  }
}

int enKeyboard::initialize(HWND window, IDirectInput8A* input) {
  std::memset(mKeys, 0, sizeof mKeys);
  std::memset(mPrevKeys, 0, sizeof mPrevKeys);
  if (enInputDevice::initialize(window, input, GUID_SysKeyboard, c_dfDIKeyboard, false))
    startBuffered();
  return 0;
}

void enKeyboard::ClearBuffer() {
  std::memset(mKeys, 0, sizeof mKeys);
}

bool enKeyboard::readRecord(DIDEVICEOBJECTDATA* record) {
  if (!mDevice) return false;
  DWORD count = 1;
  if (failed(mDevice->GetDeviceData(sizeof *record, record, &count, 0))) {
    recover();
    return false;
  }
  return count == 1;
}

void enKeyboard::checkIt() {
  if (!mDevice) return;
  beginPass();
  takeChange();
}

void enKeyboard::beginPass() {
  // Copied before the due releases are applied, so a key held over from the last pass reads 0x80
  // here and 0 in mKeys, which shows as a release.
  std::memcpy(mPrevKeys, mKeys, sizeof mKeys);
  std::memcpy(mPassStart, mKeys, sizeof mKeys);
  std::memset(mPressed, 0, sizeof mPressed);
  for (int key = 0; key < 256; ++key) {
    if (!mReleaseDue[key]) continue;
    mReleaseDue[key] = false;
    mKeys[key] = 0;
  }
}

bool enKeyboard::takeChange() {
  DIDEVICEOBJECTDATA record{};
  if (!readRecord(&record)) return false;
  // Each change gets a fresh baseline, so wentDown compares the states just before and just after
  // this one record.
  std::memcpy(mPrevKeys, mKeys, sizeof mKeys);
  if (record.dwOfs < 256) {  // else nothing changes
    mKeys[record.dwOfs] = static_cast<BYTE>(record.dwData & 0xFF);
    if (down(static_cast<int>(record.dwOfs))) mPressed[record.dwOfs] = true;
  }
  return true;
}

// For a key tapped down and up within one pass, mPressed is true but down is false. Its state is
// put back to 0x80 and mReleaseDue is set, and the next beginPass turns it to 0.
void enKeyboard::endPass() {
  std::memcpy(mPrevKeys, mPassStart, sizeof mKeys);
  for (int key = 0; key < 256; ++key) {
    if (!mPressed[key] || down(key)) continue;
    mKeys[key] = 0x80;
    mReleaseDue[key] = true;
  }
}

void enKeyboard::flushInput() {
  std::memset(mKeys, 0, sizeof mKeys);
  std::memset(mPrevKeys, 0, sizeof mPrevKeys);
  std::memset(mPassStart, 0, sizeof mPassStart);  // a pass under way ends with nothing changed
  std::memset(mPressed, 0, sizeof mPressed);
  std::memset(mReleaseDue, 0, sizeof mReleaseDue);
  enInputDevice::flushInput();
}

int enMouse::initialize(HWND window, IDirectInput8A* input) {
  if (enInputDevice::initialize(window, input, GUID_SysMouse, c_dfDIMouse, false)) startBuffered();
  return 0;
}

void enMouse::ClearBuffer() {
  mMoveX = mMoveY = mWheel = 0;
  std::memset(mButtons, 0, sizeof mButtons);
}

void enMouse::checkIt() {
  if (!mDevice) return;
  std::memcpy(mPrevButtons, mButtons, sizeof mButtons);
  bool buttonTaken = false;
  for (;;) {
    DIDEVICEOBJECTDATA record{};
    DWORD count = 1;
    if (failed(mDevice->GetDeviceData(sizeof record, &record, &count, 0))) {
      recover();
      return;
    }
    if (count == 0) break;
    // Movement records are dropped here, since movement comes from GetDeviceState. The first
    // button record ends the loop and leaves later ones buffered.
    if (record.dwOfs >= DIMOFS_BUTTON0 && record.dwOfs < DIMOFS_BUTTON0 + 4) {
      mButtons[record.dwOfs - DIMOFS_BUTTON0] = static_cast<BYTE>(record.dwData & 0xFF);
      buttonTaken = true;
      break;
    }
  }
  if (buttonTaken) {
    // The movement waits in the device for the next pass.
    mMoveX = mMoveY = mWheel = 0;
  } else {
    DIMOUSESTATE state{};
    if (failed(mDevice->GetDeviceState(sizeof state, &state))) {
      recover();
      return;
    }
    mMoveX = state.lX;
    mMoveY = state.lY;
    mWheel = state.lZ;
  }
  LONG x = mX + mMoveX;
  LONG y = mY + mMoveY;
  LONG width = 0, height = 0;
  if (gPointerBounds && gPointerBounds(&width, &height)) {
    // std::clamp needs its upper bound not below the lower one, so a negative size counts as 0.
    x = std::clamp(x, LONG{0}, std::max(width, LONG{0}));
    y = std::clamp(y, LONG{0}, std::max(height, LONG{0}));
    // With mX at 790, a width of 800 and a movement of 25, x is clamped from 815 to 800 and mMoveX
    // becomes 10.
    mMoveX = x - mX;
    mMoveY = y - mY;
  }
  mX = x;
  mY = y;
}

enInput::~enInput() {
  if (mDirectInput) {
    mDirectInput->Release();
    mDirectInput = nullptr;
  }
  // The devices have no releasing destructor of their own, so this call is needed.
  mKeyboard.release();
  mMouse.release();
}

int enInput::initialize(HWND window, HINSTANCE instance) {
  if (mInjected) {
    // This reference balances the Release in the destructor, which treats both sources alike.
    mInjected->AddRef();
    mDirectInput = mInjected;
  } else {
    void* object = nullptr;
    if (failed(DirectInput8Create(instance, 0x800, IID_IDirectInput8A, &object, nullptr)) ||
        !object)
      return 0;
    mDirectInput = static_cast<IDirectInput8A*>(object);
  }
  mKeyboard.initialize(window, mDirectInput);
  mMouse.initialize(window, mDirectInput);
  return 1;
}

void enInput::flushBuffers() {
  mMouse.flushInput();
  mKeyboard.flushInput();
}

void enInput::wait_for_events() {
  HANDLE events[2] = {mKeyboard.mEvent, mMouse.mEvent};
  MsgWaitForMultipleObjects(2, events, 0, kWaitForever, kAllInputKinds);
}

}  // namespace Windows
