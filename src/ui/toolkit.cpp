// The toolkit's implementation of the engine's toolkit hooks.
#include "ui/toolkit.h"

#include "ui/controls/progressbar.h"
#include "ui/core/scrdata.h"
#include "ui/core/xwin.h"

namespace Windows {

// Passes the engine's calls on to the window tree, whose state lives in static members of XWin, so
// the hooks object holds none itself. The queries hand out plain pointers, and the window queries
// accept null. Input arrives through notify and onChar and drawing through draw; these three hold
// a reference to the window while its handler runs. provideToolkitHooks must run before the engine
// can reach any of this.
void XToolkitHooks::RunGUI() {
  XWin::RunGUI();
}
void XToolkitHooks::RunGUIOnce() {
  XWin::RunGUIOnce();
}
void XToolkitHooks::RunIdle() {
  XWin::RunIdle();
}
void XToolkitHooks::onChangeResolution(unsigned long width, unsigned long height) {
  XWin::onChangeResolution(width, height);
}

XWin* XToolkitHooks::mainWindow() {
  return XWin::main.get();
}
XWin* XToolkitHooks::firstExclusive() {
  return XWin::FrontExclusive();
}
XWin* XToolkitHooks::progressBar() {
  return XWin::progress_bar;
}
XWin* XToolkitHooks::getTopWindow(XWin* root, POINT* p) {
  if (!root || !p) return nullptr;
  // The window tree works on a local copy, so the engine's point is not changed.
  XPoint pt{p->x, p->y};
  return root->GetTopWindow(&pt);
}
XWin* XToolkitHooks::parent(XWin* w) {
  return w ? w->mParent.get() : nullptr;
}
DWORD XToolkitHooks::flags(XWin* w) {
  return w ? w->mFlags : 0;
}
DWORD XToolkitHooks::cursorKind(XWin* w) {
  return w ? w->mCursor : 0;
}
void XToolkitHooks::addRef(XWin* w) {
  // Pairs with release: the engine gets plain pointers, so it must count its own hold on a window.
  if (w) w->AddRef();
}
void XToolkitHooks::release(XWin* w) {
  if (w) w->Release();
}
XWin* XToolkitHooks::focused() {
  return XWin::focused.get();
}
void XToolkitHooks::setFocused(XWin* w) {
  // Only stores the window; onGetFocus and onLostFocus are reached through notify.
  XWin::focused = w;
}
XWin* XToolkitHooks::captured() {
  return XWin::captured.get();
}
void XToolkitHooks::setCaptured(XWin* w) {
  XWin::captured = w;
}
XWin* XToolkitHooks::lastTop() {
  return XWin::last_top.get();
}
void XToolkitHooks::setLastTop(XWin* w) {
  XWin::last_top = w;
}
void XToolkitHooks::screenSize(LONG* width, LONG* height) {
  const XScrData* s = XScrData::GetScreenData();
  *width = s->screenWidth;
  *height = s->screenHeight;
}

void XToolkitHooks::notify(XWin* w, EN_WINDOW_EVENT event, POINT* a, POINT* b) {
  if (!w) return;
  // A handler may remove its own window, and this reference keeps it alive until the handler has
  // returned.
  XPtr<XWin> hold(w);
  // A null point becomes a default XPoint, so handlers always get valid pointers. The second point
  // is used only by the move and drag events.
  XPoint pa = a ? XPoint{a->x, a->y} : XPoint{};
  XPoint pb = b ? XPoint{b->x, b->y} : XPoint{};
  switch (event) {
    case WINDOW_MOUSE_MOVE:
      w->onMouseMove(&pa, &pb);
      break;
    case WINDOW_MOUSE_DRAG:
      w->onMouseDrag(&pa, &pb);
      break;
    case WINDOW_MOUSE_IN:
      w->onMouseIn();
      break;
    case WINDOW_MOUSE_OUT:
      w->onMouseOut();
      break;
    case WINDOW_LEFT_DOWN:
      w->onLeftButtonDown(&pa);
      break;
    case WINDOW_LEFT_UP:
      w->onLeftButtonUp(&pa);
      break;
    case WINDOW_MID_DOWN:
      w->onMidButtonDown(&pa);
      break;
    case WINDOW_MID_UP:
      w->onMidButtonUp(&pa);
      break;
    case WINDOW_RIGHT_DOWN:
      w->onRightButtonDown(&pa);
      break;
    case WINDOW_RIGHT_UP:
      w->onRightButtonUp(&pa);
      break;
    case WINDOW_MOUSE_WHEEL:
      w->onMouseWheel(&pa);
      break;
    case WINDOW_ANY_KEY_DOWN:
      w->onAnyKeyDown();
      break;
    case WINDOW_GET_FOCUS:
      w->onGetFocus();
      break;
    case WINDOW_LOST_FOCUS:
      w->onLostFocus();
      break;
  }
}

void XToolkitHooks::onChar(XWin* w, int c) {
  if (!w) return;
  XPtr<XWin> hold(w);
  w->onChar(c);
}

void XToolkitHooks::draw(XWin* w) {
  if (!w) return;
  XPtr<XWin> hold(w);
  w->onDraw();
}

void provideToolkitHooks(EngineHooks& engine) {
  // Static because the engine keeps using the object after this function returns; repeated calls
  // hand out the same one.
  static XToolkitHooks hooks;
  engine.toolkit = Quarn::hookTo<enToolkitHooks>(&hooks);
  engine.precacheProgress = &XWin::UpdateProgressBar;
}

}  // namespace Windows
