// DirectInput: the object, device creation and enumeration, the device stubs,
// and what the game reads from the keyboard and mouse the view writes into.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "dx8/input/dinput.h"
#include "platform/input/dinput_buffers.h"

namespace {

using Quarn::IDirectInputKeyboardDeviceImp;
using Quarn::IDirectInputMouseSimpleImp;
using Windows::DIDEVICEOBJECTDATA;
using Windows::DWORD;

// The two fields of a device record that the keyboard tests compare; time stamp and sequence are
// left out.
struct Key {
  DWORD ofs;
  DWORD data;
  bool operator==(const Key&) const = default;
};

// Lets gtest print readable records when a comparison fails. The stream is set back to decimal, or
// the numbers after it would come out in hex.
std::ostream& operator<<(std::ostream& os, const Key& k) {
  return os << "{" << k.ofs << ", 0x" << std::hex << k.data << std::dec << "}";
}

// Creates both devices through the public interface, then keeps pointers to the implementation
// classes as well. The helpers use those to write queue and state the way the view does, while the
// reads go through the interface.
class DirectInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    void* out = nullptr;
    ASSERT_EQ(
        Windows::DirectInput8Create(nullptr, 0x800, Windows::IID_IDirectInput8A, &out, nullptr), 0);
    input = static_cast<Windows::IDirectInput8A*>(out);
    ASSERT_EQ(input->CreateDevice(Windows::GUID_SysKeyboard, &keyboardDevice, nullptr), 0);
    ASSERT_EQ(input->CreateDevice(Windows::GUID_SysMouse, &mouseDevice, nullptr), 0);
    keyboard = static_cast<IDirectInputKeyboardDeviceImp*>(keyboardDevice);
    mouse = static_cast<IDirectInputMouseSimpleImp*>(mouseDevice);
  }
  void TearDown() override {
    // A pointer can be null here because SetUp stopped at a failed assertion or because the test
    // released the device itself.
    if (keyboardDevice) keyboardDevice->Release();
    if (mouseDevice) mouseDevice->Release();
    if (input) input->Release();
  }

  // What the view does for a key or a modifier change.
  void queueKey(DWORD scanCode, bool down, DWORD modifiers, DWORD label) {
    // One lock covers the queue and the key state, so no reader sees the record without the
    // matching state.
    std::lock_guard<std::mutex> lock(keyboard->mMutex);
    keyboard->mQueue.push_back({scanCode, down ? 0x80u : 0u, 0, label, modifiers});
    // Scan code 0 stands for a change of modifiers alone; it has a record but no key state.
    if (scanCode == 0) return;
    Windows::BYTE& state = keyboard->mKeys[scanCode];
    if (down) {
      state = Quarn::kKeyDown;
    } else if (state & Quarn::kKeyRead) {
      state = 0;
    } else {
      // The press has not been read yet, so the key stays down and is only marked as released.
      // Clearing it here would lose a quick tap between two reads.
      state |= Quarn::kKeyReleasedUnread;
    }
  }
  // What the view does when the pointer moves.
  void movePointer(Windows::LONG x, Windows::LONG y) {
    std::lock_guard<std::mutex> lock(mouse->mMutex);
    // Records hold the distance from the last position, so they are built before mAbsX and mAbsY
    // change. A move to the left or up wraps in the DWORD: -3 is stored as 0xFFFFFFFD.
    mouse->mQueue.push_back({Windows::DIMOFS_X, static_cast<DWORD>(x - mouse->mAbsX), 0, 0, 0});
    mouse->mQueue.push_back({Windows::DIMOFS_Y, static_cast<DWORD>(y - mouse->mAbsY), 0, 0, 0});
    mouse->mAbsX = x;
    mouse->mAbsY = y;
  }

  std::vector<Key> readKeys(DWORD room) {
    // The spare record keeps the buffer from being empty even for a room of 0.
    std::vector<DIDEVICEOBJECTDATA> buf(room + 1);
    // Goes in as the room in the buffer and comes back as the number of records written.
    DWORD n = room;
    EXPECT_EQ(keyboardDevice->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), buf.data(), &n, 0), 0);
    EXPECT_LE(n, room);
    std::vector<Key> out;
    for (DWORD i = 0; i < n; ++i) out.push_back({buf[i].dwOfs, buf[i].dwData});
    return out;
  }
  // Not a passive look: a read marks a pressed key as seen and ends a press that was already
  // released, so two calls in a row can differ.
  Windows::BYTE readKeyState(int scanCode) {
    Windows::BYTE keys[256];
    EXPECT_EQ(keyboardDevice->GetDeviceState(sizeof(keys), keys), 0);
    return keys[scanCode];
  }
  Windows::DIMOUSESTATE readMouseState() {
    Windows::DIMOUSESTATE state{};
    EXPECT_EQ(mouseDevice->GetDeviceState(sizeof(state), &state), 0);
    return state;
  }
  template <class Record>
  size_t queued(std::mutex& m, const std::deque<Record>& q) {
    std::lock_guard<std::mutex> lock(m);
    return q.size();
  }

  // The interface pointers own the references. The two implementation pointers below name the same
  // objects without a reference and dangle once a device is released.
  Windows::IDirectInput8A* input = nullptr;
  Windows::IDirectInputDevice8A* keyboardDevice = nullptr;
  Windows::IDirectInputDevice8A* mouseDevice = nullptr;
  IDirectInputKeyboardDeviceImp* keyboard = nullptr;
  IDirectInputMouseSimpleImp* mouse = nullptr;
};

// ---- the object ----

TEST_F(DirectInputTest, CreatedDevicesAreTheOnesTheViewWritesInto) {
  {
    // The block ends this lock before the releases below. They clear the two globals that the
    // mutex guards, and one thread cannot take a std::mutex twice.
    std::lock_guard<std::mutex> lock(Quarn::inputDeviceMutex());
    EXPECT_EQ(IDirectInputKeyboardDeviceImp::gKeyboard, keyboard);
    EXPECT_EQ(IDirectInputMouseSimpleImp::gMouse, mouse);
  }
  keyboardDevice->Release();
  // Without the null, TearDown would release the device a second time.
  keyboardDevice = nullptr;
  mouseDevice->Release();
  mouseDevice = nullptr;
  std::lock_guard<std::mutex> lock(Quarn::inputDeviceMutex());
  EXPECT_EQ(IDirectInputKeyboardDeviceImp::gKeyboard, nullptr);
  EXPECT_EQ(IDirectInputMouseSimpleImp::gMouse, nullptr);
}

TEST_F(DirectInputTest, JoystickIsRefusedAndStoresNothing) {
  auto* sentinel = reinterpret_cast<Windows::IDirectInputDevice8A*>(0x1234);
  Windows::IDirectInputDevice8A* device = sentinel;
  // EnumDevices does report a joystick, but creating one fails and the caller's pointer keeps its
  // old value.
  EXPECT_EQ(input->CreateDevice(Windows::GUID_Joystick, &device, nullptr), -2020);
  EXPECT_EQ(device, sentinel);
}

TEST_F(DirectInputTest, EnumDevicesCallsBackOnceWithTheJoystick) {
  struct Seen {
    int calls = 0;
    Windows::DIDEVICEINSTANCEA instance{};
  } seen;
  auto callback = [](const Windows::DIDEVICEINSTANCEA* instance, void* reference) -> Windows::BOOL {
    auto* s = static_cast<Seen*>(reference);
    ++s->calls;
    // Copies the instance, since the pointer is only good during the callback.
    s->instance = *instance;
    return Windows::DIENUM_CONTINUE;
  };
  EXPECT_EQ(input->EnumDevices(Windows::DI8DEVCLASS_GAMECTRL, callback, &seen,
                               Windows::DIEDFL_ATTACHEDONLY),
            0);
  EXPECT_EQ(seen.calls, 1);
  // Everything except the GUID has to be zero, the size field included.
  Windows::DIDEVICEINSTANCEA expected{};
  expected.guidInstance = Windows::GUID_Joystick;
  EXPECT_EQ(std::memcmp(&seen.instance, &expected, sizeof(expected)), 0);

  auto stop = [](const Windows::DIDEVICEINSTANCEA*, void*) -> Windows::BOOL {
    return Windows::DIENUM_STOP;
  };
  // Stopping the enumeration is no error: the result is 0 here as well.
  EXPECT_EQ(input->EnumDevices(0, stop, nullptr, 0), 0);
}

TEST_F(DirectInputTest, CapabilitiesAreZeroButTheFlags) {
  for (Windows::IDirectInputDevice8A* device : {keyboardDevice, mouseDevice}) {
    Windows::DIDEVCAPS caps;
    // Starts with all bits set, so each zero found below was written by the call.
    std::memset(static_cast<void*>(&caps), 0xFF, sizeof(caps));
    caps.dwSize = sizeof(caps);
    EXPECT_EQ(device->GetCapabilities(&caps), 0);
    const DWORD* words = reinterpret_cast<const DWORD*>(&caps);
    static_assert(sizeof(caps) == 11 * sizeof(DWORD));
    // Word 0 is the size field: it was set just before the call and still comes back as 0. Word 1
    // has the flags.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(words[i], i == 1 ? 8u : 0u) << "word " << i;
  }
}

TEST_F(DirectInputTest, SetUpCallsChangeNothing) {
  // Queued before the set-up calls, so that one which emptied the queue would be noticed.
  queueKey(30, true, 0, 1);
  Windows::DIPROPDWORD size{};
  size.diph.dwSize = sizeof(size);
  size.diph.dwHeaderSize = sizeof(size.diph);
  size.diph.dwHow = Windows::DIPH_DEVICE;
  size.dwData = 1;
  for (Windows::IDirectInputDevice8A* device : {keyboardDevice, mouseDevice}) {
    EXPECT_EQ(device->SetDataFormat(&Windows::c_dfDIKeyboard), 0);
    EXPECT_EQ(
        device->SetCooperativeLevel(nullptr, Windows::DISCL_FOREGROUND | Windows::DISCL_EXCLUSIVE),
        0);
    EXPECT_EQ(device->SetProperty(Windows::DIPROP_BUFFERSIZE, &size.diph), 0);
    EXPECT_EQ(device->SetEventNotification(nullptr), 0);
    EXPECT_EQ(device->Acquire(), 0);
    EXPECT_EQ(device->Poll(), 0);
    EXPECT_EQ(device->Unacquire(), 0);
  }
  // A buffer size of 1 does not cap the queue, and nothing was dropped.
  queueKey(30, false, 0, 2);
  // Both records come out, the press from before the calls and the release from after them.
  EXPECT_EQ(readKeys(8), (std::vector<Key>{{30, 0x80}, {30, 0}}));
}

// ---- keyboard ----

TEST_F(DirectInputTest, ModifierKeysComeOutBeforeTheirRecordOneAtATime) {
  queueKey(30, true, Quarn::kModShift, 1);
  // With room for one record, only the shift key comes out and the record for key 30 stays queued.
  // The next read delivers it without repeating the shift.
  EXPECT_EQ(readKeys(1), (std::vector<Key>{{42, 0x80}}));
  EXPECT_EQ(readKeys(1), (std::vector<Key>{{30, 0x80}}));
  EXPECT_EQ(readKeys(1), std::vector<Key>{});
}

TEST_F(DirectInputTest, ModifierBitsMapToTheirScanCodesInOrder) {
  const DWORD all = Quarn::kModCommand | Quarn::kModControl | Quarn::kModShift | Quarn::kModOption;
  queueKey(16, true, all, 1);
  // No modifiers are set any more, so all four come out as released before key 16 does. Two queued
  // records become ten.
  queueKey(16, false, 0, 2);
  EXPECT_EQ(readKeys(16), (std::vector<Key>{{240, 0x80},
                                            {29, 0x80},
                                            {42, 0x80},
                                            {56, 0x80},
                                            {16, 0x80},
                                            {240, 0},
                                            {29, 0},
                                            {42, 0},
                                            {56, 0},
                                            {16, 0}}));
}

TEST_F(DirectInputTest, ModifierOnlyRecordGivesOnlyItsModifierKey) {
  queueKey(0, false, Quarn::kModControl, 1);
  // The record has no key of its own, so only the control key is reported.
  EXPECT_EQ(readKeys(8), (std::vector<Key>{{29, 0x80}}));
  // Compared with the modifiers last read, control has gone, which gives its release.
  queueKey(0, false, 0, 2);
  EXPECT_EQ(readKeys(8), (std::vector<Key>{{29, 0}}));
}

TEST_F(DirectInputTest, IdenticalConsecutiveRecordsComeOutOnce) {
  queueKey(30, true, 0, 7);
  queueKey(30, true, 0, 7);
  // Differs from the two before it only in the label, and that is enough to count as a new press.
  // The first two agree in every field and are merged.
  queueKey(30, true, 0, 8);
  EXPECT_EQ(readKeys(8), (std::vector<Key>{{30, 0x80}, {30, 0x80}}));
}

TEST_F(DirectInputTest, NoRoomReadsNothingAndRemovesNothing) {
  queueKey(30, true, 0, 1);
  DIDEVICEOBJECTDATA record{};
  DWORD n = 0;
  EXPECT_EQ(keyboardDevice->GetDeviceData(sizeof(record), &record, &n, 0), 0);
  EXPECT_EQ(n, 0u);
  // A read without room must leave the record queued, or the key press would be lost.
  EXPECT_EQ(queued(keyboard->mMutex, keyboard->mQueue), 1u);
  EXPECT_EQ(readKeys(1), (std::vector<Key>{{30, 0x80}}));
}

TEST_F(DirectInputTest, KeyPressedAndReleasedBetweenReadsIsDownInOneRead) {
  queueKey(30, true, 0, 1);
  queueKey(30, false, 0, 2);
  // The release came before any read, so this read still shows the key down, and the next one
  // shows it up.
  EXPECT_EQ(readKeyState(30) & 0x80, 0x80);
  EXPECT_EQ(readKeyState(30) & 0x80, 0);

  queueKey(31, true, 0, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(readKeyState(31) & 0x80, 0x80) << "read " << i;
  queueKey(31, false, 0, 4);
  // The press has been read by now, so the release clears the whole byte at once. The reads above
  // mask with 0x80 because other bits can be set while a key is down.
  EXPECT_EQ(readKeyState(31), 0);
}

// ---- mouse ----

TEST_F(DirectInputTest, MouseRecordsComeOutAsTheyAre) {
  // One move makes two records, first X and then Y, each measured from the origin of a new device.
  movePointer(10, 10);
  std::vector<DIDEVICEOBJECTDATA> buf(4);
  DWORD n = 4;
  EXPECT_EQ(mouseDevice->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), buf.data(), &n, 0), 0);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(buf[0].dwOfs, Windows::DIMOFS_X);
  EXPECT_EQ(buf[0].dwData, 10u);
  EXPECT_EQ(buf[1].dwOfs, Windows::DIMOFS_Y);
  EXPECT_EQ(buf[1].dwData, 10u);
}

TEST_F(DirectInputTest, MouseStateIsTheMovementSinceTheLastRead) {
  movePointer(10, 10);
  Windows::DIMOUSESTATE first = readMouseState();  // from the origin of a new device
  EXPECT_EQ(first.lX, 10);
  EXPECT_EQ(first.lY, 10);
  movePointer(15, 7);
  Windows::DIMOUSESTATE moved = readMouseState();
  EXPECT_EQ(moved.lX, 5);
  // The view stores absolute positions and the read returns the difference: 15 - 10 = 5 and 7 - 10
  // = -3.
  EXPECT_EQ(moved.lY, -3);
  Windows::DIMOUSESTATE still = readMouseState();
  // The last read moved the reference point along, so without a new move the distance is zero.
  EXPECT_EQ(still.lX, 0);
  EXPECT_EQ(still.lY, 0);
}

TEST_F(DirectInputTest, WheelIsTheSumSinceTheLastReadAndButtonsStay) {
  {
    std::lock_guard<std::mutex> lock(mouse->mMutex);
    // Wheel steps are added up in the state until someone reads it: 3 - 1 = 2. Assigning them
    // would lose the earlier step.
    mouse->mState.lZ += 3;
    mouse->mState.lZ += -1;
    mouse->mState.rgbButtons[1] = 0x80;
  }
  Windows::DIMOUSESTATE state = readMouseState();
  EXPECT_EQ(state.lZ, 2);
  EXPECT_EQ(state.rgbButtons[1], 0x80);
  state = readMouseState();
  // Reading uses up the wheel sum, while a button is a lasting state and stays down until it is
  // changed.
  EXPECT_EQ(state.lZ, 0);
  EXPECT_EQ(state.rgbButtons[1], 0x80);
}

}  // namespace
