// Four writer threads feed the keyboard and the mouse the way the game view
// does while the game thread reads them: every record comes out once, in its
// writer's order, with its modifier keys before it, and no wheel step is lost.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "dx8/input/dinput.h"
#include "platform/input/dinput_buffers.h"

namespace {

using Quarn::IDirectInputKeyboardDeviceImp;
using Quarn::IDirectInputMouseSimpleImp;
using Windows::DIDEVICEOBJECTDATA;
using Windows::DWORD;
using Windows::LONG;

constexpr int kWriters = 4;
constexpr int kEventsPerWriter = 25000;  // 100,000 in all

// A record's label: writer in the top byte, its running number below.
DWORD label(int writer, int n) {
  return (static_cast<DWORD>(writer + 1) << 24) | (n + 1);
}
int writerOf(DWORD label) {
  return static_cast<int>(label >> 24) - 1;
}
int numberOf(DWORD label) {
  return static_cast<int>(label & 0xFFFFFF) - 1;
}

// Writes one event the way the game view does: the device registry lock,
// then the device's own mutex.
void writeEvent(int writer, int n, LONG* x, LONG* y, LONG* wheelSum) {
  std::lock_guard<std::mutex> registry(Quarn::inputDeviceMutex());
  switch (n % 4) {
    case 0: {  // key, with modifiers that change now and then
      IDirectInputKeyboardDeviceImp* keyboard = IDirectInputKeyboardDeviceImp::gKeyboard;
      const DWORD scanCode = 2 + static_cast<DWORD>((n / 4) % 50);
      const bool down = (n / 4) % 2 == 0;
      const DWORD modifiers = (n / 8) % 16;
      std::lock_guard<std::mutex> lock(keyboard->mMutex);
      keyboard->mQueue.push_back({scanCode, down ? 0x80u : 0u, 0, label(writer, n), modifiers});
      keyboard->mKeys[scanCode] = down ? Quarn::kKeyDown : 0;
      break;
    }
    case 1: {  // move
      IDirectInputMouseSimpleImp* mouse = IDirectInputMouseSimpleImp::gMouse;
      *x += 1 + writer;
      *y -= 1;
      std::lock_guard<std::mutex> lock(mouse->mMutex);
      mouse->mAbsX = *x;
      mouse->mAbsY = *y;
      mouse->mQueue.push_back({Windows::DIMOFS_X, 1u + writer, 0, label(writer, n), 0});
      mouse->mQueue.push_back({Windows::DIMOFS_Y, static_cast<DWORD>(-1), 0, label(writer, n), 0});
      break;
    }
    case 2: {  // button
      IDirectInputMouseSimpleImp* mouse = IDirectInputMouseSimpleImp::gMouse;
      const Windows::BYTE state = (n / 4) % 2 ? 0 : 0x80;
      std::lock_guard<std::mutex> lock(mouse->mMutex);
      mouse->mState.rgbButtons[0] = state;
      mouse->mQueue.push_back({Windows::DIMOFS_BUTTON0, state, 0, label(writer, n), 0});
      break;
    }
    case 3: {  // wheel
      IDirectInputMouseSimpleImp* mouse = IDirectInputMouseSimpleImp::gMouse;
      const LONG notches = (n / 4) % 3 - 1 + writer;
      *wheelSum += notches;
      std::lock_guard<std::mutex> lock(mouse->mMutex);
      mouse->mState.lZ += notches;
      break;
    }
  }
}

TEST(InputStress, EveryRecordComesOutOnceInItsWritersOrder) {
  void* out = nullptr;
  ASSERT_EQ(Windows::DirectInput8Create(nullptr, 0x800, Windows::IID_IDirectInput8A, &out, nullptr),
            0);
  auto* input = static_cast<Windows::IDirectInput8A*>(out);
  Windows::IDirectInputDevice8A* keyboard = nullptr;
  Windows::IDirectInputDevice8A* mouse = nullptr;
  ASSERT_EQ(input->CreateDevice(Windows::GUID_SysKeyboard, &keyboard, nullptr), 0);
  ASSERT_EQ(input->CreateDevice(Windows::GUID_SysMouse, &mouse, nullptr), 0);

  std::array<LONG, kWriters> wheelSums{};
  std::array<LONG, kWriters> xs{}, ys{};
  std::atomic<int> running{kWriters};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int n = 0; n < kEventsPerWriter; ++n) writeEvent(w, n, &xs[w], &ys[w], &wheelSums[w]);
      running.fetch_sub(1);
    });
  }

  // The game thread: small reads of both devices until the writers are done
  // and the queues are empty.
  std::vector<DIDEVICEOBJECTDATA> keys, mice;
  LONG wheelRead = 0, xRead = 0, yRead = 0;
  auto readAll = [&] {
    bool any = false;
    DIDEVICEOBJECTDATA buf[7];
    DWORD n = 7;
    EXPECT_EQ(keyboard->GetDeviceData(sizeof(buf[0]), buf, &n, 0), 0);
    keys.insert(keys.end(), buf, buf + n);
    any |= n > 0;
    n = 5;
    EXPECT_EQ(mouse->GetDeviceData(sizeof(buf[0]), buf, &n, 0), 0);
    mice.insert(mice.end(), buf, buf + n);
    any |= n > 0;
    Windows::DIMOUSESTATE state{};
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), 0);
    wheelRead += state.lZ;
    xRead += state.lX;
    yRead += state.lY;
    Windows::BYTE keyState[256];
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keyState), keyState), 0);
    return any;
  };
  while (running.load() > 0) readAll();
  for (auto& t : writers) t.join();
  while (readAll()) {
  }

  // Keyboard: the regular records once each, in each writer's order; before
  // each, the modifier keys of its change from the record before it.
  static constexpr struct {
    DWORD bit, scanCode;
  } kModifierKeys[] = {{1, 240}, {2, 29}, {4, 42}, {8, 56}};
  std::array<int, kWriters> nextKey{};
  std::vector<DIDEVICEOBJECTDATA> pendingModifiers;
  DWORD modifiers = 0;
  size_t regular = 0;
  for (const DIDEVICEOBJECTDATA& r : keys) {
    if (r.dwSequence == 0) {  // a modifier key
      pendingModifiers.push_back(r);
      continue;
    }
    ++regular;
    const int w = writerOf(r.dwSequence);
    ASSERT_GE(w, 0);
    ASSERT_LT(w, kWriters);
    ASSERT_EQ(numberOf(r.dwSequence), nextKey[w]) << "writer " << w;
    nextKey[w] += 4;
    std::vector<std::pair<DWORD, DWORD>> expected, got;
    for (const auto& m : kModifierKeys) {
      if ((r.uAppData ^ modifiers) & m.bit) {
        expected.push_back({m.scanCode, (r.uAppData & m.bit) ? 0x80u : 0u});
      }
    }
    for (const auto& m : pendingModifiers) got.push_back({m.dwOfs, m.dwData});
    ASSERT_EQ(got, expected) << "before record " << r.dwSequence;
    pendingModifiers.clear();
    modifiers = r.uAppData;
  }
  EXPECT_TRUE(pendingModifiers.empty());
  EXPECT_EQ(regular, size_t{kWriters} * kEventsPerWriter / 4);

  // Mouse: moves as X then Y, buttons, each once and in order.
  std::array<int, kWriters> nextMouse;
  nextMouse.fill(1);
  for (size_t i = 0; i < mice.size(); ++i) {
    const DIDEVICEOBJECTDATA& r = mice[i];
    const int w = writerOf(r.dwSequence);
    ASSERT_GE(w, 0);
    ASSERT_LT(w, kWriters);
    const int n = numberOf(r.dwSequence);
    ASSERT_EQ(n, nextMouse[w]) << "writer " << w;
    if (n % 4 == 1) {
      ASSERT_EQ(r.dwOfs, Windows::DIMOFS_X);
      ASSERT_LT(i + 1, mice.size());
      ASSERT_EQ(mice[i + 1].dwOfs, Windows::DIMOFS_Y);
      ASSERT_EQ(mice[i + 1].dwSequence, r.dwSequence);
      ++i;
    } else {
      ASSERT_EQ(n % 4, 2);
      ASSERT_EQ(r.dwOfs, Windows::DIMOFS_BUTTON0);
    }
    nextMouse[w] = n % 4 == 1 ? n + 1 : n + 3;
  }
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(nextMouse[w], kEventsPerWriter + 1) << w;

  LONG wheelWritten = 0;
  for (LONG s : wheelSums) wheelWritten += s;
  EXPECT_EQ(wheelRead, wheelWritten);
  // The movements read add up to the last position written.
  {
    auto* device = static_cast<IDirectInputMouseSimpleImp*>(mouse);
    std::lock_guard<std::mutex> lock(device->mMutex);
    EXPECT_EQ(xRead, device->mAbsX);
    EXPECT_EQ(yRead, device->mAbsY);
  }

  keyboard->Release();
  mouse->Release();
  input->Release();
}

}  // namespace
