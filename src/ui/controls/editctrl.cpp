// One-line and multi-line text inputs with the caret, the clipboard and the password mask.
#include "ui/controls/editctrl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/shell/windowcore.h"
#include "ui/controls/textctrl.h"
#include "ui/core/uiengine.h"

namespace Windows {

namespace {

constexpr int VK_LSHIFT_KEY = 160, VK_RSHIFT_KEY = 161, VK_LCONTROL_KEY = 162,
              VK_RCONTROL_KEY = 163;
constexpr UINT CF_TEXT_FORMAT = 1;

// The top bit of GetAsyncKeyState's 16-bit result tells whether the key is down now; the other
// bits are ignored.
bool held(int vk) {
  return (static_cast<unsigned short>(GetAsyncKeyState(vk)) & 0x8000) != 0;
}

// Shift+Insert or Ctrl+V, with the modifier on either side of the keyboard.
bool pasteKeys() {
  return (XWin::isKeyDown(KEY_INSERT) && (held(VK_LSHIFT_KEY) || held(VK_RSHIFT_KEY))) ||
         (XWin::isKeyDown(KEY_V) && (held(VK_LCONTROL_KEY) || held(VK_RCONTROL_KEY)));
}

// The clipboard's plain text; empty when it cannot be opened or holds none.
std::string clipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  // Copied while the clipboard is still open, because its data belongs to the clipboard and may
  // vanish after closing.
  if (const char* data = static_cast<const char*>(GetClipboardData(CF_TEXT_FORMAT))) text = data;
  CloseClipboard();
  return text;
}

// The blink step shared by the fields of one class: true while the caret
// shows. The first call starts the clock.
struct Blink {
  DWORD delay_time = 0;
  DWORD carret_view = 0;
  bool started = false;
  // Clears forced when the phase flips.
  bool step(DWORD* forced) {
    const DWORD now = uiNow();
    if (!started) {
      started = true;
      delay_time = now;
    }
    // The unsigned difference stays right when the millisecond counter wraps round to 0.
    if (now - delay_time > INPUT_BLINK_MS) {
      delay_time = now;
      carret_view ^= 1;
      *forced = 0;
    }
    // A forced caret shows through the dark phase too, until the next flip clears the flag.
    return carret_view || *forced;
  }
};

}  // namespace

// --- XTextInputCtrl

XTextInputCtrl::XTextInputCtrl(XRect* rect, int limit, int visibleWidth, bool password)
    : XWin(rect),
      mLimit(std::max(limit, 0)),
      mPassword(password ? 1 : 0),
      mVisibleWidth(visibleWidth) {
  mFlags = WIN_FLAG_FOCUS;
  // One byte more than the limit for the terminator. The array starts zeroed, so the text is empty
  // from the beginning.
  mText = std::make_unique<char[]>(static_cast<size_t>(mLimit) + 1);
  mVisible = CreateString("", font13);
  mCaret = CreateString("|", font13);
  mCaretMeasure = CreateString("", font13);
}

int XTextInputCtrl::Length() const {
  return static_cast<int>(std::strlen(mText.get()));
}

void XTextInputCtrl::SetText(const char* text) {
  // Reads at most mLimit characters, so the copy and its terminator always fit the buffer. Null
  // gives an empty text.
  const size_t n = text ? strnlen(text, static_cast<size_t>(mLimit)) : 0;
  if (n) std::memcpy(mText.get(), text, n);
  mText[n] = '\0';
  mCaretIndex = static_cast<int>(n);
  mFirstVisible = 0;
}

void XTextInputCtrl::DeleteAt(int index) {
  char* t = mText.get();
  // The length counted from index equals the characters after it plus the terminator: deleting
  // index 1 of "abcd" moves the three bytes "cd" and the terminator.
  std::memmove(t + index, t + index + 1, std::strlen(t + index));
}

int XTextInputCtrl::FitText() {
  // A caret left of the visible part pulls that part back to it, which also keeps the substring
  // lengths below from going negative.
  if (mCaretIndex < mFirstVisible) mFirstVisible = mCaretIndex;
  std::string copy(mText.get());
  // The mask has one star per character, so caret and scroll indexes stay valid and widths are
  // measured on what is shown.
  if (mPassword) copy.assign(copy.size(), '*');
  int end = static_cast<int>(copy.size());
  if (!mVisible || !mCaretMeasure) return 0;
  auto show = [&] { mVisible->setText(copy.substr(mFirstVisible, end - mFirstVisible).c_str()); };
  show();
  // An empty visible part is the narrowest there is.
  while (mVisible->textWidth() >= mVisibleWidth && mFirstVisible < end) {
    // Cuts characters after the caret first, then scrolls from the left once the caret is at the
    // end. With 10-pixel characters, a visible width of 50, 8 characters and the caret at 6, end
    // drops to 6, then mFirstVisible rises to 2; the 40 pixels left fit and the caret's x is 40.
    if (mCaretIndex < end) {
      --end;
    } else {
      ++mFirstVisible;
    }
    show();
  }
  mCaretMeasure->setText(copy.substr(mFirstVisible, mCaretIndex - mFirstVisible).c_str());
  return mCaretMeasure->textWidth();
}

int XTextInputCtrl::onChar(int c) {
  if (mEditable && isFocused() && c != BACKQUOTE) {
    const int len = Length();
    if (c > 31 && c < 256) {
      if (len < mLimit) {
        char* t = mText.get();
        // Opens a one-byte gap at the caret, moving the tail with its terminator. The check
        // against mLimit guarantees room for it.
        std::memmove(t + mCaretIndex + 1, t + mCaretIndex,
                     static_cast<size_t>(len - mCaretIndex) + 1);
        t[mCaretIndex++] = static_cast<char>(c);
      }
    } else if (c == 8 && mCaretIndex > 0) {
      DeleteAt(--mCaretIndex);
    }
  }
  return XWin::onChar(c);
}

void XTextInputCtrl::Paste() {
  // Goes through onChar, so the limit and the focus rule hold for pasted text too. The unsigned
  // cast keeps characters above 127 from turning negative and being refused.
  for (char ch : clipboardText()) onChar(static_cast<unsigned char>(ch));
}

int XTextInputCtrl::onAnyKeyDown() {
  XPtr<XWin> hold(this);
  if (mEditable) {
    // Each fresh key press restarts the long delay, so Run does not repeat the key at once.
    mRepeat = INPUT_REPEAT_FIRST;
    const int len = Length();
    if (isKeyDown(KEY_DELETE) && mCaretIndex < len) DeleteAt(mCaretIndex);
    if (isKeyDown(KEY_LEFT_ARROW) && mCaretIndex > 0) --mCaretIndex;
    // Measures the length again, since Delete may just have shortened the text.
    if (isKeyDown(KEY_RIGHT_ARROW) && mCaretIndex < Length()) ++mCaretIndex;
    if (isKeyDown(KEY_HOME)) mCaretIndex = 0;
    if (isKeyDown(KEY_END)) mCaretIndex = Length();
    if (pasteKeys()) Paste();
  }
  return XWin::onAnyKeyDown();
}

int XTextInputCtrl::Run() {
  if (!isFocused() || !mEditable) return 0;
  mRepeat -= uiFrameStep();
  if (mRepeat > 0.0f) return 0;
  // Set, not added to, so a call makes at most one repeat step however long the frame was.
  mRepeat = INPUT_REPEAT_NEXT;
  if (isKeyDown(KEY_DELETE) && mCaretIndex < Length()) {
    DeleteAt(mCaretIndex);
    mCaretForced = 1;
  }
  if (isKeyDown(KEY_LEFT_ARROW)) {
    if (mCaretIndex > 0) --mCaretIndex;
    mCaretForced = 1;
  }
  if (isKeyDown(KEY_RIGHT_ARROW)) {
    if (mCaretIndex < Length()) ++mCaretIndex;
    mCaretForced = 1;
  }
  return 0;
}

int XTextInputCtrl::onDraw() {
  static Blink blink;
  const bool show = blink.step(&mCaretForced);
  // Must precede the drawing, because it also puts the current visible part into mVisible.
  const int caretX = FitText();
  DrawStringRel(4, 3, mVisible.get(), 0);
  if (isFocused() && mEditable && show) DrawStringRel(caretX + 3, 3, mCaret.get(), 0);
  return XWin::onDraw();
}

int XTextInputCtrl::onLeftButtonDown(XPoint* p) {
  if (!mEditable || !p) return 0;
  const int px = p->x - mLeft;
  const int len = Length();
  while (px > FitText() && mCaretIndex < len) ++mCaretIndex;
  int caretX = FitText();
  if (px < caretX && caretX >= 1 && mCaretIndex > 0) {
    // A caret x of 0 is the start of the visible part; stopping there keeps a click from scrolling
    // the text to the left.
    while (mCaretIndex > 0 && px < caretX && caretX >= 1) {
      --mCaretIndex;
      caretX = FitText();
    }
  }
  return 0;
}

// --- XMultiTextInputCtrl

XMultiTextInputCtrl::XMultiTextInputCtrl(XRect* rect, int limit) : mLimit(std::max(limit, 0)) {
  const int w = rect ? rect->right - rect->left : WIDTH;
  const int h = rect ? rect->bottom - rect->top : HEIGHT;
  if (rect) MoveTo(rect->left, rect->top);
  mRight = mLeft + w;
  mBottom = mTop + h;
  mFlags = WIN_FLAG_FOCUS;
  mText = std::make_unique<char[]>(static_cast<size_t>(mLimit) + 1);
  // This child shows the text; the box itself draws only the caret.
  mDisplay = new XTextCtrlEx("", 0, w, h, font13, 0);
  Add(mDisplay, false);
  mDisplay->MoveTo(mLeft, mTop);
  mCaret = CreateString("|", font13);
  // Needs both the text buffer and mDisplay, so it comes after them.
  LayOut();
  mPreferredX = mCaretX;
}

int XMultiTextInputCtrl::Length() const {
  return static_cast<int>(std::strlen(mText.get()));
}

// Has to follow every change of the text or the caret index: Fits, the line moves and the drawing
// all use the position stored here.
void XMultiTextInputCtrl::LayOut() {
  const XPoint at = mDisplay->SetText2(mText.get(), 0, mCaretIndex);
  mCaretX = at.x;
  mCaretY = at.y;
}

// Judges the latest layout, so LayOut must have run since the last change. The caret has to fit as
// well as the text.
bool XMultiTextInputCtrl::Fits() const {
  return mCaretY <= height() && mCaretX <= width() && mDisplay->GetTextHeight() <= height() &&
         mDisplay->mWidest <= width();
}

// Makes the edit, lays it out and keeps it only if it fits. An edit may change nothing but mText
// and mCaretIndex, as only these are restored.
template <class Edit>
int XMultiTextInputCtrl::TryEdit(Edit edit) {
  const std::string saved(mText.get());
  const int savedCaret = mCaretIndex;
  edit();
  LayOut();
  if (Fits()) {
    mPreferredX = mCaretX;
    return 1;
  }
  std::memcpy(mText.get(), saved.c_str(), saved.size() + 1);
  mCaretIndex = savedCaret;
  // The display still holds the refused text, so the restored one is laid out again.
  LayOut();
  mPreferredX = mCaretX;
  return 0;
}

int XMultiTextInputCtrl::InsertText(const char* s) {
  if (!s) return 0;
  return TryEdit([&] {
    const int len = Length();
    // Cuts the insertion to the room left: with a limit of 250 and 248 characters present, 5 new
    // ones become 2. With no room n is 0, and the unchanged text still counts as a success if it
    // fits.
    const int n = std::clamp(static_cast<int>(std::strlen(s)), 0, std::max(mLimit - len, 0));
    char* t = mText.get();
    std::memmove(t + mCaretIndex + n, t + mCaretIndex, static_cast<size_t>(len - mCaretIndex) + 1);
    std::memcpy(t + mCaretIndex, s, static_cast<size_t>(n));
    mCaretIndex += n;
  });
}

int XMultiTextInputCtrl::DeleteSymbol() {
  return TryEdit([&] {
    char* t = mText.get();
    // At the end of the text there is nothing to delete, and moving bytes would reach past the
    // terminator.
    if (t[mCaretIndex])
      std::memmove(t + mCaretIndex, t + mCaretIndex + 1, std::strlen(t + mCaretIndex));
  });
}

int XMultiTextInputCtrl::onChar(int c) {
  if (isFocused()) {
    const bool room = Length() < mLimit;
    if (c > 31 && c < 256) {
      const char s[2] = {static_cast<char>(c), '\0'};
      if (room) InsertText(s);
    } else if (c == 13) {
      if (room) InsertText("\n");
    } else if (c == 8 && mCaretIndex > 0) {
      --mCaretIndex;
      DeleteSymbol();
    }
  }
  return XWin::onChar(c);
}

// Also resets the preferred x, which LineUp and LineDown leave alone so that the column survives a
// pass over shorter lines.
void XMultiTextInputCtrl::MoveCaret(int index) {
  mCaretIndex = std::clamp(index, 0, Length());
  LayOut();
  mPreferredX = mCaretX;
}

void XMultiTextInputCtrl::LineUp() {
  const int start = mCaretY;
  // Walks back one character at a time, laying out each time, as only the layout knows where lines
  // break. With a preferred x of 50 and a line above ending at 80, it stops at the first position
  // at or below 50; a line ending at 30 stops it at its end. On the first line it runs to index 0.
  while (mCaretIndex > 0) {
    --mCaretIndex;
    LayOut();
    if (mCaretY != start && mCaretX <= mPreferredX) break;
  }
}

void XMultiTextInputCtrl::LineDown() {
  const int start = mCaretY;
  const int len = Length();
  bool reached = false;
  int line = start;
  while (mCaretIndex < len) {
    ++mCaretIndex;
    LayOut();
    if (mCaretY == start) continue;
    // The first new y marks the target line, so a later change of y shows that the caret has run
    // past it.
    if (!reached) {
      reached = true;
      line = mCaretY;
    }
    // Past the preferred x, or already on the line after the next one: the
    // caret goes back to the last position of the next line.
    if (mCaretX > mPreferredX || mCaretY != line) {
      --mCaretIndex;
      LayOut();
      break;
    }
  }
}

void XMultiTextInputCtrl::Paste() {
  std::string text;
  // Dropping carriage returns turns Windows line ends into the single newline the box uses.
  for (char ch : clipboardText())
    if (ch != '\r' && ch != '\t') text += ch;
  if (static_cast<int>(text.size()) > mLimit)
    text.erase(static_cast<size_t>(std::max(mLimit - 1, 0)));
  // Retries with about a tenth less until the text fits: 249 characters become 224, then 201. The
  // extra 1 makes even short texts shrink, so the loop ends at the latest with an empty text.
  while (!InsertText(text.c_str()) && !text.empty()) {
    const size_t n = text.size();
    text.erase(n - std::min(n, n / 10 + 1));
  }
}

int XMultiTextInputCtrl::onAnyKeyDown() {
  XPtr<XWin> hold(this);
  mRepeat = INPUT_REPEAT_FIRST;
  if (isKeyDown(KEY_DELETE)) DeleteSymbol();
  if (isKeyDown(KEY_LEFT_ARROW) && mCaretIndex > 0) MoveCaret(mCaretIndex - 1);
  if (isKeyDown(KEY_RIGHT_ARROW) && mCaretIndex < Length()) MoveCaret(mCaretIndex + 1);
  if (isKeyDown(KEY_HOME)) MoveCaret(0);
  if (isKeyDown(KEY_END)) MoveCaret(Length());
  if (isKeyDown(KEY_UP_ARROW) && mCaretIndex > 0) LineUp();
  if (isKeyDown(KEY_DOWN_ARROW) && mCaretIndex < Length()) LineDown();
  if (pasteKeys()) Paste();
  return XWin::onAnyKeyDown();
}

int XMultiTextInputCtrl::Run() {
  mRepeat -= uiFrameStep();
  if (mRepeat > 0.0f) return 0;
  mRepeat = INPUT_REPEAT_NEXT;
  if (isKeyDown(KEY_DELETE)) {
    DeleteSymbol();
    // Keeps the caret visible while the key repeats, instead of letting it blink out.
    mCaretForced = 1;
  }
  if (isKeyDown(KEY_LEFT_ARROW)) {
    if (mCaretIndex > 0) MoveCaret(mCaretIndex - 1);
    mCaretForced = 1;
  }
  if (isKeyDown(KEY_RIGHT_ARROW)) {
    if (mCaretIndex < Length()) MoveCaret(mCaretIndex + 1);
    mCaretForced = 1;
  }
  return 0;
}

int XMultiTextInputCtrl::onDraw() {
  static Blink blink;
  const bool show = blink.step(&mCaretForced);
  // The display sits at the box's top left corner, so the layout's caret position serves directly
  // as a relative one.
  if (isFocused() && show) DrawStringRel(mCaretX - 1, mCaretY, mCaret.get(), 0);
  return XWin::onDraw();
}

int XMultiTextInputCtrl::onLeftButtonDown(XPoint* p) {
  if (p) {
    const int px = p->x - mLeft, py = p->y - mTop;
    const int len = Length();
    if (py > mCaretY) {
      while (!(mCaretX >= px && mCaretY >= py) && mCaretIndex < len) {
        ++mCaretIndex;
        LayOut();
      }
    }
    if (py < mCaretY) {
      // Comes back from an overshoot of the first loop. With lines at y 0, 15 and 30, 10-pixel
      // characters and a click at (25, 20), the caret runs on to (30, 30), then returns to (20,
      // 15), the clicked character.
      while ((mCaretX > px || mCaretY > py) && mCaretIndex > 0) {
        --mCaretIndex;
        LayOut();
      }
    }
  }
  return XWin::onLeftButtonDown(p);
}

}  // namespace Windows
