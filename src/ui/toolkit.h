// The toolkit's side of the engine's toolkit hooks: the engine's loop, input
// dispatch and renderer reach the window tree through it.
#pragma once

#include "engine/base/hooks.h"
#include "engine/base/toolkithooks.h"

namespace Windows {

class XToolkitHooks : public enToolkitHooks {
 public:
  void RunGUI() override;
  void RunGUIOnce() override;
  void RunIdle() override;
  void onChangeResolution(unsigned long width, unsigned long height) override;

  XWin* mainWindow() override;
  XWin* firstExclusive() override;
  XWin* progressBar() override;
  XWin* getTopWindow(XWin* root, POINT* p) override;
  XWin* parent(XWin* w) override;
  DWORD flags(XWin* w) override;
  DWORD cursorKind(XWin* w) override;
  void addRef(XWin* w) override;
  void release(XWin* w) override;
  XWin* focused() override;
  void setFocused(XWin* w) override;
  XWin* captured() override;
  void setCaptured(XWin* w) override;
  XWin* lastTop() override;
  void setLastTop(XWin* w) override;
  void screenSize(LONG* width, LONG* height) override;

  void notify(XWin* w, EN_WINDOW_EVENT event, POINT* a, POINT* b) override;
  void onChar(XWin* w, int c) override;
  void draw(XWin* w) override;
};

// Fills the engine's fields the toolkit answers: toolkit (one shared
// XToolkitHooks) and precacheProgress (the progress bar's value).
void provideToolkitHooks(EngineHooks& engine);

}  // namespace Windows
