// The emulated DirectInput keyboard and mouse: records written by the game view, read by the game.
#include "platform/input/dinput_buffers.h"

#include <cstring>
#include <vector>

#include "platform/shell/windowcore.h"
#include "platform/win32/winuser.h"

namespace Quarn {

using Windows::BYTE;
using Windows::DIDEVICEOBJECTDATA;
using Windows::DWORD;
using Windows::HRESULT;

// Hands keyboard and mouse events from the thread that writes them to the game that reads them. A
// writer appends records to a device's queue and updates its state; GetDeviceData empties the
// queue and GetDeviceState takes a snapshot, both under the device's mMutex. Writers find a device
// through gMouse or gKeyboard, which constructors and destructors change under inputDeviceMutex().
// The keyboard reader also turns modifier changes into key records, drops repeats and posts the
// typed characters. What does not fit into one call stays in its members for the next.
IDirectInputMouseSimpleImp* IDirectInputMouseSimpleImp::gMouse = nullptr;
IDirectInputKeyboardDeviceImp* IDirectInputKeyboardDeviceImp::gKeyboard = nullptr;

void debugWriteKeyInput(const char* tag, const DIDEVICEOBJECTDATA* record) {}

// The mutex is created on first use, so it exists however early a device or a writer asks for it.
std::mutex& inputDeviceMutex() {
  static std::mutex mutex;
  return mutex;
}

namespace {

// The typed character is not compared: two records that differ only in it count as a repeat.
bool sameRecord(const DIDEVICEOBJECTDATA& a, const DIDEVICEOBJECTDATA& b) {
  return a.dwOfs == b.dwOfs && a.dwData == b.dwData && a.dwTimeStamp == b.dwTimeStamp &&
         a.dwSequence == b.dwSequence && a.uAppData == b.uAppData;
}

}  // namespace

HRESULT IDirectInputDeviceImp::GetCapabilities(Windows::DIDEVCAPS* caps) {
  if (caps == nullptr) return Windows::DIERR_INVALIDPARAM;
  *caps = Windows::DIDEVCAPS{};
  caps->dwFlags = Windows::DIDC_POLLEDDATAFORMAT;
  return Windows::DI_OK;
}

// ---- mouse ----

IDirectInputMouseSimpleImp::IDirectInputMouseSimpleImp() {
  std::lock_guard<std::mutex> lock(inputDeviceMutex());
  gMouse = this;
}

IDirectInputMouseSimpleImp::~IDirectInputMouseSimpleImp() {
  std::lock_guard<std::mutex> lock(inputDeviceMutex());
  // A newer device may have taken the pointer over; destroying the older one must not unregister
  // it.
  if (gMouse == this) gMouse = nullptr;
}

HRESULT IDirectInputMouseSimpleImp::GetDeviceState(DWORD size, void* state) {
  if (state == nullptr || size < sizeof(Windows::DIMOUSESTATE)) return Windows::DIERR_INVALIDPARAM;
  Windows::DIMOUSESTATE out;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    out = mState;
    // The difference is taken unsigned, so that it wraps where a signed one would overflow. With
    // mAbsX 120 and mLastReadX 100 the game gets 20, and 0 at the next read if nothing moved.
    out.lX = static_cast<Windows::LONG>(static_cast<uint32_t>(mAbsX) -
                                        static_cast<uint32_t>(mLastReadX));
    out.lY = static_cast<Windows::LONG>(static_cast<uint32_t>(mAbsY) -
                                        static_cast<uint32_t>(mLastReadY));
    // Only the wheel total starts again from zero; the button bytes hold until the next press or
    // release.
    mState.lZ = 0;
    mLastReadX = mAbsX;
    mLastReadY = mAbsY;
  }
  std::memcpy(state, &out, sizeof(out));
  return Windows::DI_OK;
}

HRESULT IDirectInputMouseSimpleImp::GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records,
                                                  DWORD* count, DWORD flags) {
  if (count == nullptr) return Windows::DIERR_INVALIDPARAM;
  const DWORD room = *count;
  // The first record is cleared even if the queue is empty, so a caller that looks at it without
  // checking *count finds zeros.
  if (records != nullptr && room > 0) records[0] = DIDEVICEOBJECTDATA{};
  DWORD delivered = 0;
  std::lock_guard<std::mutex> lock(mMutex);
  while (delivered < room && !mQueue.empty()) {
    if (records != nullptr) records[delivered] = mQueue.front();
    mQueue.pop_front();
    ++delivered;
  }
  *count = delivered;
  return Windows::DI_OK;
}

// ---- keyboard ----

IDirectInputKeyboardDeviceImp::IDirectInputKeyboardDeviceImp() {
  std::lock_guard<std::mutex> lock(inputDeviceMutex());
  gKeyboard = this;
}

IDirectInputKeyboardDeviceImp::~IDirectInputKeyboardDeviceImp() {
  std::lock_guard<std::mutex> lock(inputDeviceMutex());
  if (gKeyboard == this) gKeyboard = nullptr;
}

HRESULT IDirectInputKeyboardDeviceImp::GetDeviceState(DWORD size, void* state) {
  if (state == nullptr || size < sizeof(mKeys)) return Windows::DIERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(mMutex);
  std::memcpy(state, mKeys, sizeof(mKeys));
  for (BYTE& key : mKeys) {
    key |= kKeyRead;
    // A key pressed and released between two reads stands at 0x82. The caller has just received
    // that value, with its down bit; here it becomes 0x83 and then 0x01, so the next read shows it
    // up.
    if (key & kKeyReleasedUnread) key &= static_cast<BYTE>(~(kKeyDown | kKeyReleasedUnread));
  }
  return Windows::DI_OK;
}

HRESULT IDirectInputKeyboardDeviceImp::GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records,
                                                     DWORD* count, DWORD flags) {
  if (count == nullptr) return Windows::DIERR_INVALIDPARAM;
  const DWORD room = *count;
  if (records != nullptr) {
    for (DWORD i = 0; i < room; ++i) records[i] = DIDEVICEOBJECTDATA{};
  }
  // The characters of the records taken, posted when the call returns.
  struct TypedCharacters {
    // The destructor posts on whichever return is taken. By then mMutex is free, as it is held
    // only while the queue is searched.
    ~TypedCharacters() {
      for (DWORD c : chars)
        Windows::addWindowMessage(Windows::pseudoWindow(Windows::kGameViewHandle), Windows::WM_CHAR,
                                  c, 0);
    }
    void add(DWORD c) {
      if (c != 0) chars.push_back(c);
    }
    std::vector<DWORD> chars;
  } typed;
  DWORD delivered = 0;
  auto deliver = [&](const DIDEVICEOBJECTDATA& record) {
    debugWriteKeyInput("GetDeviceData", &record);
    if (records != nullptr) records[delivered] = record;
    ++delivered;
  };
  // Without room nothing is taken from the queue, and pending records and characters stay as they
  // are.
  if (room == 0) {
    *count = 0;
    return Windows::DI_OK;
  }

  // Each pass first delivers what the last fetched record left pending, modifiers before the key,
  // and only then fetches another. A full buffer ends the call, and the next call resumes at the
  // same point.
  for (;;) {
    for (SyntheticSlot& slot : mSlots) {
      if (!slot.pending) continue;
      deliver(DIDEVICEOBJECTDATA{slot.scanCode, slot.data, 0, 0, 0});
      slot.pending = false;
      if (delivered == room) {
        *count = delivered;
        return Windows::DI_OK;
      }
    }
    if (mLastEvent.dwOfs != 0 && mRegularPending) {
      deliver(mLastEvent);
      mRegularPending = false;
      // The character goes out only with its key: if the modifier records filled the buffer, both
      // wait for the next call.
      typed.add(mLastTyped);
      mLastTyped = 0;
    }
    if (delivered >= room) break;

    // Next record that differs from the last one; repeats are dropped, but
    // a repeated key types again.
    QueuedKeyRecord next{DIDEVICEOBJECTDATA{}};
    bool found = false;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      while (!mQueue.empty()) {
        next = mQueue.front();
        mQueue.pop_front();
        // A held key queues equal records. The first is delivered; the others end here and leave
        // only their characters.
        if (!sameRecord(next, mLastEvent)) {
          found = true;
          break;
        }
        typed.add(next.typed);
      }
    }
    if (!found) break;

    mLastEvent = next;
    // A record with dwOfs 0 carries modifiers only and is never delivered itself.
    mRegularPending = next.dwOfs != 0;
    mLastTyped = mRegularPending ? next.typed : 0;

    static constexpr struct {
      DWORD bit;
      DWORD scanCode;
    } kModifierKeys[] = {{kModCommand, kCommandScanCode},
                         {kModControl, 0x1D},
                         {kModShift, 0x2A},
                         {kModOption, 0x38}};
    // The bits that differ are the modifiers that changed. From 0 to kModShift (4) only slot 0 is
    // filled, with 0x2A and 0x80. Slots can be refilled from 0 because the loop above has emptied
    // them all before a new record is fetched.
    const DWORD changed = next.uAppData ^ mPrevModifiers;
    size_t slot = 0;
    for (const auto& mod : kModifierKeys) {
      if ((changed & mod.bit) == 0) continue;
      mSlots[slot].pending = true;
      mSlots[slot].scanCode = mod.scanCode;
      mSlots[slot].data = (next.uAppData & mod.bit) ? 0x80 : 0;
      ++slot;
    }
    mPrevModifiers = next.uAppData;
  }
  *count = delivered;
  return Windows::DI_OK;
}

}  // namespace Quarn
