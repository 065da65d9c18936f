// The window base: the window tree, focus, capture, the modal stack and the per-frame passes.
#include "ui/core/xwin.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/engine.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "ui/core/scrdata.h"
#include "ui/core/uiengine.h"

namespace Windows {

namespace {
// Keeps windows in a tree and in static lists shared by all of them. Constructors register each
// window, so the passes reach it with or without a parent. In the tree, drawing and moves go down
// to the children, while input a window does not handle climbs to its parent. Remove detaches a
// window, and ends it through Invalidate if it was added without keep; Invalidate removes its
// children, unregisters it and drops its first reference. Code that calls handlers holds an XPtr,
// because a handler may remove the window.
Quarn::Logging sXWinLog("code", Quarn::sourceFileBaseName(__FILE__), 2);
}  // namespace

unsigned int XWin::global_win_id = 0;
std::list<XPtr<XWin>> XWin::reg_windows;
std::list<XPtr<XWin>> XWin::windows_run_once;
std::list<XPtr<XWin>> XWin::exclusive;
XPtr<XWin> XWin::main, XWin::focused, XWin::last_top, XWin::captured;

namespace {

// Erases every entry of the list holding the id; true when one was there.
bool eraseId(std::list<XPtr<XWin>>& list, unsigned int id) {
  const auto n = list.size();
  list.remove_if([id](const XPtr<XWin>& w) { return w && w->mId == id; });
  return list.size() != n;
}

// Erases the registration of the id: a window registers once, so the search
// ends at the first entry.
void unregister(std::list<XPtr<XWin>>& list, unsigned int id) {
  const auto at = std::find_if(list.begin(), list.end(),
                               [id](const XPtr<XWin>& w) { return w && w->mId == id; });
  if (at != list.end()) list.erase(at);
}

bool sameWindow(const XWin* a, const XWin* b) {
  // Two null pointers do not match, so with nothing focused CycleFocus finds no starting child.
  return a && b && a->mId == b->mId;
}

}  // namespace

XWin::XWin() {
  InitWindow();
  Register();
}

XWin::XWin(XRect* rect) {
  if (rect) {
    mLeft = rect->left;
    mTop = rect->top;
    mRight = rect->right;
    mBottom = rect->bottom;
  }
  InitWindow();
  Register();
}

XWin::~XWin() {
  RemoveToolTip();
  mParent.reset();
  mChildren.clear();
}

void XWin::InitWindow() {
  // Lists and focus compare windows by this id, which counts up for each window built.
  mId = global_win_id++;
  mZ = 0;
  mFlags = 0;
  mParent.reset();
  mToolTipText.reset();
  mToolTip = nullptr;
  mCursor = 0;
  mHoverStart = uiNow();
  mValid = 1;
  mModal = 0;
  mReleaseOnRemove = 0;
  mMouseInside = 0;
}

void XWin::Register() {
  // The list's entry is a counted reference, so a window stays alive until Invalidate takes it
  // out, even if nobody else holds it.
  reg_windows.emplace_back(this);
}

// --- The tree.

void XWin::AddChild(XWin* win, bool keep, bool front) {
  if (!win) {
    QN_assert_failed("win", __FILE__, __LINE__);
    return;
  }
  if (front) {
    mChildren.emplace_front(win);
  } else {
    mChildren.emplace_back(win);
  }
  // Without keep, a later Remove also ends the window; with keep it is only detached and can be
  // added again.
  win->mReleaseOnRemove = keep ? 0 : 1;
  // Each level lies one above its parent: under a parent at 2, the child gets 3 and its own
  // children 4.
  win->SetZCoord(mZ + 1);
  win->mParent = this;
}

void XWin::Add(XWin* win, bool keep) {
  AddChild(win, keep, false);
}
void XWin::AddToBack(XWin* win, bool keep) {
  // The front of the list is drawn first, so the window lies behind its siblings.
  AddChild(win, keep, true);
}

void XWin::AddExclusive(XWin* win, bool keep) {
  if (!win) {
    QN_assert_failed("win", __FILE__, __LINE__);
    return;
  }
  exclusive.emplace_front(win);
  win->mReleaseOnRemove = keep ? 0 : 1;
}

void XWin::SetZCoord(int z) {
  mZ = z;
  for (auto& c : mChildren) c->SetZCoord(z + 1);
}

int XWin::Remove() {
  XPtr<XWin> self(this);  // the steps may drop every other reference
  try {
    if (XPtr<XWin> parent = mParent) eraseId(parent->mChildren, mId);
    mParent.reset();
    for (auto i = exclusive.begin(); i != exclusive.end(); ++i) {
      if (!*i || (*i)->mId != mId) continue;
      // Exclusive windows leave newest first.
      if (i != exclusive.begin()) {
        QN_assert_failed("0", __FILE__, __LINE__);
      } else {
        exclusive.erase(i);
      }
      break;
    }
    // onLostFocus runs while the window is still the focused one; the pointer is cleared
    // afterwards.
    if (isFocused()) {
      onLostFocus();
      focused.reset();
    }
    // Comes last because Invalidate expects the parent link to be gone already.
    if (mReleaseOnRemove) Invalidate();
  } catch (...) {
    XSmartLog::WriteError("ERROR: failed to remove window!");
  }
  return 1;
}

int XWin::Remove(unsigned int id) {
  XPtr<XWin> w = Find(id);
  if (!w) return 0;
  return w->Remove();
}

XWin* XWin::Find(unsigned int id) {
  for (auto& w : reg_windows)
    if (w && w->mId == id) return w.get();
  return nullptr;
}

XWin* XWin::FindInWinList(unsigned int id) {
  for (auto& w : mChildren)
    if (w && w->mId == id) return w.get();
  return nullptr;
}

void XWin::Invalidate() {
  if (!mValid) {
    QN_assert_failed("isValid", __FILE__, __LINE__);
    return;
  }
  XPtr<XWin> self(this);
  // Cleared before any other step, so a nested call during the teardown stops at the check above
  // and cannot release the first reference twice.
  mValid = 0;
  if (mParent) QN_assert_failed("parent == NULL", __FILE__, __LINE__);
  RemoveToolTip();
  while (!mChildren.empty()) {
    XPtr<XWin> child = mChildren.front();
    const size_t before = mChildren.size();
    // Ends a child added without keep, but only detaches one added with it.
    child->Remove();
    // A child whose removal left it in the list (another parent's entry)
    // goes here, so the loop always ends.
    if (mChildren.size() == before && !mChildren.empty() &&
        sameWindow(mChildren.front().get(), child.get()))
      mChildren.pop_front();
  }
  unregister(reg_windows, mId);
  self.reset();
  // Must stay the last statement: this may destroy the object, so no member can be touched after
  // it.
  Release();  // the window's own first reference
}

namespace {

// The last hit descendant (asked through hit) when it lies at or above the
// window, else the window itself when the point is inside it, else that
// descendant.
template <class Hit>
XWin* topWindow(XWin* w, XPoint* p, Hit hit) {
  // Later children are drawn over earlier ones, so the last hit wins. Children are asked before
  // this window's own rectangle, which lets one that sticks out of its parent still be found.
  XWin* found = nullptr;
  for (auto& c : w->mChildren)
    if (XWin* h = hit(c.get())) found = h;
  if (found && found->mZ >= w->mZ) return found;
  // Right and bottom edges are outside: a window from 0 to 16 contains 15 but not 16.
  if (p->x >= w->mLeft && p->x < w->mRight && p->y >= w->mTop && p->y < w->mBottom) return w;
  return found;
}

}  // namespace

XWin* XWin::GetTopWindow(XPoint* p) {
  return topWindow(this, p, [p](XWin* c) { return c->GetTopWindow(p); });
}

XWin* XWin::GetTopWindowM(XPoint* p) {
  return topWindow(this, p, [p](XWin* c) { return c->GetTopWindowM(p); });
}

XWin* XWin::FrontExclusive() {
  while (!exclusive.empty()) {
    XWin* front = exclusive.front().get();
    if (front && front->mValid) return front;
    // Logged before the pop, which may drop the last reference to the window.
    XSmartLog::WriteError("Exclusive window %u was invalidated; dropped from the exclusive list.",
                          front ? front->mId : 0u);
    exclusive.pop_front();
  }
  return nullptr;
}

// --- Default handlers.

int XWin::onDraw() {
  // A copy, so a child may leave the tree while it draws.
  std::vector<XPtr<XWin>> children(mChildren.begin(), mChildren.end());
  for (auto& c : children) c->onDraw();
  return 0;
}

int XWin::Move(int dx, int dy) {
  mLeft += dx;
  mRight += dx;
  mTop += dy;
  mBottom += dy;
  // Children store screen coordinates, not offsets from the parent, so they shift by the same
  // amount.
  for (auto& c : mChildren) c->Move(dx, dy);
  return 0;
}

int XWin::MoveTo(int x, int y) {
  return Move(x - mLeft, y - mTop);
}

int XWin::MoveToRelativeToParent(int x, int y) {
  if (!mParent) {
    QN_assert_failed("parent", __FILE__, __LINE__);
    return 0;
  }
  return MoveTo(mParent->mLeft + x, mParent->mTop + y);
}

// Hands the event to the parent, if there is one, and returns 0 whatever the parent answers.
#define XWIN_PASS_ON(call)    \
  if (mParent) mParent->call; \
  return 0

int XWin::onLeftButtonDown(XPoint* p) {
  XWIN_PASS_ON(onLeftButtonDown(p));
}
int XWin::onLeftButtonUp(XPoint* p) {
  XWIN_PASS_ON(onLeftButtonUp(p));
}
int XWin::onRightButtonDown(XPoint* p) {
  XWIN_PASS_ON(onRightButtonDown(p));
}
int XWin::onRightButtonUp(XPoint* p) {
  XWIN_PASS_ON(onRightButtonUp(p));
}
int XWin::onMidButtonDown(XPoint* p) {
  XWIN_PASS_ON(onMidButtonDown(p));
}
int XWin::onMidButtonUp(XPoint* p) {
  XWIN_PASS_ON(onMidButtonUp(p));
}
int XWin::onChar(int c) {
  XWIN_PASS_ON(onChar(c));
}
int XWin::onMouseWheel(XPoint* p) {
  XWIN_PASS_ON(onMouseWheel(p));
}

int XWin::onMouseMove(XPoint* pos, XPoint* delta) {
  // Only real movement restarts the rest time; a call with a zero delta leaves it running.
  if (delta && (delta->x != 0 || delta->y != 0)) mHoverStart = uiNow();
  XWIN_PASS_ON(onMouseMove(pos, delta));
}

#undef XWIN_PASS_ON

int XWin::onMouseIn() {
  mHoverStart = uiNow();
  mMouseInside = 1;
  return 0;
}

int XWin::onMouseOut() {
  RemoveToolTip();
  mMouseInside = 0;
  return 0;
}

int XWin::onAnyKeyDown() {
  try {
    if (isFocused() && mParent && isKeyDown(KEY_TAB)) {
      if (isKeyDown(KEY_LSHIFT)) {
        mParent->PrevFocused();
      } else {
        mParent->NextFocused();
      }
    }
    if (mParent) mParent->onAnyKeyDown();
  } catch (...) {
    XSmartLog::WriteError("ERROR: Failed to handle keyboard.");
  }
  return 0;
}

int XWin::onMouseDrag(XPoint*, XPoint* delta) {
  Move(delta->x, delta->y);
  // Pulls the window back inside the left and top edges, then the right and bottom ones: with
  // mRight at 810 on an 800 wide screen it moves by -10. The second correction wins, so a window
  // wider than the screen ends flush with the right edge.
  Move(mLeft < 0 ? -mLeft : 0, mTop < 0 ? -mTop : 0);
  const XScrData* s = XScrData::GetScreenData();
  Move(mRight > s->screenWidth ? s->screenWidth - mRight : 0,
       mBottom > s->screenHeight ? s->screenHeight - mBottom : 0);
  return 0;
}

// --- Focus.

bool XWin::isFocused() const {
  return focused && focused->mId == mId;
}

void XWin::SetFocus(XWin* win) {
  // The old window is told while it still has the focus, the new one once it has it. Null just
  // clears the focus, and refocusing the same window calls both handlers.
  if (focused) focused->onLostFocus();
  focused = win;
  if (win) win->onGetFocus();
}

void XWin::CycleFocus(bool forward) {
  auto i = std::find_if(mChildren.begin(), mChildren.end(),
                        [](const XPtr<XWin>& w) { return sameWindow(w.get(), focused.get()); });
  if (i == mChildren.end()) {
    QN_assert_failed("i != win_list.end()", __FILE__, __LINE__);
    return;
  }
  auto j = i;
  // Walks the children in a ring from the focused one: with A, B and C and the focus on C, forward
  // tries A, then B.
  for (;;) {
    if (forward) {
      if (++j == mChildren.end()) j = mChildren.begin();
    } else {
      if (j == mChildren.begin()) j = mChildren.end();
      --j;
    }
    // Back at the start with no other focusable child, so the focus stays and no handler runs.
    if (j == i) return;
    if ((*j)->mFlags & WIN_FLAG_FOCUS) break;
  }
  // Holds the window, since focus handlers may take it out of the list before it is logged.
  XPtr<XWin> next = *j;
  SetFocus(next.get());
  // With the button rectangles logged, a focus moved by keys is logged too:
  // "focus-moved CLASS LEFT TOP RIGHT BOTTOM".
  if (enVelkorProfile::GetInt("Debug", "LogButtonRects", 0) == 1)
    sXWinLog.info("focus-moved %s %d %d %d %d", next->GetWindowClassName(), next->mLeft, next->mTop,
                  next->mRight, next->mBottom);
}

void XWin::NextFocused() {
  CycleFocus(true);
}
void XWin::PrevFocused() {
  CycleFocus(false);
}

bool XWin::isKeyDown(int key) {
  if (uiKeyDown(key)) return true;
  return key == KEY_RETURN && uiKeyDown(KEY_NUMPADENTER);
}

// --- Passes.

namespace {

template <class Call>
void runSnapshot(Call call) {
  // Iterates over a copy because handlers may create or end windows. New ones wait for the next
  // pass, and one ended during this pass is still alive here and still gets its call.
  std::vector<XPtr<XWin>> snapshot(XWin::reg_windows.begin(), XWin::reg_windows.end());
  for (auto& w : snapshot) {
    if (!w) {
      QN_assert_failed("*tmpPtr", __FILE__, __LINE__);
      continue;
    }
    call(w.get());
    // Lets an ended window go right after its turn instead of at the end of the pass.
    w.reset();
  }
}

}  // namespace

void XWin::RunGUI() {
  runSnapshot([](XWin* w) { w->Run(); });
}

void XWin::RunIdle() {
  runSnapshot([](XWin* w) { w->onIdle(); });
}

void XWin::RunGUIOnce() {
  while (!windows_run_once.empty()) {
    XPtr<XWin> w = std::move(windows_run_once.front());
    // Taken out before the call, so RunOnce may register windows again. They run in this same
    // loop, so a window that registers itself every time would keep it from ending.
    windows_run_once.pop_front();
    if (w) w->RunOnce();
  }
}

void XWin::RegisterRunOnce(XWin* win) {
  if (win) windows_run_once.emplace_back(win);
}

void XWin::MainLoop() {
  enEngine* engine = enEngine::theEngine;
  if (!engine) {
    QN_assert_failed("enEngine::theEngine", __FILE__, __LINE__);
    return;
  }
  mModal = 1;
  // Keeps the window alive while the loop runs; the matching Release comes after the last member
  // access because it may destroy the window.
  AddRef();
  engine->MainLoop();
  mModal = 0;
  Release();
}

void XWin::BreakLoop() {
  if (enEngine::theEngine) enEngine::theEngine->BreakLoop();
}

void XWin::onChangeResolution(unsigned long width, unsigned long height) {
  // Set first, so onResize handlers already read the new layout.
  XScrData::SetResolution(static_cast<int>(width), static_cast<int>(height));
  runSnapshot([](XWin* w) { w->onResize(); });
}

// --- Drawing helpers.

namespace {

// Draws nothing and has zero size, which also makes the inherited tile() return at once.
// CreateAlphaSprite returns it on failure, so its callers need no null check.
class NoImage : public XUiSprite {
 public:
  int width() const override { return 0; }
  int height() const override { return 0; }
  void draw(float, float) override {}
};

}  // namespace

std::unique_ptr<XUiSprite> XWin::CreateAlphaSprite(const char* name) {
  std::unique_ptr<XUiSprite> s;
  if (XUiGraphics* g = uiGraphics(); g && name) s = g->createSprite(name);
  if (!s) {
    XSmartLog::WriteError("Failed to load texture! (%s)", name ? name : "");
    s = std::make_unique<NoImage>();
  }
  return s;
}

std::unique_ptr<XUiString> XWin::CreateString(const char* text, XUiFont* font) {
  XUiGraphics* g = uiGraphics();
  // Null here is harmless to DrawString, which skips a null string.
  if (!g) return nullptr;
  std::unique_ptr<XUiString> s = g->createString(font);
  if (s) s->setText(text ? text : "");
  return s;
}

void XWin::DrawString(int x, int y, XUiString* s, DWORD colour) {
  if (!s) return;
  s->setPosition(x, y, 10.0f);
  s->setColour(colour);
  s->draw();
}

void XWin::DrawStringRel(int x, int y, XUiString* s, DWORD colour) {
  // Offsets count from the window's top left corner: x 4 in a window at 100 draws at 104.
  DrawString(mLeft + x, mTop + y, s, colour);
}

}  // namespace Windows
