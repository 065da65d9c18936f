// Text fields: a one-line label, a wrapped text block that lays its lines out
// as labels and locates a caret, and a web link.
#pragma once

#include <list>
#include <memory>

#include "ui/core/xwin.h"

namespace Windows {

// A one-line label as wide as its text and 16 pixels high.
class XTextCtrl : public XWin {
 public:
  XTextCtrl(const char* text, unsigned long colour, XUiFont* font);
  const char* GetWindowClassName() override { return "XTextCtrl"; }
  void SetText(const char* text);
  // Applied at the next draw.
  void SetColor(unsigned long colour) { mColour = static_cast<DWORD>(colour); }
  const char* GetText() const;
  int onDraw() override;

  static constexpr int HEIGHT = 16;

  std::unique_ptr<XUiString> mString;
  DWORD mColour = 0;
  int32_t mDrawnLeft = 0, mDrawnTop = 0;
};

struct TEXT_CTRL_REC {
  unsigned int id = 0;
  XTextCtrl* label = nullptr;
  int32_t line = 0;  // from 1
};

// A block of fixed size whose text is broken into lines (one label each).
class XTextCtrlEx : public XWin {
 public:
  enum ALIGN : int { ALIGN_CENTER_X = 1, ALIGN_CENTER_Y = 2 };

  XTextCtrlEx(const char* text, unsigned long colour, int width, int height, XUiFont* font,
              int align);
  const char* GetWindowClassName() override { return "XTextCtrlEx"; }
  // Word wrap. Returns the position of the caret index relative to the
  // block ((0, 0) when the index is never reached); a negative caret also
  // turns "[br]" into line feeds.
  XPoint SetText(const char* text, unsigned long colour, int caret);
  // Character wrap for typed text: every blank kept.
  XPoint SetText2(const char* text, unsigned long colour, int caret);
  int GetTextHeight() const;

  static constexpr size_t BUFFER_SIZE = 16384;

  XUiFont* mFont = nullptr;
  int mLineHeight = 16;
  std::list<TEXT_CTRL_REC> mLines;
  int mAlign = 0;
  int mLineCount = 0;
  int mWidest = 0;
  std::unique_ptr<XUiString> mMeasure, mMeasure2;

 private:
  XPoint Layout(const char* text, unsigned long colour, int caret, bool words);
  int measure(const std::string& s) const;
};

// A one-line text that is opened as a web address when clicked.
class XHyperLink : public XWin {
 public:
  static constexpr size_t LINK_SIZE = 256;

  XHyperLink(const char* text, XUiFont* font, int normal, int hover);
  const char* GetWindowClassName() override { return "XHyperLink"; }
  int onDraw() override;
  int onMouseIn() override;
  int onMouseOut() override;
  // Opens the link (http and https only, never through a shell).
  int onLeftButtonDown(XPoint* p) override;
  int GetTextWidth() const;
  const char* GetText() const { return mLink; }

  DWORD mHover = 0, mNormal = 0;
  std::unique_ptr<XUiString> mString;
  DWORD mCurrent = 0;
  char mLink[LINK_SIZE] = {};
  DWORD mSavedCursor = 0;
};

// Replaces every occurrence of find in text, in place; the caller gives room
// for a longer result.
void vReplace(char* text, const char* find, const char* repl);

}  // namespace Windows
