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
inline constexpr int DIK_2 = 0x03, DIK_3 = 0x04, DIK_4 = 0x05;
inline constexpr int DIK_Q = 0x10, DIK_W = 0x11, DIK_E = 0x12, DIK_R = 0x13, DIK_T = 0x14,
                     DIK_Y = 0x15, DIK_U = 0x16, DIK_I = 0x17, DIK_O = 0x18, DIK_P = 0x19;
inline constexpr int DIK_A = 0x1E, DIK_S = 0x1F, DIK_D = 0x20, DIK_J = 0x24, DIK_K = 0x25;
inline constexpr int DIK_LSHIFT = 0x2A, DIK_M = 0x32, DIK_COMMA = 0x33, DIK_PERIOD = 0x34;
inline constexpr int DIK_F4 = 0x3E, DIK_F5 = 0x3F, DIK_F9 = 0x43, DIK_F10 = 0x44, DIK_F11 = 0x57,
                     DIK_F12 = 0x58;
inline constexpr int DIK_HOME = 0xC7, DIK_UP = 0xC8, DIK_PRIOR = 0xC9, DIK_LEFT = 0xCB,
                     DIK_RIGHT = 0xCD, DIK_END = 0xCF, DIK_DOWN = 0xD0, DIK_NEXT = 0xD1,
                     DIK_INSERT = 0xD2, DIK_DELETE = 0xD3;
// Events each device buffers.
inline constexpr DWORD kInputBufferSize = 200;

// The screen the pointer is kept inside: false in a window, else the screen
// size. The engine installs it; without one the pointer is not clamped.
using enPointerBounds = bool (*)(LONG* width, LONG* height);
void setPointerBounds(enPointerBounds bounds);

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
  // Takes at most one buffered key change a call (the logo screens).
  void checkIt() override;
  // Zeroes both key-state arrays, then discards the buffer.
  void flushInput();

  // A pass that takes every waiting key change in order: beginPass, then
  // takeChange until it is false, then endPass. Between the calls the
  // previous states are those before the change just taken (wentDown tells
  // whether it was a press). After endPass the previous states are those at
  // the start of the pass, and a key pressed in the pass still shows down:
  // its release, when it came in the same pass, takes effect at the start of
  // the next, so what reads the states once a frame sees every tap.
  void beginPass();
  // False when no change was taken.
  bool takeChange();
  void endPass();

  bool down(int key) const { return (mKeys[key] & 0x80) != 0; }
  bool wentDown(int key) const { return down(key) && (mPrevKeys[key] & 0x80) == 0; }

  BYTE mKeys[256] = {};
  BYTE mPrevKeys[256] = {};

 private:
  // The next buffered record into record; false when there is none (or the
  // device failed and was recovered).
  bool readRecord(DIDEVICEOBJECTDATA* record);

  BYTE mPassStart[256] = {};
  bool mPressed[256] = {};  // went down in the pass under way
  // Released in the pass it was pressed in: up at the start of the next.
  bool mReleaseDue[256] = {};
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
