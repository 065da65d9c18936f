// The entry shims between the application shell and the game, and the game
// window object the shell talks to.
//
// The shell sits below the game: the game's entry (Windows::WinMain), its
// quit request (Windows::engine_quitRequested) and its window procedure
// (WndProc) are fields of Quarn::PlatformHooks (platform/base/hooks.h), which
// the program that links the game installs at start-up; tests install their
// own. The entry shims below are the only callers.
#pragma once

#include "platform/win32/wintypes.h"

namespace Quarn {

class GameOpenGLView;
class GameSubWindow;

// The game window object (one at a time), as the shell sees it. The window
// object's code derives from this and registers its object while it exists.
class GameWindowWrapper {
 public:
  virtual ~GameWindowWrapper() = default;
  virtual void close() = 0;
  virtual void startTemporaryWindowedMode() = 0;
  virtual void doneTemporaryWindowedMode() = 0;
  virtual void startWaitState() = 0;
  virtual void doneWaitState() = 0;
  // The game's content window and its view; null while they do not exist.
  virtual GameSubWindow* getGameWindow() = 0;
  virtual GameOpenGLView* getResponder() = 0;
  // Whether the game runs full screen (captured display).
  virtual bool isFullscreen() { return false; }
  // The shell's end releases the object after close(); by default it is
  // deleted.
  virtual void release() { delete this; }
};

// The current window object, null when there is none. Plain pointer, set by
// the window object's code on creation and cleared when it closes.
GameWindowWrapper* getGameWindowWrapper();
void setGameWindowWrapper(GameWindowWrapper* wrapper);

}  // namespace Quarn

// Entry shims between the shell and the game.
extern "C" {
// Windows::WinMain(-20, null, "", 0); 0 when no entry is installed.
int gameMainEntryPoint();
// The game's window procedure with the same four values; 0 without one.
// Defined in windowcore.cpp, beside DispatchMessageA.
long gameWindProc(Windows::HWND hwnd, unsigned message, unsigned wParam, long lParam);
// Asks the game to quit (every running engine loop ends); always 1. The
// argument (1 from applicationWillTerminate_) changes nothing.
int gameQuitRequested(int fromWillTerminate);
int gameSystemInits();
void gameSystemCleanup();
void gameSuspendedRender();
// Vertex-program numbers the graphics emulation reserves per surface.
int getMaxVertexPrograms();
}
