// Input of the game view: turns mouse, wheel and key events into Win32
// messages (the window message queue) and into the emulated DirectInput
// devices' records and state.
//
// The handlers take plain event values, so they can be driven without a
// window system; handleSDLEvent translates an SDL event into them. Every
// handler runs on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/input/dinput_buffers.h"
#include "platform/win32/wintypes.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Cursor;

namespace Quarn {

class RunLoop;
class RunLoopTimer;

// The application is active (frontmost): set by the application object, read
// by the game view.
extern std::atomic<int32_t> gIsGameFrontmost;

// Modifier flags of an event (bit 0 the lowest).
constexpr uint32_t kFlagShift = 1u << 17;
constexpr uint32_t kFlagControl = 1u << 18;
constexpr uint32_t kFlagOption = 1u << 19;   // Alt
constexpr uint32_t kFlagCommand = 1u << 20;  // Super
constexpr uint32_t kFlagNumericPad = 1u << 21;

// Key characters of keys without a text character.
constexpr char32_t kUpArrowKey = 0xF700;
constexpr char32_t kDownArrowKey = 0xF701;
constexpr char32_t kLeftArrowKey = 0xF702;
constexpr char32_t kRightArrowKey = 0xF703;
constexpr char32_t kF1Key = 0xF704;  // F1 to F35 follow in order
constexpr char32_t kInsertKey = 0xF727;
constexpr char32_t kDeleteForwardKey = 0xF728;
constexpr char32_t kHomeKey = 0xF729;
constexpr char32_t kEndKey = 0xF72B;
constexpr char32_t kPageUpKey = 0xF72C;
constexpr char32_t kPageDownKey = 0xF72D;
constexpr char32_t kPrintScreenKey = 0xF72E;
constexpr char32_t kScrollLockKey = 0xF72F;
constexpr char32_t kPauseKey = 0xF730;
constexpr char32_t kMenuKey = 0xF735;
constexpr char32_t kClearLineKey = 0xF739;
constexpr char32_t kHelpKey = 0xF746;
constexpr char32_t kKeypadEnterChar = 3;

// Producer tags written into dwSequence of keyboard records.
constexpr Windows::DWORD kTagHandleKey = 1;
constexpr Windows::DWORD kTagFlagsChanged = 2;

struct ViewPoint {
  float x = 0;
  float y = 0;
};

// Origin top left, y downwards.
struct ViewRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// A cursor image that the graphics emulation sets for the game.
class CursorImage {
 public:
  virtual ~CursorImage() = default;
  // Makes the image the system cursor (main thread).
  virtual void makeCurrent() = 0;
};

// What the handlers need of the view, its window and the system cursor.
// Called on the main thread.
class GameViewHost {
 public:
  virtual ~GameViewHost() = default;
  // The view's bounds in view coordinates.
  virtual ViewRect bounds() = 0;
  // The application is frontmost and the view's window is the key window.
  virtual bool isGameFrontmost() = 0;
  virtual bool isKeyWindow() = 0;
  // The pointer in view coordinates, read outside the event stream.
  virtual bool pointerLocation(ViewPoint* point) = 0;
  virtual void hideSystemCursor() = 0;
  virtual void unhideSystemCursor() = 0;
  virtual void setArrowCursor() = 0;
};

// The host of a view that fills an SDL window.
class SdlGameViewHost : public GameViewHost {
 public:
  explicit SdlGameViewHost(SDL_Window* window) : mWindow(window) {}
  ~SdlGameViewHost() override;
  ViewRect bounds() override;
  bool isGameFrontmost() override;
  bool isKeyWindow() override;
  bool pointerLocation(ViewPoint* point) override;
  void hideSystemCursor() override;
  void unhideSystemCursor() override;
  void setArrowCursor() override;

 private:
  SDL_Window* mWindow;
  SDL_Cursor* mArrow = nullptr;
};

// The input side of the game view (GameOpenGLView).
class GameViewInput {
 public:
  // host must outlive the object.
  explicit GameViewInput(GameViewHost* host);
  ~GameViewInput();
  GameViewInput(const GameViewInput&) = delete;
  GameViewInput& operator=(const GameViewInput&) = delete;

  // Set-up each time the view is placed in a window: resets the state and,
  // when runLoop is given, starts the one-second pointer check on it.
  void viewDidMoveToWindow(RunLoop* runLoop);

  // Event handlers; points are in view coordinates.
  void mouseMoved(ViewPoint p) { updateMouseTo(p); }
  void mouseDragged(ViewPoint p) { updateMouseTo(p); }
  void rightMouseDragged(ViewPoint p) { updateMouseTo(p); }
  void mouseEntered(ViewPoint p) { updateMouseTo(p); }
  void mouseExited(ViewPoint p) { updateMouseTo(p); }
  // A press with Control held counts as the right button until its release.
  void mouseDown(ViewPoint p, uint32_t flags);
  void mouseUp(ViewPoint p);
  void rightMouseDown(ViewPoint p);
  void rightMouseUp(ViewPoint p);
  // deltaY in notches (positive away from the user).
  void scrollWheel(float deltaY);
  // keyChars: the characters ignoring modifiers other than Shift; typed: the
  // characters the key types. Paired by position; a missing typed character
  // counts as none.
  void keyDown(std::u32string_view keyChars, std::u32string_view typed, uint32_t flags);
  void keyUp(std::u32string_view keyChars, std::u32string_view typed, uint32_t flags);
  // A modifier key went down or up; flags are the new modifier flags.
  void flagsChanged(uint32_t flags);
  void insertText() {}

  // Translates one SDL event into the handlers above; false when the event
  // is not input of the view.
  bool handleSDLEvent(const SDL_Event& event);

  // Any thread: the cursor image of the game (replaced under the mouse
  // lock); the pointer check then runs on the main thread.
  void setCursor(std::shared_ptr<CursorImage> cursor);
  // Any thread: the game wants its cursor shown or hidden.
  void setCursorVisible(bool visible);
  // Someone showed or hid the system cursor behind the view's back.
  void resetSystemCursorFlagTo(bool visible);
  bool ownMouse() const;
  // The periodic pointer check (main thread).
  void watchMouse();
  // Game thread parked: the view draws nothing.
  void setThreadNotRendering(bool parked) { mThreadNotRendering.store(parked); }
  bool threadNotRendering() const { return mThreadNotRendering.load(); }
  // Whether the system cursor may show the game's image (always here).
  bool hardwareMouse() const { return mHardwareMouse; }

  // Modifier flags the translator last saw (main thread).
  uint32_t currentFlags() const { return mFlags; }

  // DirectInput scan code of a key character, 0 for none.
  static Windows::DWORD DInputScanCodeFromUnicode(char32_t ch, bool numericPad);
  // Virtual-key code of a key character (function keys without one stay in
  // U+F700 to U+F7FF).
  static char32_t virtualKeyFromUnicode(char32_t ch);
  // Modifier bits of uAppData (1 Command, 2 Control, 4 Shift, 8 Option);
  // updates the keyboard's modifier state bytes.
  Windows::DWORD convertModifiers(uint32_t flags);
  void addWindowMessageForModifiers(uint32_t flags);
  bool handleKey(char32_t key, char32_t typed, bool down, uint32_t flags);
  // What handleKey does once the key's codes are known: the keyboard record
  // (scanCode 0: none), WM_CHAR of typed (when down), the modifier messages
  // and the key message of virtualKey (none in U+F700 to U+F7FF). A record
  // the keyboard queues carries the character, which the keyboard posts when
  // the game takes the record; without one it is posted at once. The SDL
  // path comes here straight from the scan code.
  void postKey(Windows::DWORD scanCode, char32_t virtualKey, char32_t typed, bool down,
               uint32_t flags);

  // The pointer update for a position (main thread).
  void updateMouseTo(ViewPoint p);

 private:
  // With mouse set, its mutex must be held by the caller, who then appends
  // a button record under it.
  void updateMouseLocked(ViewPoint p, IDirectInputMouseSimpleImp* mouse);
  // Moves the emulated mouse to p and records a change of button 0 or 1.
  // Without a mouse device the pointer is still tracked when trackAlone is set.
  void recordButton(ViewPoint p, int button, uint8_t state, bool trackAlone);
  void keyEvent(std::u32string_view keyChars, std::u32string_view typed, uint32_t flags, bool down);
  // Runs the action on the main thread (runOnMainThread) while the object
  // lives; drops it while the view has no run loop.
  void performOnMainThread(void (GameViewInput::*action)());
  void updateToLastPos() { updateMouseTo(lastPos()); }
  ViewPoint lastPos() const;

  GameViewHost* mHost;
  bool mHardwareMouse = true;
  std::atomic<bool> mThreadNotRendering{false};

  // Guards the cursor image and the game's wish, set from the game thread.
  mutable std::mutex mMouseLock;
  std::shared_ptr<CursorImage> mCurCursor;
  bool mWantVisible = true;
  ViewPoint mLastPos;
  bool mOwnMouse = false;
  bool mSystemMouseVisible = true;

  // Main thread only.
  bool mWasRightClick = false;
  uint32_t mWinMsgKnownModifierKeys = 0;
  uint32_t mDInputKnownModifierKeys = 0;
  uint32_t mFlags = 0;

  RunLoop* mRunLoop = nullptr;
  std::shared_ptr<RunLoopTimer> mWatchTimer;
  // Calls deferred to the main thread look at this before they touch the
  // object.
  std::shared_ptr<GameViewInput*> mAlive;
};

}  // namespace Quarn
