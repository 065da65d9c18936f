// The game view's input: mouse, wheel and key events as window messages and DirectInput records.
#include "platform/input/gameview_input.h"

#include <SDL.h>

#include <cmath>
#include <vector>

#include "platform/base/picture.h"
#include "platform/shell/mainqueue.h"
#include "platform/shell/mainthread.h"
#include "platform/shell/windowcore.h"

namespace Quarn {

// Turns pointer, button, wheel and key events into window messages for the game and into records
// and state of the emulated DirectInput devices. handleSDLEvent translates SDL events and passes
// them to the mouse and key methods. Pointer positions go through updateMouseLocked, which also
// decides whether the system cursor shows; keys go through postKey, which leaves the typed
// character to the keyboard device if there is one. Locks are taken in the order
// inputDeviceMutex(), the device's mMutex, mMouseLock. Cursor changes only store the wish and
// leave the update to the main thread.
std::atomic<int32_t> gIsGameFrontmost{1};

using Windows::BYTE;
using Windows::DIDEVICEOBJECTDATA;
using Windows::DWORD;

namespace {

// DirectInput scan codes of the character codes 0 to 127.
constexpr BYTE kTranslateNormal[128] = {
    // 0x00
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F, 0, 0, 0, 0x1C, 0, 0,
    // 0x10
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0,
    // 0x20  space ! " # $ % & ' ( ) * + , - . /
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    // 0x30  0-9 : ; < = > ?
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    // 0x40  @ A-O
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // 0x50  P-Z [ \ ] ^ _
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    // 0x60  ` a-o
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // 0x70  p-z { | } ~ DEL
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x0E};

// The keypad's digits; every other code as in the normal table.
constexpr BYTE kNumpadDigits[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

// One key outside the ASCII table: its private-use character and the two codes the game sees for
// it.
struct FunctionKey {
  char32_t ch;
  BYTE scanCode;
  BYTE virtualKey;
};

// Searched by character, so the order is free. 0xF704, for example, gives scan code 0x3B and
// virtual key 0x70. Characters without an entry, such as 0xF710, have no scan code.
constexpr FunctionKey kFunctionKeys[] = {
    {0xF700, 0xC8, 0x26}, {0xF701, 0xD0, 0x28}, {0xF702, 0xCB, 0x25}, {0xF703, 0xCD, 0x27},
    {0xF704, 0x3B, 0x70}, {0xF705, 0x3C, 0x71}, {0xF706, 0x3D, 0x72}, {0xF707, 0x3E, 0x73},
    {0xF708, 0x3F, 0x74}, {0xF709, 0x40, 0x75}, {0xF70A, 0x41, 0x76}, {0xF70B, 0x42, 0x77},
    {0xF70C, 0x43, 0x78}, {0xF70D, 0x44, 0x79}, {0xF70E, 0x57, 0x7A}, {0xF70F, 0x58, 0x7B},
    {0xF727, 0xD2, 0x2D}, {0xF728, 0xD3, 0x2E}, {0xF729, 0xC7, 0x24}, {0xF72B, 0xCF, 0x23},
    {0xF72C, 0xC9, 0x21}, {0xF72D, 0xD1, 0x22}, {0xF746, 0xD2, 0x2D}};

const FunctionKey* findFunctionKey(char32_t ch) {
  for (const FunctionKey& key : kFunctionKeys) {
    if (key.ch == ch) return &key;
  }
  return nullptr;
}

// The range is wider than kFunctionKeys. A virtual key that still lies in it had no table entry,
// and postKey sends no key message for it.
bool isFunctionKeyChar(char32_t ch) {
  return ch >= 0xF700 && ch <= 0xF7FF;
}

// Float to integer, truncated toward zero and kept inside the 32-bit range.
int32_t truncToInt(float v) {
  // The negated test also catches NaN, for which every comparison is false. Converting NaN or a
  // value out of range to an integer is undefined in C++, so these cases must leave before the
  // cast.
  if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
  // The constant rounds to 2147483648 as a float, so each value that passes this test fits an
  // int32_t.
  if (v >= 2147483647.0f) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// (y << 16) | x of a view point; x keeps its lower 16 bits, as Win32 packs
// it, so a negative x cannot spill into y.
Windows::LPARAM pointLParam(ViewPoint p) {
  // For x -1 and y 2 the result is 0x0002FFFF.
  const uint32_t x = static_cast<uint32_t>(truncToInt(p.x)) & 0xFFFFu;
  const uint32_t y = static_cast<uint32_t>(truncToInt(p.y));
  return static_cast<Windows::LPARAM>((y << 16) | x);
}

void post(Windows::UINT message, Windows::WPARAM wParam, Windows::LPARAM lParam) {
  Windows::addWindowMessage(Windows::pseudoWindow(Windows::kGameViewHandle), message, wParam,
                            lParam);
}

// The caller holds mouse->mMutex. Time stamp and sequence number stay 0.
void appendMouseRecord(IDirectInputMouseSimpleImp* mouse, DWORD offset, DWORD data) {
  mouse->mQueue.push_back(DIDEVICEOBJECTDATA{offset, data, 0, 0, 0});
}

}  // namespace

// ---- tables ----

DWORD GameViewInput::DInputScanCodeFromUnicode(char32_t ch, bool numericPad) {
  // The keypad flag matters for digits only: '5' gives 0x4C with it and 0x06 without. Both cases
  // of a letter give the same code, 0x1E for 'a' and 'A'.
  if (ch < 128) {
    if (numericPad && ch >= U'0' && ch <= U'9') return kNumpadDigits[ch - U'0'];
    return kTranslateNormal[ch];
  }
  const FunctionKey* key = findFunctionKey(ch);
  return key != nullptr ? key->scanCode : 0;
}

// Function keys come from the table, letters become upper case ('a' gives 0x41), and a character
// without a rule is returned unchanged.
char32_t GameViewInput::virtualKeyFromUnicode(char32_t ch) {
  if (const FunctionKey* key = findFunctionKey(ch)) return key->virtualKey;
  if (ch == 127) return 0x08;
  if (ch == kKeypadEnterChar) return 0x0D;
  if (ch >= U'a' && ch <= U'z') return ch - U'a' + U'A';
  return ch;
}

// ---- set-up ----

GameViewInput::GameViewInput(GameViewHost* host)
    : mHost(host), mAlive(std::make_shared<GameViewInput*>(this)) {}

GameViewInput::~GameViewInput() {
  // Stops the pointer polling. Jobs already queued for the main thread find mAlive gone and do
  // nothing.
  if (mWatchTimer) mWatchTimer->invalidate();
}

// Starts the view afresh in a window, or detaches it when runLoop is null: the old timer ends, no
// new one starts, and performOnMainThread drops its calls.
void GameViewInput::viewDidMoveToWindow(RunLoop* runLoop) {
  mThreadNotRendering.store(false);
  {
    std::lock_guard<std::mutex> lock(mMouseLock);
    mSystemMouseVisible = true;
    mCurCursor.reset();
    mOwnMouse = false;
    mWantVisible = true;
  }
  mHardwareMouse = true;
  // With no modifier known, one that is held down is reported as a change by the next event that
  // carries it.
  mWinMsgKnownModifierKeys = 0;
  mDInputKnownModifierKeys = 0;
  if (mWatchTimer) mWatchTimer->invalidate();
  mWatchTimer.reset();
  mRunLoop = runLoop;
  if (runLoop != nullptr) {
    // The timer holds only a weak pointer, so it cannot reach a destroyed view. Locking it keeps
    // the pointer holder alive, not the view itself, so the view must not be destroyed on another
    // thread while a callback runs.
    std::weak_ptr<GameViewInput*> alive = mAlive;
    mWatchTimer = runLoop->addTimer(0.0, 1.0, true, RunLoop::kDefaultMode, [alive](RunLoopTimer*) {
      if (auto self = alive.lock()) (*self)->watchMouse();
    });
  }
}

// ---- pointer ----

ViewPoint GameViewInput::lastPos() const {
  // The lock makes x and y come from the same update.
  std::lock_guard<std::mutex> lock(mMouseLock);
  return mLastPos;
}

bool GameViewInput::ownMouse() const {
  std::lock_guard<std::mutex> lock(mMouseLock);
  return mOwnMouse;
}

void GameViewInput::watchMouse() {
  ViewPoint p;
  // Polling notices a lost focus or a pointer that left the view even when no mouse event arrives.
  // If the host knows no position, nothing changes.
  if (mHost->pointerLocation(&p)) updateMouseTo(p);
}

void GameViewInput::updateMouseTo(ViewPoint p) {
  // Held throughout, so that the device cannot be destroyed while it is written to.
  std::lock_guard<std::mutex> registry(inputDeviceMutex());
  IDirectInputMouseSimpleImp* mouse = IDirectInputMouseSimpleImp::gMouse;
  if (mouse == nullptr) {
    // Without a mouse device the cursor, the last position and WM_MOUSEMOVE are still kept up to
    // date.
    updateMouseLocked(p, nullptr);
    return;
  }
  std::lock_guard<std::mutex> lock(mouse->mMutex);
  updateMouseLocked(p, mouse);
}

// The caller holds inputDeviceMutex() and, if mouse is not null, its mMutex. The host's cursor
// methods are called with mMouseLock held, so they must not call back into methods that take it,
// such as lastPos().
void GameViewInput::updateMouseLocked(ViewPoint p, IDirectInputMouseSimpleImp* mouse) {
  const ViewRect b = mHost->bounds();
  const ViewPoint centre{b.x + b.width * 0.5f, b.y + b.height * 0.5f};
  const bool active = mHost->isGameFrontmost() && mHost->isKeyWindow();
  float dx, dy;
  {
    std::lock_guard<std::mutex> lock(mMouseLock);
    mOwnMouse = false;
    if (!active) {
      // While the game is not in front or lacks the keyboard focus, the pointer rests at the
      // centre and is not the game's own.
      p = centre;
    } else if (p.x >= b.x && p.x < b.x + b.width && p.y >= b.y && p.y < b.y + b.height) {
      mOwnMouse = true;
    } else if (p.x >= b.x - 32 && p.x < b.x + b.width + 32 && p.y >= b.y - 32 &&
               p.y < b.y + b.height + 32) {
      // Up to 32 units outside, the pointer still belongs to the game and is pulled to the edge,
      // so that edges are easy to reach. In a view 640 wide starting at 0, x 650 becomes 639 and x
      // -5 becomes 0, while x 672 counts as outside and gives the centre.
      if (p.x < b.x) p.x = b.x;
      if (p.y < b.y) p.y = b.y;
      if (p.x >= b.x + b.width) p.x = b.x + b.width - 1;
      if (p.y >= b.y + b.height) p.y = b.y + b.height - 1;
      mOwnMouse = true;
    } else {
      p = centre;
    }

    // mSystemMouseVisible mirrors the state of the system cursor, so the host is asked to show or
    // hide it only on a change.
    if (mOwnMouse) {
      if (mHardwareMouse && mCurCursor) mCurCursor->makeCurrent();
      if (mHardwareMouse && mWantVisible) {
        if (!mSystemMouseVisible) {
          mSystemMouseVisible = true;
          mHost->unhideSystemCursor();
        }
      } else if (mSystemMouseVisible) {
        mSystemMouseVisible = false;
        mHost->hideSystemCursor();
      }
    } else if (!mSystemMouseVisible) {
      // The pointer has left the game while hidden: it comes back as an arrow for the rest of the
      // desktop.
      mSystemMouseVisible = true;
      mHost->setArrowCursor();
      mHost->unhideSystemCursor();
    }

    // Measured against the adjusted position of the last update, so a jump to the centre counts as
    // movement too. From (100, 100) to (103, 98) the records carry 3 and -2, the latter as
    // 0xFFFFFFFE.
    dx = p.x - mLastPos.x;
    dy = p.y - mLastPos.y;
    mLastPos = p;
  }

  if (mouse != nullptr) {
    // GetDeviceState works out its own movement from these absolute values, independently of the
    // queued differences.
    mouse->mAbsX = truncToInt(p.x);
    mouse->mAbsY = truncToInt(p.y);
    appendMouseRecord(mouse, Windows::DIMOFS_X, static_cast<DWORD>(truncToInt(dx)));
    appendMouseRecord(mouse, Windows::DIMOFS_Y, static_cast<DWORD>(truncToInt(dy)));
  }
  post(Windows::WM_MOUSEMOVE, 0, pointLParam(p));
}

// ---- buttons and wheel ----

void GameViewInput::recordButton(ViewPoint p, int button, uint8_t state, bool trackAlone) {
  // Updates the position and adds the button change in one step under the device's mutex. Without
  // a mouse device, trackAlone decides whether the position is still followed.
  std::lock_guard<std::mutex> registry(inputDeviceMutex());
  IDirectInputMouseSimpleImp* mouse = IDirectInputMouseSimpleImp::gMouse;
  if (mouse == nullptr) {
    if (trackAlone) updateMouseLocked(p, nullptr);
    return;
  }
  // The button record follows its position records with nothing between.
  std::lock_guard<std::mutex> lock(mouse->mMutex);
  updateMouseLocked(p, mouse);
  // The button index is 0 or 1. The byte keeps its value until the next change, so GetDeviceState
  // reports a held button each time.
  mouse->mState.rgbButtons[button] = state;
  appendMouseRecord(mouse, button ? Windows::DIMOFS_BUTTON1 : Windows::DIMOFS_BUTTON0, state);
}

void GameViewInput::mouseDown(ViewPoint p, uint32_t flags) {
  // A left click with Control held acts as a right click.
  const bool asRight = (flags & kFlagControl) != 0;
  recordButton(p, asRight ? 1 : 0, 0x80, true);
  // Kept for mouseUp, which gets no flags: if Control is let go before the button, the release
  // still goes to the right button that was pressed.
  mWasRightClick = asRight;
  // This message carries the position as it was passed in; updateMouseLocked adjusts only its own
  // copy.
  post(asRight ? Windows::WM_RBUTTONDOWN : Windows::WM_LBUTTONDOWN, 0, pointLParam(p));
}

void GameViewInput::mouseUp(ViewPoint p) {
  const bool asRight = mWasRightClick;
  recordButton(p, asRight ? 1 : 0, 0, true);
  post(asRight ? Windows::WM_RBUTTONUP : Windows::WM_LBUTTONUP, 0, pointLParam(p));
  mWasRightClick = false;
}

void GameViewInput::rightMouseDown(ViewPoint p) {
  // Unlike the left button, the right one does not move the pointer when there is no mouse device.
  recordButton(p, 1, 0x80, false);
  post(Windows::WM_RBUTTONDOWN, 0, pointLParam(p));
}

void GameViewInput::rightMouseUp(ViewPoint p) {
  recordButton(p, 1, 0, false);
  post(Windows::WM_RBUTTONUP, 0, pointLParam(p));
}

void GameViewInput::scrollWheel(float deltaY) {
  {
    std::lock_guard<std::mutex> registry(inputDeviceMutex());
    if (IDirectInputMouseSimpleImp* mouse = IDirectInputMouseSimpleImp::gMouse) {
      std::lock_guard<std::mutex> lock(mouse->mMutex);
      // Steps add up until GetDeviceState hands them out and resets the total. The sum is unsigned
      // so that it wraps instead of overflowing.
      mouse->mState.lZ = static_cast<Windows::LONG>(static_cast<uint32_t>(mouse->mState.lZ) +
                                                    static_cast<uint32_t>(truncToInt(deltaY)));
    }
  }
  // The factor is applied before truncation, so small steps survive in the message: a delta of 0.5
  // gives 10 units here but adds 0 to lZ.
  const uint32_t units = static_cast<uint32_t>(truncToInt(deltaY * 20.0f));
  // The distance sits in the high word. A delta of 1 gives 0x00140000, and -1 gives 0xFFEC0000.
  post(Windows::WM_MOUSEWHEEL, units << 16, 0);
}

// ---- keys ----

DWORD GameViewInput::convertModifiers(uint32_t flags) {
  DWORD bits = 0;
  if (flags & kFlagCommand) bits |= kModCommand;
  if (flags & kFlagControl) bits |= kModControl;
  if (flags & kFlagShift) bits |= kModShift;
  if (flags & kFlagOption) bits |= kModOption;

  std::lock_guard<std::mutex> registry(inputDeviceMutex());
  IDirectInputKeyboardDeviceImp* keyboard = IDirectInputKeyboardDeviceImp::gKeyboard;
  // The known flags stay unchanged here, so a keyboard created later still gets the modifiers that
  // are held.
  if (keyboard == nullptr) return bits;
  static constexpr struct {
    uint32_t flag;
    BYTE keys[2];
    int count;
  } kModifierKeys[] = {{kFlagControl, {0x1D, 0x9D}, 2},
                       {kFlagShift, {0x2A, 0x36}, 2},
                       {kFlagOption, {0x38, 0xB8}, 2},
                       {kFlagCommand, {static_cast<BYTE>(kCommandScanCode), 0}, 1}};
  const uint32_t changed = flags ^ mDInputKnownModifierKeys;
  {
    std::lock_guard<std::mutex> lock(keyboard->mMutex);
    // The flags do not tell left from right, so both keys of a pair are set: Shift going down
    // writes 0x80 to 0x2A and 0x36.
    for (const auto& mod : kModifierKeys) {
      if ((changed & mod.flag) == 0) continue;
      const BYTE value = (flags & mod.flag) ? kKeyDown : 0;
      for (int i = 0; i < mod.count; ++i) keyboard->mKeys[mod.keys[i]] = value;
    }
  }
  mDInputKnownModifierKeys = flags;
  return bits;
}

// Posts a key message for each modifier that changed since the last call. It keeps its own known
// flags, apart from convertModifiers, because messages go out even without a keyboard device.
// Command has no entry and sends none.
void GameViewInput::addWindowMessageForModifiers(uint32_t flags) {
  static constexpr struct {
    uint32_t flag;
    Windows::WPARAM virtualKey;
  } kModifierKeys[] = {{kFlagControl, 0x11}, {kFlagShift, 0x10}, {kFlagOption, 0x12}};
  const uint32_t changed = flags ^ mWinMsgKnownModifierKeys;
  for (const auto& mod : kModifierKeys) {
    if ((changed & mod.flag) == 0) continue;
    post((flags & mod.flag) ? Windows::WM_KEYDOWN : Windows::WM_KEYUP, mod.virtualKey, 0);
  }
  mWinMsgKnownModifierKeys = flags;
}

// Works out both codes from the key's character. The result is true for any key, even one without
// codes.
bool GameViewInput::handleKey(char32_t key, char32_t typed, bool down, uint32_t flags) {
  postKey(DInputScanCodeFromUnicode(key, (flags & kFlagNumericPad) != 0),
          virtualKeyFromUnicode(key), typed, down, flags);
  return true;
}

// Sends one key on both ways: as a record and state byte to the keyboard device, and as window
// messages. A scan code of 0 skips the device.
void GameViewInput::postKey(DWORD scanCode, char32_t virtualKey, char32_t typed, bool down,
                            uint32_t flags) {
  // The character the key types, for WM_CHAR; 0 for none.
  char32_t ch = down ? typed : 0;
  // Keypad Enter types a carriage return, 127 types a backspace (8), and function keys type
  // nothing.
  if (ch == kKeypadEnterChar) ch = 13;
  if (ch == 127) ch = 8;
  if (isFunctionKeyChar(ch)) ch = 0;
  // A key the keyboard queues carries its character: the keyboard posts it
  // when the game takes the key, so that it follows the keys before it.
  bool carried = false;
  if (scanCode != 0) {
    bool haveKeyboard;
    {
      // Only a check: the lock has to be released again because convertModifiers takes the same
      // mutex.
      std::lock_guard<std::mutex> registry(inputDeviceMutex());
      haveKeyboard = IDirectInputKeyboardDeviceImp::gKeyboard != nullptr;
    }
    if (haveKeyboard) {
      const DWORD modifiers = convertModifiers(flags);
      // Time stamp and tag are the same for each key event, so the records of a held key are equal
      // and GetDeviceData can recognise repeats.
      const DIDEVICEOBJECTDATA record{scanCode, down ? 0x80u : 0u, 0, kTagHandleKey, modifiers};
      debugWriteKeyInput("handleKey", &record);
      std::lock_guard<std::mutex> registry(inputDeviceMutex());
      // Looked up again, as the device may have been destroyed since the check. In that case the
      // character is not carried and is posted below.
      if (IDirectInputKeyboardDeviceImp* keyboard = IDirectInputKeyboardDeviceImp::gKeyboard) {
        std::lock_guard<std::mutex> lock(keyboard->mMutex);
        keyboard->mQueue.emplace_back(record, static_cast<DWORD>(ch));
        carried = true;
        BYTE& state = keyboard->mKeys[scanCode & 0xFF];
        if (down) {
          // A press overwrites the byte and so clears the read mark of an earlier one. If the game
          // has read the press, the byte is 0x81 and the release sets it to 0.
          state = kKeyDown;
        } else if (state & kKeyRead) {
          state = 0;
        } else {
          // The press has not been read yet: 0x80 becomes 0x82, and the next GetDeviceState still
          // reports the key down once.
          state |= kKeyReleasedUnread;
        }
      }
    }
  }

  // No keyboard took the key, so there is no queue to wait for and the character goes out at once.
  if (ch != 0 && !carried) post(Windows::WM_CHAR, static_cast<Windows::WPARAM>(ch), 0);

  // A function key without a table entry, such as 0xF710, sends neither WM_KEYDOWN nor WM_KEYUP.
  if (isFunctionKeyChar(virtualKey)) return;
  // Modifier messages come first, so the game knows of Shift before the key it applies to.
  addWindowMessageForModifiers(flags);
  post(down ? Windows::WM_KEYDOWN : Windows::WM_KEYUP, static_cast<Windows::WPARAM>(virtualKey), 0);
}

void GameViewInput::keyEvent(std::u32string_view keyChars, std::u32string_view typed,
                             uint32_t flags, bool down) {
  for (size_t i = 0; i < keyChars.size(); ++i) {
    // One event may carry several key characters. Those beyond the end of typed type nothing.
    handleKey(keyChars[i], i < typed.size() ? typed[i] : 0, down, flags);
  }
}

void GameViewInput::keyDown(std::u32string_view keyChars, std::u32string_view typed,
                            uint32_t flags) {
  keyEvent(keyChars, typed, flags, true);
}

void GameViewInput::keyUp(std::u32string_view keyChars, std::u32string_view typed, uint32_t flags) {
  keyEvent(keyChars, typed, flags, false);
}

// Handles a modifier pressed or released on its own.
void GameViewInput::flagsChanged(uint32_t flags) {
  bool haveKeyboard;
  {
    std::lock_guard<std::mutex> registry(inputDeviceMutex());
    haveKeyboard = IDirectInputKeyboardDeviceImp::gKeyboard != nullptr;
  }
  if (haveKeyboard) {
    // A scan code of 0 marks a record without a key; GetDeviceData turns its modifier bits into
    // key records. convertModifiers runs here before the lock below is taken, since it needs the
    // same mutex.
    const DIDEVICEOBJECTDATA record{0, 0, 0, kTagFlagsChanged, convertModifiers(flags)};
    debugWriteKeyInput("flagsChanged", &record);
    std::lock_guard<std::mutex> registry(inputDeviceMutex());
    if (IDirectInputKeyboardDeviceImp* keyboard = IDirectInputKeyboardDeviceImp::gKeyboard) {
      std::lock_guard<std::mutex> lock(keyboard->mMutex);
      keyboard->mQueue.push_back(record);
    }
  }
  addWindowMessageForModifiers(flags);
}

// ---- calls from the game thread ----

void GameViewInput::performOnMainThread(void (GameViewInput::*action)()) {
  // Without a run loop the view is in no window, and the call is dropped.
  if (mRunLoop == nullptr) return;
  std::weak_ptr<GameViewInput*> alive = mAlive;
  runOnMainThread([alive, action] {
    // If the view is destroyed before the job runs, the weak pointer is empty and the action is
    // skipped.
    if (auto self = alive.lock()) ((*self)->*action)();
  });
}

void GameViewInput::setCursor(std::shared_ptr<CursorImage> cursor) {
  {
    std::lock_guard<std::mutex> lock(mMouseLock);
    if (mCurCursor == cursor) return;
    // The lock ends with this block, before watchMouse is requested, because the update takes
    // mMouseLock itself.
    mCurCursor = std::move(cursor);
  }
  performOnMainThread(&GameViewInput::watchMouse);
}

void GameViewInput::setCursorVisible(bool visible) {
  {
    std::lock_guard<std::mutex> lock(mMouseLock);
    // Only the wish is stored; the cursor changes when updateMouseLocked compares it with the
    // actual state.
    mWantVisible = visible;
  }
  performOnMainThread(&GameViewInput::updateToLastPos);
}

// Corrects the record of the cursor's state without touching the cursor. The next update shows or
// hides it by comparison with this value.
void GameViewInput::resetSystemCursorFlagTo(bool visible) {
  std::lock_guard<std::mutex> lock(mMouseLock);
  mSystemMouseVisible = visible;
}

// ---- SDL ----

namespace {

// Key character of a physical key (US positions, unshifted), so the
// DirectInput codes follow the key's position whatever the layout.
char32_t keyCharFromScancode(SDL_Scancode code, bool* numericPad) {
  *numericPad = false;
  // SDL numbers letters and the digits 1 to 9 consecutively, so the offset gives the character. 0
  // comes after 9 in SDL and has its own case below.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return U'a' + (code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return U'1' + (code - SDL_SCANCODE_1);
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return kF1Key + (code - SDL_SCANCODE_F1);
  // F13 to F24 form a separate block in SDL, so they need their own range; F13 gives 0xF710.
  if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24)
    return 0xF710 + (code - SDL_SCANCODE_F13);
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) {
    *numericPad = true;
    return U'1' + (code - SDL_SCANCODE_KP_1);
  }
  switch (code) {
    case SDL_SCANCODE_0:
      return U'0';
    case SDL_SCANCODE_RETURN:
      return 13;
    case SDL_SCANCODE_RETURN2:
      return 13;
    case SDL_SCANCODE_ESCAPE:
      return 27;
    case SDL_SCANCODE_BACKSPACE:
      // The delete character stands for Backspace: it has scan code 0x0E in the table, and
      // virtualKeyFromUnicode and postKey turn it into 8.
      return 127;
    case SDL_SCANCODE_TAB:
      return 9;
    case SDL_SCANCODE_SPACE:
      return U' ';
    case SDL_SCANCODE_MINUS:
      return U'-';
    case SDL_SCANCODE_EQUALS:
      return U'=';
    case SDL_SCANCODE_LEFTBRACKET:
      return U'[';
    case SDL_SCANCODE_RIGHTBRACKET:
      return U']';
    case SDL_SCANCODE_BACKSLASH:
      return U'\\';
    case SDL_SCANCODE_NONUSHASH:
      // The extra key of ISO keyboards counts as the backslash key.
      return U'\\';
    case SDL_SCANCODE_SEMICOLON:
      return U';';
    case SDL_SCANCODE_APOSTROPHE:
      return U'\'';
    case SDL_SCANCODE_GRAVE:
      return U'`';
    case SDL_SCANCODE_COMMA:
      return U',';
    case SDL_SCANCODE_PERIOD:
      return U'.';
    case SDL_SCANCODE_SLASH:
      return U'/';
    case SDL_SCANCODE_PRINTSCREEN:
      return kPrintScreenKey;
    case SDL_SCANCODE_SCROLLLOCK:
      return kScrollLockKey;
    case SDL_SCANCODE_PAUSE:
      return kPauseKey;
    case SDL_SCANCODE_INSERT:
      return kInsertKey;
    case SDL_SCANCODE_HOME:
      return kHomeKey;
    case SDL_SCANCODE_PAGEUP:
      return kPageUpKey;
    case SDL_SCANCODE_DELETE:
      return kDeleteForwardKey;
    case SDL_SCANCODE_END:
      return kEndKey;
    case SDL_SCANCODE_PAGEDOWN:
      return kPageDownKey;
    case SDL_SCANCODE_RIGHT:
      return kRightArrowKey;
    case SDL_SCANCODE_LEFT:
      return kLeftArrowKey;
    case SDL_SCANCODE_DOWN:
      return kDownArrowKey;
    case SDL_SCANCODE_UP:
      return kUpArrowKey;
    case SDL_SCANCODE_HELP:
      return kHelpKey;
    case SDL_SCANCODE_MENU:
    case SDL_SCANCODE_APPLICATION:
      return kMenuKey;
    default:
      break;
  }
  *numericPad = true;
  // These keys share characters with the main block, so the flag set above tells them apart. It is
  // cleared again if no case matches.
  switch (code) {
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return kClearLineKey;
    case SDL_SCANCODE_KP_DIVIDE:
      return U'/';
    case SDL_SCANCODE_KP_MULTIPLY:
      return U'*';
    case SDL_SCANCODE_KP_MINUS:
      return U'-';
    case SDL_SCANCODE_KP_PLUS:
      return U'+';
    case SDL_SCANCODE_KP_ENTER:
      return kKeypadEnterChar;
    case SDL_SCANCODE_KP_0:
      return U'0';
    case SDL_SCANCODE_KP_PERIOD:
      return U'.';
    case SDL_SCANCODE_KP_EQUALS:
      return U'=';
    default:
      break;
  }
  *numericPad = false;
  return 0;
}

// The character a US keyboard types for an unshifted one with Shift.
char32_t shiftedUS(char32_t ch) {
  if (ch >= U'a' && ch <= U'z') return ch - U'a' + U'A';
  static constexpr char kPlain[] = "1234567890-=[]\\;',./`";
  static constexpr char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
  // The two strings are read in parallel and must keep the same length: ';' at index 15 gives ':'.
  // Characters not listed, such as the space, come back unchanged.
  for (size_t i = 0; kPlain[i] != 0; ++i) {
    if (static_cast<char32_t>(kPlain[i]) == ch) return static_cast<char32_t>(kShifted[i]);
  }
  return ch;
}

// What a physical key gives, whatever the layout: its key character (the
// US position's, unshifted) and the codes of the key without and with Shift.
struct SdlKey {
  char32_t keyChar = 0;  // 0: not a key of the game
  bool numericPad = false;
  DWORD scanCode = 0;
  char32_t virtualKey = 0;
  // With Shift the key is looked up as its shifted character: '1' becomes '!', which keeps scan
  // code 0x02 but changes the virtual key from 0x31 to 0x21.
  DWORD shiftedScanCode = 0;
  char32_t shiftedVirtualKey = 0;
};

// The codes of every SDL scan code, worked out once from the key positions
// and the character tables, so that a key event goes straight from its scan
// code to its codes.
const SdlKey& sdlKey(SDL_Scancode code) {
  static const std::vector<SdlKey> table = [] {
    std::vector<SdlKey> keys(SDL_NUM_SCANCODES);
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
      SdlKey& k = keys[i];
      k.keyChar = keyCharFromScancode(static_cast<SDL_Scancode>(i), &k.numericPad);
      // Keys the game does not know keep keyChar 0, which makes handleSDLEvent refuse them.
      if (k.keyChar == 0) continue;
      // Keypad keys stay unshifted: '5' turned into '%' would no longer find its keypad code.
      // Characters from 128 up have no shifted form either.
      const char32_t shifted =
          (!k.numericPad && k.keyChar < 128) ? shiftedUS(k.keyChar) : k.keyChar;
      k.scanCode = GameViewInput::DInputScanCodeFromUnicode(k.keyChar, k.numericPad);
      k.virtualKey = GameViewInput::virtualKeyFromUnicode(k.keyChar);
      k.shiftedScanCode = GameViewInput::DInputScanCodeFromUnicode(shifted, k.numericPad);
      k.shiftedVirtualKey = GameViewInput::virtualKeyFromUnicode(shifted);
    }
    return keys;
  }();
  static const SdlKey kNone;
  // A code outside the table yields the empty entry, which is treated as an unknown key.
  return code >= 0 && code < SDL_NUM_SCANCODES ? table[code] : kNone;
}

// The character a key types (for WM_CHAR): the layout's own character where
// it has one, with Shift, Caps Lock and Control applied; else the key's.
char32_t typedCharacter(const SdlKey& key, const SDL_Keysym& sym, uint16_t mod) {
  char32_t typed = key.keyChar;
  if (key.numericPad) return typed;
  // Only a printable key takes the layout's character. SDL sets bit 30 (0x40000000) in key codes
  // that stand for no character, so those are left out. On a French layout the key at the US Q
  // position gives 'a' here.
  if (typed < 128 && typed >= 0x20 && sym.sym >= 0x20 && sym.sym < 0x40000000 && sym.sym != 0x7F)
    typed = static_cast<char32_t>(sym.sym);
  // Control characters such as Return and characters beyond ASCII, such as an accented letter of
  // the layout, are not changed by Shift, Caps Lock or Control.
  if (typed >= 128 || typed < 0x20) return typed;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool caps = (mod & KMOD_CAPS) != 0;
  const bool letter = (typed >= U'a' && typed <= U'z');
  if (shift || (caps && letter)) typed = shiftedUS(typed);
  // Caps Lock and Shift cancel each other for letters: 'a' became 'A' in the line above and turns
  // back into 'a'.
  if (caps && shift && letter) typed = typed - U'A' + U'a';
  // Control with a letter gives the codes 1 to 26, so Control+C types 3. Setting bit 0x20 makes
  // both cases of a letter equal.
  if ((mod & KMOD_CTRL) && (typed | 0x20) >= U'a' && (typed | 0x20) <= U'z')
    typed = (typed | 0x20) - U'a' + 1;
  return typed;
}

uint32_t flagsFromSDLMod(uint16_t mod) {
  uint32_t flags = 0;
  // SDL's masks cover the left and right key together, so the flag stays set as long as either is
  // held.
  if (mod & KMOD_SHIFT) flags |= kFlagShift;
  if (mod & KMOD_CTRL) flags |= kFlagControl;
  if (mod & KMOD_ALT) flags |= kFlagOption;
  if (mod & KMOD_GUI) flags |= kFlagCommand;
  return flags;
}

// SDL's modifier bit of a modifier key, 0 for any other key.
uint16_t modOfScancode(SDL_Scancode code) {
  // Left and right have separate bits here, so that releasing one key does not clear the other.
  switch (code) {
    case SDL_SCANCODE_LSHIFT:
      return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
      return KMOD_RSHIFT;
    case SDL_SCANCODE_LCTRL:
      return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL:
      return KMOD_RCTRL;
    case SDL_SCANCODE_LALT:
      return KMOD_LALT;
    case SDL_SCANCODE_RALT:
      return KMOD_RALT;
    case SDL_SCANCODE_LGUI:
      return KMOD_LGUI;
    case SDL_SCANCODE_RGUI:
      return KMOD_RGUI;
    default:
      return 0;
  }
}

// A window position relative to the picture's top left corner.
ViewPoint inPicture(int x, int y) {
  // With the origin at x 80, a window x of 100 becomes 20. Positions in the border come out
  // negative or past the bounds, and updateMouseLocked sorts them out.
  const PictureOrigin o = pictureOrigin();
  return ViewPoint{static_cast<float>(x - o.x), static_cast<float>(y - o.y)};
}

}  // namespace

// Returns true if the event was used, so the caller can tell which ones are left over.
bool GameViewInput::handleSDLEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      const ViewPoint p = inPicture(event.motion.x, event.motion.y);
      // If both buttons are held, the movement counts as a left drag.
      if (event.motion.state & SDL_BUTTON_LMASK) {
        mouseDragged(p);
      } else if (event.motion.state & SDL_BUTTON_RMASK) {
        rightMouseDragged(p);
      } else {
        mouseMoved(p);
      }
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const ViewPoint p = inPicture(event.button.x, event.button.y);
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_LEFT) {
        if (down) {
          // Mouse events carry no modifiers, so the flags of the last key event decide whether
          // Control is held.
          mouseDown(p, mFlags);
        } else {
          mouseUp(p);
        }
      } else if (event.button.button == SDL_BUTTON_RIGHT) {
        if (down) {
          rightMouseDown(p);
        } else {
          rightMouseUp(p);
        }
      } else {
        return false;
      }
      return true;
    }
    case SDL_MOUSEWHEEL: {
      float dy = event.wheel.preciseY;
      // Falls back on whole steps when the precise value is 0.
      if (dy == 0.0f) dy = static_cast<float>(event.wheel.y);
      // Undoes the reversed direction, so that the sign means the same for every device.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      if (dy == 0.0f) return true;  // a purely horizontal scroll
      scrollWheel(dy);
      return true;
    }
    case SDL_WINDOWEVENT: {
      if (event.window.event != SDL_WINDOWEVENT_ENTER &&
          event.window.event != SDL_WINDOWEVENT_LEAVE)
        return false;
      ViewPoint p;
      // Enter and leave events carry no position; if the host cannot supply one either, the last
      // known position serves.
      if (!mHost->pointerLocation(&p)) p = lastPos();
      if (event.window.event == SDL_WINDOWEVENT_ENTER) {
        mouseEntered(p);
      } else {
        mouseExited(p);
      }
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      const SDL_Keysym& sym = event.key.keysym;
      uint16_t mod = sym.mod;
      if (const uint16_t own = modOfScancode(sym.scancode)) {
        // The modifier's own bit is set or cleared by hand, so the result does not depend on
        // whether SDL's mod already includes this event. Releasing left Shift while right Shift is
        // held leaves KMOD_RSHIFT, and kFlagShift stays set.
        mod = down ? static_cast<uint16_t>(mod | own) : static_cast<uint16_t>(mod & ~own);
        mFlags = flagsFromSDLMod(mod);
        flagsChanged(mFlags);
        return true;
      }
      // The scan code gives the codes, the layout and modifiers the text.
      const SdlKey& key = sdlKey(sym.scancode);
      if (key.keyChar == 0) return false;
      mFlags = flagsFromSDLMod(mod);
      // The keypad flag belongs to this key alone, so it is kept out of mFlags, which later mouse
      // clicks use.
      const uint32_t flags = mFlags | (key.numericPad ? kFlagNumericPad : 0);
      const bool shift = (mod & KMOD_SHIFT) != 0;
      postKey(shift ? key.shiftedScanCode : key.scanCode,
              shift ? key.shiftedVirtualKey : key.virtualKey, typedCharacter(key, sym, mod), down,
              flags);
      return true;
    }
    default:
      return false;
  }
}

// ---- SDL host ----

SdlGameViewHost::~SdlGameViewHost() {
  if (mArrow != nullptr) SDL_FreeCursor(mArrow);
}

ViewRect SdlGameViewHost::bounds() {
  int w = 0, h = 0;
  if (mWindow != nullptr) SDL_GetWindowSize(mWindow, &w, &h);
  // The picture, centred in a larger window, is the view.
  const PictureOrigin o = pictureOrigin();
  // The border is the same on both sides: a window 800 wide with an origin at x 80 leaves a view
  // 640 wide. The view itself starts at 0, matching inPicture.
  return ViewRect{0, 0, static_cast<float>(w - 2 * o.x), static_cast<float>(h - 2 * o.y)};
}

bool SdlGameViewHost::isGameFrontmost() {
  return gIsGameFrontmost.load() != 0;
}

bool SdlGameViewHost::isKeyWindow() {
  return mWindow != nullptr && SDL_GetKeyboardFocus() == mWindow;
}

bool SdlGameViewHost::pointerLocation(ViewPoint* point) {
  if (mWindow == nullptr) return false;
  int gx = 0, gy = 0, wx = 0, wy = 0;
  // The global position is known even when the pointer is outside the window, where motion events
  // may not arrive. Subtracting the window's position makes it relative to the window, as in SDL's
  // events.
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(mWindow, &wx, &wy);
  *point = inPicture(gx - wx, gy - wy);
  return true;
}

void SdlGameViewHost::hideSystemCursor() {
  SDL_ShowCursor(SDL_DISABLE);
}

void SdlGameViewHost::unhideSystemCursor() {
  SDL_ShowCursor(SDL_ENABLE);
}

void SdlGameViewHost::setArrowCursor() {
  // Created at the first use and kept until the destructor frees it. If creation fails, the
  // current cursor stays and the next call tries again.
  if (mArrow == nullptr) mArrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  if (mArrow != nullptr) SDL_SetCursor(mArrow);
}

}  // namespace Quarn
