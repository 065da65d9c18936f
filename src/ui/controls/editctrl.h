// Text inputs: a one-line field with a character limit, a scrolling visible
// part and an optional password mask, and a multi-line box that refuses any
// edit after which its text would no longer fit.
#pragma once

#include <memory>

#include "ui/core/xwin.h"

namespace Windows {

class XTextCtrlEx;

// Key codes of the inputs (DirectInput numbers).
inline constexpr int KEY_V = 47;
inline constexpr int KEY_HOME = 199;
inline constexpr int KEY_UP_ARROW = 200;
inline constexpr int KEY_LEFT_ARROW = 203;
inline constexpr int KEY_RIGHT_ARROW = 205;
inline constexpr int KEY_END = 207;
inline constexpr int KEY_DOWN_ARROW = 208;
inline constexpr int KEY_INSERT = 210;
inline constexpr int KEY_DELETE = 211;

// Key repeat: the first repeat after half a second, then every 0.01 s.
inline constexpr float INPUT_REPEAT_FIRST = 0.5f;
inline constexpr float INPUT_REPEAT_NEXT = 0.01f;
// Caret blink half-period, milliseconds.
inline constexpr DWORD INPUT_BLINK_MS = 150;

class XTextInputCtrl : public XWin {
 public:
  static constexpr int BACKQUOTE = 96;

  // The field as its users build it: rectangle, limit, visible width,
  // focus by click and Tab, password flag, empty and editable.
  XTextInputCtrl(XRect* rect, int limit, int visibleWidth, bool password);
  const char* GetWindowClassName() override { return "XTextInputCtrl"; }

  // Scrolls the visible part so the caret shows; the caret's x from the
  // start of the visible text.
  int FitText();
  // Editable and focused: printable characters up to the limit, backspace.
  // Never the backquote. Then on to the parent.
  int onChar(int c) override;
  // Delete, Left, Right, Home, End and paste; then on to the parent.
  int onAnyKeyDown() override;
  // Key repeat of Delete, Left and Right.
  int Run() override;
  int onDraw() override;
  // Moves the caret to the clicked character; not passed on.
  int onLeftButtonDown(XPoint* p) override;

  const char* GetText() const { return mText.get(); }
  // Replaces the text (cut to the limit), caret at its end.
  void SetText(const char* text);

  std::unique_ptr<char[]> mText;
  int32_t mLimit = 0;
  std::unique_ptr<XUiString> mVisible;
  DWORD mPassword = 0;
  int32_t mVisibleWidth = 0;
  std::unique_ptr<XUiString> mCaret;
  int32_t mCaretIndex = 0;
  int32_t mFirstVisible = 0;
  DWORD mCaretForced = 0;
  std::unique_ptr<XUiString> mCaretMeasure;
  float mRepeat = 0.0f;
  DWORD mEditable = 1;

 private:
  int Length() const;
  void DeleteAt(int index);
  void Paste();
};

class XMultiTextInputCtrl : public XWin {
 public:
  static constexpr int WIDTH = 380;
  static constexpr int HEIGHT = 100;
  static constexpr int LIMIT = 250;

  // The box as its users build it: at the rectangle's top left, of its
  // size, focus by click and Tab, empty.
  XMultiTextInputCtrl(XRect* rect, int limit);
  const char* GetWindowClassName() override { return "XMultiTextInputCtrl"; }

  // Inserts up to the limit at the caret; 0 and nothing changed when the
  // result would not fit the box.
  int InsertText(const char* s);
  // Deletes the character at the caret, unless the result would not fit.
  int DeleteSymbol();
  int onChar(int c) override;
  int onAnyKeyDown() override;
  int Run() override;
  int onDraw() override;
  int onLeftButtonDown(XPoint* p) override;

  const char* GetText() const { return mText.get(); }
  // The laid-out text fits the box.
  bool Fits() const;

  std::unique_ptr<char[]> mText;
  int32_t mLimit = 0;
  XTextCtrlEx* mDisplay = nullptr;
  std::unique_ptr<XUiString> mCaret;
  int32_t mCaretIndex = 0;
  DWORD mCaretForced = 0;
  int32_t mCaretX = 0, mCaretY = 0;
  float mRepeat = 0.0f;
  int32_t mPreferredX = 0;

 private:
  int Length() const;
  void LayOut();
  // Applies the edit; puts text and caret back when the result does not fit.
  template <class Edit>
  int TryEdit(Edit edit);
  void MoveCaret(int index);
  void LineUp();
  void LineDown();
  void Paste();
};

}  // namespace Windows
