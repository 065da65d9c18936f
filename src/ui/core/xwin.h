// The base of every window and control: the retained window tree under the
// main window, focus, mouse capture, the exclusive (modal) stack, the
// registry of live windows with its per-frame passes, the modal loop, the
// shared fonts and text table, tooltips and the progress bar.
#pragma once

#include <list>
#include <memory>

#include "engine/base/resource.h"
#include "platform/win32/wintypes.h"
#include "rules/data/quickhash.h"
#include "ui/core/geometry.h"
#include "ui/core/uigraphics.h"
#include "ui/core/xptr.h"

namespace Windows {

class XToolTip;
class XProgressBar;

// Window flag bits.
inline constexpr DWORD WIN_FLAG_FOCUS = 4;    // takes the focus by click and Tab
inline constexpr DWORD WIN_FLAG_CAPTURE = 8;  // a left press captures the mouse

// DirectInput key codes the toolkit reads.
inline constexpr int KEY_ESCAPE = 1;
inline constexpr int KEY_TAB = 15;
inline constexpr int KEY_RETURN = 28;
inline constexpr int KEY_GRAVE = 41;
inline constexpr int KEY_LSHIFT = 42;
inline constexpr int KEY_SPACE = 57;
inline constexpr int KEY_NUMPADENTER = 156;
inline constexpr int KEY_RCONTROL = 157;
inline constexpr int KEY_COMMAND = 240;

// One text of the text table.
struct TEXT_LOCAL_INFO {
  static constexpr int TEXT_SIZE = 8192;
  char text[TEXT_SIZE] = {};
};

// A text table line: the key, then the text (both tokens).
template <>
int XQuickHash<TEXT_LOCAL_INFO>::Parse(const char* line);

enum PROGRESSBAR_TYPE : int { PROGRESSBAR_PLAIN = 0, PROGRESSBAR_LOADING = 1 };

class XWin : public RefCounted {
 public:
  XWin();
  explicit XWin(XRect* rect);
  ~XWin() override;
  XWin(const XWin&) = delete;
  XWin& operator=(const XWin&) = delete;

  // --- Virtual operations, with the default behaviour.
  virtual const char* GetWindowClassName() { return "XWin"; }
  // Ends the window's life: children removed, unregistered, own reference
  // given up. A second call only reports "isValid".
  virtual void Invalidate();
  // The deepest window at the point through the children's GetTopWindowM.
  virtual XWin* GetTopWindowM(XPoint* p);
  // Draws the children in list order.
  virtual int onDraw();
  // Moves the window and its subtree.
  virtual int Move(int dx, int dy);
  virtual int MoveTo(int x, int y);
  virtual int MoveToRelativeToParent(int x, int y);
  // Mouse, key and character events go to the parent unless handled.
  virtual int onLeftButtonDown(XPoint* p);
  virtual int onLeftButtonUp(XPoint* p);
  virtual int onRightButtonDown(XPoint* p);
  virtual int onRightButtonUp(XPoint* p);
  virtual int onMidButtonDown(XPoint* p);
  virtual int onMidButtonUp(XPoint* p);
  // A movement other than (0, 0) restarts the hover time.
  virtual int onMouseMove(XPoint* pos, XPoint* delta);
  virtual int onMouseIn();
  virtual int onMouseOut();
  virtual int onChar(int c);
  virtual int onMouseWheel(XPoint* p);
  // Tab / Shift+Tab focus cycling among the parent's children, then the
  // parent's handler.
  virtual int onAnyKeyDown();
  // Moves by delta and keeps the window on the screen.
  virtual int onMouseDrag(XPoint* pos, XPoint* delta);
  virtual int onGetFocus() { return 1; }
  virtual int onLostFocus() { return 1; }
  // The per-frame tooltip step.
  virtual int Run();
  virtual int onIdle() { return 0; }
  virtual int RunOnce() { return 0; }
  virtual int onResize() { return 0; }

  // --- The tree.
  // Appends win (drawn last); keep false lets the removal invalidate it.
  void Add(XWin* win, bool keep);
  // The same, drawn first.
  void AddToBack(XWin* win, bool keep);
  // Pushes win on the front of the exclusive stack.
  static void AddExclusive(XWin* win, bool keep);
  void SetZCoord(int z);
  // Out of the parent, the exclusive stack and the focus; invalidated unless
  // it was added with keep. Returns 1.
  int Remove();
  // Removes the registered window of the id; 0 when there is none.
  static int Remove(unsigned int id);
  static XWin* Find(unsigned int id);
  XWin* FindInWinList(unsigned int id);
  // The deepest window at the point (later children first, descendants above
  // this window), possibly outside this window's rectangle; null if none.
  XWin* GetTopWindow(XPoint* p);
  // The front exclusive window, dropping entries invalidated while they were
  // buried in the stack; null for an empty stack.
  static XWin* FrontExclusive();

  // --- Focus and keys.
  bool isFocused() const;
  // Called on the parent of the focused window: the focus moves to the next
  // (previous) child that takes the focus, wrapping around.
  void NextFocused();
  void PrevFocused();
  // The key is held; Return is also held while the numeric-pad Enter is.
  static bool isKeyDown(int key);
  // Focus to win: onLostFocus to the old window, onGetFocus to the new one.
  static void SetFocus(XWin* win);

  // --- Per-frame passes and the modal loop.
  // Run() on every window registered at the start of the pass.
  static void RunGUI();
  static void RunIdle();
  // RunOnce() on every queued window, also those queued meanwhile.
  static void RunGUIOnce();
  static void RegisterRunOnce(XWin* win);
  // A nested engine loop for this window until BreakLoop.
  void MainLoop();
  static void BreakLoop();
  // The layout of the new size, then onResize() on every window.
  static void onChangeResolution(unsigned long width, unsigned long height);

  // --- Drawing helpers.
  // The image of the named texture; one without an image (and a log line)
  // when it cannot be loaded.
  static std::unique_ptr<XUiSprite> CreateAlphaSprite(const char* name);
  // A text resource in the font holding the text; null when none can be made.
  static std::unique_ptr<XUiString> CreateString(const char* text, XUiFont* font);
  static void DrawString(int x, int y, XUiString* s, DWORD colour);
  void DrawStringRel(int x, int y, XUiString* s, DWORD colour);

  // --- Tooltips.
  // A copy of the text; null removes it.
  void SetToolTip(const char* text);
  void RemoveToolTip();
  // The tooltip step without the mouse-inside test.
  int AddToolTip();

  // --- Texts and fonts.
  // Starts the game log and reads the three text tables.
  static void BaseInit();
  // Reads the text tables from the folder (".\local\" in the game).
  static void LoadTextTables(const char* folder);
  // The text of the key; an empty text (and a log line) when it is missing.
  static char* GetString(const char* key);
  // The text of the key, or null.
  static char* TestString(const char* key);
  // Loads and releases the five shared fonts.
  static void Init();
  static void Finit();

  // --- Progress bar.
  static void ShowProgressBar(PROGRESSBAR_TYPE type, const char* picture);
  static void HideProgressBar();
  static void UpdateProgressBar(int value);
  static void IncProgressBarValue();

  // Fields.
  unsigned int mId = 0;
  int mZ = 0;
  std::list<XPtr<XWin>> mChildren;
  int32_t mLeft = 0, mTop = 0, mRight = 0, mBottom = 0;
  DWORD mFlags = 0;
  DWORD mModal = 0;
  XPtr<XWin> mParent;
  DWORD mValid = 0;
  DWORD mReleaseOnRemove = 0;
  DWORD mCursor = 0;
  std::unique_ptr<char[]> mToolTipText;
  DWORD mHoverStart = 0;
  XToolTip* mToolTip = nullptr;
  DWORD mMouseInside = 0;

  int width() const { return mRight - mLeft; }
  int height() const { return mBottom - mTop; }

  // Class-wide state.
  static unsigned int global_win_id;
  static std::list<XPtr<XWin>> reg_windows;
  static std::list<XPtr<XWin>> windows_run_once;
  static std::list<XPtr<XWin>> exclusive;  // newest first
  static XPtr<XWin> main, focused, last_top, captured;
  static XUiFont *font10, *font13, *font16, *font24, *font18;
  static XProgressBar* progress_bar;
  static int nProgressBarMaxVal;
  static int nProgressBarCurVal;
  static XQuickHash<TEXT_LOCAL_INFO> text_hash_table;

 private:
  void InitWindow();
  void Register();
  // Inserts at the front or the back of the children.
  void AddChild(XWin* win, bool keep, bool front);
  void CycleFocus(bool forward);
};

// The larger of the two, the second when they are equal.
template <class T>
T vMax(T a, T b) {
  return a > b ? a : b;
}

}  // namespace Windows
