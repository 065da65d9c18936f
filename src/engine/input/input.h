// The engine's keyboard and mouse: two buffered DirectInput devices polled
// once per main-loop pass.
#pragma once

#include <cstdint>

#include "dx8/input/dinput.h"

namespace Windows {

// DirectInput key codes the engine tests.
inline constexpr int DIK_TAB = 0x0F;
inline constexpr int DIK_RETURN = 0x1C;
inline constexpr int DIK_LMENU = 0x38;
inline constexpr int DIK_RMENU = 0xB8;
inline constexpr int DIK_COMMAND = 0xF0;
// Events each device buffers.
inline constexpr DWORD kInputBufferSize = 200;

class enInputDevice {
 public:
  // The key states (keyboard) or movement and buttons (mouse) go to zero.
  virtual void ClearBuffer() = 0;
  // Polls one pass.
  virtual void checkIt() = 0;

  // Creates the device, sets its format, co-operative level (foreground;
  // exclusive or not) and event. 1 on success, 0 when a step fails.
  int initialize(HWND window, IDirectInput8A* input, const GUID& device, DIDATAFORMAT format,
                 bool exclusive);
  // Discards everything buffered.
  void flushInput();
  // Unacquires, releases the device and closes the event.
  void release();

  IDirectInputDevice8A* mDevice = nullptr;
  HANDLE mEvent = nullptr;

 protected:
  ~enInputDevice() = default;
  // Sets the buffer size, clears the state and acquires.
  void startBuffered();
  // After a failing call: clear and acquire again.
  void recover();
};

class enMouse : public enInputDevice {
 public:
  // Returns 0 always; without a device the mouse stays silent.
  int initialize(HWND window, IDirectInput8A* input);
  void ClearBuffer() override;
  // Takes at most one button change per pass; without one, the movement and
  // wheel of the device state. Adds the movement to the position; in full
  // screen the position stays inside the screen and the movement is what
  // was kept.
  void checkIt() override;

  LONG mMoveX = 0, mMoveY = 0, mWheel = 0;
  BYTE mButtons[4] = {};
  LONG mX = 0, mY = 0;
  LONG mPrevX = 0, mPrevY = 0;
  BYTE mPrevButtons[4] = {};
};

class enKeyboard : public enInputDevice {
 public:
  // Returns 0 always; without a device the keyboard stays silent.
  int initialize(HWND window, IDirectInput8A* input);
  void ClearBuffer() override;
  // Takes at most one buffered key change per pass.
  void checkIt() override;
  // Zeroes both key-state arrays, then discards the buffer.
  void flushInput();

  bool down(int key) const { return (mKeys[key] & 0x80) != 0; }
  bool wentDown(int key) const { return down(key) && (mPrevKeys[key] & 0x80) == 0; }

  BYTE mKeys[256] = {};
  BYTE mPrevKeys[256] = {};
};

class enInput {
 public:
  enInput() = default;
  // Releases the DirectInput object, then the keyboard and the mouse.
  ~enInput();
  enInput(const enInput&) = delete;
  enInput& operator=(const enInput&) = delete;

  // The DirectInput object to use instead of DirectInput8Create (tests); one
  // reference is taken.
  void useDirectInput(IDirectInput8A* input) { mInjected = input; }
  // 0 when the DirectInput object cannot be made; otherwise sets up the
  // keyboard, then the mouse, and returns 1.
  int initialize(HWND window, HINSTANCE instance);
  // The mouse's buffer, then the keyboard's.
  void flushBuffers();
  // Waits for either device's event or a window message.
  void wait_for_events();

  IDirectInput8A* mDirectInput = nullptr;
  enMouse mMouse;
  enKeyboard mKeyboard;

 private:
  IDirectInput8A* mInjected = nullptr;
};

}  // namespace Windows
