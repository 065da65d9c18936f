// Labels, wrapped text blocks with a caret, and web links.
#include "ui/controls/textctrl.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/base/logging.h"
#include "platform/system/sysmedia.h"

namespace Windows {

// --- XTextCtrl

XTextCtrl::XTextCtrl(const char* text, unsigned long colour, XUiFont* font)
    : mColour(static_cast<DWORD>(colour)) {
  mString = CreateString(text, font);
  mRight = mLeft + (mString ? mString->textWidth() : 0);
  mBottom = mTop + HEIGHT;
}

void XTextCtrl::SetText(const char* text) {
  if (mString) mString->setText(text ? text : "");
  // The left edge stays and the right edge follows the text, so a centred label does not centre
  // itself again.
  mRight = mLeft + (mString ? mString->textWidth() : 0);
  mBottom = mTop + HEIGHT;
}

const char* XTextCtrl::GetText() const {
  return mString ? mString->text() : "";
}

int XTextCtrl::onDraw() {
  if (mString) {
    if (mLeft != mDrawnLeft || mTop != mDrawnTop) {
      mDrawnLeft = mLeft;
      mDrawnTop = mTop;
      mString->setPosition(mLeft, mTop, 10.0f);
    }
    mString->setColour(mColour);
    mString->draw();
  }
  return XWin::onDraw();
}

// --- XTextCtrlEx

XTextCtrlEx::XTextCtrlEx(const char* text, unsigned long colour, int width, int height,
                         XUiFont* font, int align)
    : mFont(font), mLineHeight(font && font == font10 ? 13 : 16), mAlign(align) {
  mMeasure = CreateString("", font13);
  mMeasure2 = CreateString("", font13);
  // The edges come before SetText, because Layout reads width() and height() from them.
  mRight = mLeft + width;
  mBottom = mTop + height;
  SetText(text, colour, -1);
  mWidest = 0;
}

int XTextCtrlEx::measure(const std::string& s) const {
  return mMeasure ? mMeasure->measure(s.c_str()) : 0;
}

int XTextCtrlEx::GetTextHeight() const {
  return mLineCount < 1 ? mLineHeight : mLineCount * mLineHeight;
}

XPoint XTextCtrlEx::SetText(const char* text, unsigned long colour, int caret) {
  return Layout(text, colour, caret, true);
}

XPoint XTextCtrlEx::SetText2(const char* text, unsigned long colour, int caret) {
  return Layout(text, colour, caret, false);
}

// Copies the text, removes the labels of the previous call, then makes one label in each pass of
// the main loop and aligns them at the end. The index i walks the copy and y is the top of the
// current line. Each pass has to move i forward overall, or the loop would not end. The caret's
// position is noted when i reaches its index, so index 0 gives the initial (0, 0).
XPoint XTextCtrlEx::Layout(const char* text, unsigned long colour, int caret, bool words) {
  XPoint result{};
  mWidest = 0;
  // The working copy, "[br]" turned into line feeds in one pass.
  std::string buf;
  // Keeps at most BUFFER_SIZE - 1 characters; a null text lays out as an empty one.
  if (text) buf.assign(text, strnlen(text, BUFFER_SIZE - 1));
  // With a caret the marks stay, since replacing them would shift its index: "a[br]b" shrinks from
  // 6 characters to 3.
  if (caret < 0) {
    std::string out;
    out.reserve(buf.size());
    for (size_t k = 0; k < buf.size(); ++k) {
      if (buf.compare(k, 4, "[br]") == 0) {
        out += '\n';
        k += 3;
      } else {
        out += buf[k];
      }
    }
    buf.swap(out);
  }
  // Reading past the end gives 0, which ends the loops below. The unsigned cast keeps bytes above
  // 127 from comparing as negative.
  auto at = [&buf](size_t k) { return k < buf.size() ? static_cast<unsigned char>(buf[k]) : 0; };

  // Found by id: a label someone else took out is no longer ours. They leave
  // the children in one pass, then each goes as a window.
  std::unordered_set<unsigned int> ours;
  for (auto& r : mLines) ours.insert(r.id);
  std::vector<XPtr<XWin>> taken;
  for (auto c = mChildren.begin(); c != mChildren.end();) {
    if (*c && ours.count((*c)->mId) != 0) {
      // Holds the label, so that erasing it from the children does not end it too early.
      taken.push_back(*c);
      c = mChildren.erase(c);
    } else {
      ++c;
    }
  }
  for (auto& label : taken) {
    if (ours.erase(label->mId) == 0) continue;  // listed twice
    label->mParent.reset();
    label->Remove();
  }
  mLines.clear();
  // Lines count from 1, so an empty text still has the height of one line.
  mLineCount = 1;
  int y = 0;
  size_t i = 0;
  const int blockWidth = width();
  const auto caretAt = [caret](size_t k) { return caret >= 0 && k == static_cast<size_t>(caret); };

  while (at(i) != 0) {
    while (at(i) >= 1 && at(i) <= 31 && at(i) != '\n') ++i;
    std::string line;
    int w = 0;
    while (at(i) != 0 && at(i) != '\n') {
      const unsigned char c = at(i);
      if (words) {
        // Leading and doubled blanks are dropped, "a  b" becoming "a b"; control characters go to
        // the else branch and are skipped too.
        if (c > 32 || (c == 32 && !line.empty() && line.back() != ' ')) {
          line += static_cast<char>(c);
          ++i;
          w = measure(line);
          if (w > blockWidth) {
            const size_t j = line.size() - 1;
            if (j == 0) {
              // i is already past this character, so it is dropped; stepping back would meet it
              // again for ever.
              line.clear();  // one character wider than the block
            } else if (c == ' ') {
              line.pop_back();
              size_t k = i - 1;
              while (k > 0 && at(k - 1) == ' ') --k;
              i = k;
            } else if (const size_t blank = line.rfind(' '); blank != std::string::npos) {
              line.resize(blank);
              // Back over the word, with any control characters skipped
              // inside it, then over the blanks before it.
              size_t k = i - 1;
              while (k > 0 && at(k - 1) != ' ') --k;
              while (k > 0 && at(k - 1) == ' ') --k;
              // If "one two" overflows at its last letter, the line is cut to "one" and i goes
              // from 7 back to 3, the blank. The next line drops that blank and starts with "two".
              i = k;
            } else {
              // A word wider than the block is split. At least one character stays on this line,
              // so the loop still advances.
              line.pop_back();
              i -= 1;
            }
            break;
          }
        } else {
          ++i;
        }
        // i has just passed c, so a caret index of k means the gap after k characters, at the
        // right end of the line so far.
        if (caretAt(i)) result = XPoint{w, y};
      } else {
        line += static_cast<char>(c);
        const int measured = measure(line);
        if (measured > blockWidth) {
          // i has not moved yet, so the next line reads this character again.
          line.pop_back();
          w = measured;
          if (line.empty()) ++i;  // one character wider than the block
          break;
        }
        w = measured;
        ++i;
        if (caretAt(i)) result = XPoint{w, y};
      }
    }
    auto* label = new XTextCtrl(line.c_str(), colour, mFont);
    mWidest = vMax(mWidest, label->width());
    // The label belongs to the children. The plain pointer here is paired with the id by which the
    // next Layout checks that the label is still a child.
    mLines.push_back(TEXT_CTRL_REC{label->mId, label, mLineCount});
    Add(label, false);
    label->MoveTo(mLeft, mTop + y);
    // w still holds the width that overflowed, although the line has been cut since. That marks a
    // wrap; a line ended by a line feed or by the end of the text is not wider than the block.
    if (w > blockWidth) {
      ++mLineCount;
      y += mLineHeight;
    }
    while (at(i) == '\n') {
      ++i;
      ++mLineCount;
      y += mLineHeight;
      if (caretAt(i)) result = XPoint{0, y};
    }
  }

  if (mAlign & ALIGN_CENTER_X) {
    for (int n = 0; n <= mLineCount; ++n) {
      int sum = 0;
      for (auto& r : mLines)
        if (r.line == n) sum += r.label->width();
      for (auto& r : mLines)
        if (r.line == n) r.label->Move((blockWidth - sum) / 2, 0);
    }
  }
  if (mAlign & ALIGN_CENTER_Y) {
    // Three lines of 16 in a height of 100 move down 26. Text taller than the block gives a
    // negative shift and starts above it.
    const int dy = (height() - mLineCount * mLineHeight) / 2;
    for (auto& r : mLines) r.label->Move(0, dy);
  }
  return result;
}

// --- XHyperLink

XHyperLink::XHyperLink(const char* text, XUiFont* font, int normal, int hover)
    : mHover(static_cast<DWORD>(hover)),
      mNormal(static_cast<DWORD>(normal)),
      mCurrent(static_cast<DWORD>(normal)) {
  if (!text) {
    QN_assert_failed("link_txt", __FILE__, __LINE__);
    text = "";
  }
  if (std::strlen(text) >= LINK_SIZE)
    QN_assert_failed("strlen(link_txt) < 256", __FILE__, __LINE__);
  // Cuts a longer text to 255 characters, which leaves room for the terminator.
  const size_t n = strnlen(text, LINK_SIZE - 1);
  std::memcpy(mLink, text, n);
  mLink[n] = '\0';
  mString = CreateString(mLink, font);
  if (!mString) QN_assert_failed("string", __FILE__, __LINE__);
  mRight = mLeft + GetTextWidth();
  mBottom = mTop + 20;
}

int XHyperLink::GetTextWidth() const {
  return mString ? mString->textWidth() : 0;
}

int XHyperLink::onDraw() {
  DrawString(mLeft, mTop, mString.get(), mCurrent);
  return XWin::onDraw();
}

int XHyperLink::onMouseIn() {
  // Saved on entry, so onMouseOut restores whatever cursor the window had just before.
  mSavedCursor = mCursor;
  mCursor = 8;
  mCurrent = mHover;
  return 0;
}

int XHyperLink::onMouseOut() {
  mCurrent = mNormal;
  mCursor = mSavedCursor;
  return 0;
}

int XHyperLink::onLeftButtonDown(XPoint*) {
  std::string address;
  // rfind with position 0 matches only at the very start, so a prefix found later in the address
  // does not count.
  if (!Quarn::makeWebAddress(mLink, &address) ||
      (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0)) {
    XSmartLog::WriteWarning("Link '%s' is not a web address; not opened.", mLink);
    return 0;
  }
  Quarn::OpenURLInBrowser(address.c_str());
  return 0;
}

// --- vReplace

void vReplace(char* text, const char* find, const char* repl) {
  // An empty find would match at every place and the loop would not end.
  if (!text || !find || !repl || !*find) return;
  const size_t nf = std::strlen(find), nr = std::strlen(repl);
  // A replacement holding find would be found again: search past it instead.
  const bool skip = std::strstr(repl, find) != nullptr;
  char* from = text;
  while (char* hit = std::strstr(from, find)) {
    // The tail moves first, terminator included, or a longer replacement would overwrite it. The
    // areas may overlap, hence memmove.
    std::memmove(hit + nr, hit + nf, std::strlen(hit + nf) + 1);
    std::memcpy(hit, repl, nr);
    // Starting over also catches matches formed by a replacement: "--" to "-" turns "----" into
    // "-".
    from = skip ? hit + nr : text;
  }
}

}  // namespace Windows
