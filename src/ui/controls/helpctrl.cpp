// The help markup's chapters and the scrolling list of lines one chapter is laid out into.
#include "ui/controls/helpctrl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "ui/controls/scrollbar.h"
#include "ui/controls/textctrl.h"
#include "ui/core/uiengine.h"

namespace Windows {

// --- XMultiLineCtrl

DWORD XMultiLineCtrl::scroll_wait = uiNow();

XMultiLineCtrl::XMultiLineCtrl(int width, int height) : XSimpleListCtrl(width, height, true) {
  NewLine();
}

void XMultiLineCtrl::NewLine() {
  // A line starts LINE_MARGIN narrower than the control, so a 400-pixel control asks for 380.
  // AddItem lays the list out at once, and CreateChilds resets the right edge of a line it shows
  // to mItemWidth.
  auto* line = new XSimpleLineCtrl(width() - LINE_MARGIN);
  AddItem(line);
  mCurrentLine = line;
}

XUiSprite* XMultiLineCtrl::KeepImage(std::unique_ptr<XUiSprite> image) {
  mImages.push_back(std::move(image));
  // The pointer stays good when the vector grows, because only the owning pointers move and not
  // the sprites.
  return mImages.back().get();
}

// Tries the current line, then one fresh line. An item too wide for both leaves the fresh empty
// line behind as the current one and still belongs to the caller. When no new line is needed the
// list is not laid out here, so a line that grew taller counts only at the next CreateChilds.
int XMultiLineCtrl::AddItemToLine(XCtrlItem* item) {
  if (!item) return 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!mCurrentLine) NewLine();
    XSimpleLineCtrl* line = mCurrentLine;
    int used = 0;
    for (auto& i : line->mContainer->mItems) used += i->width();
    // The comparison is strict: on a 380-pixel line with 300 used, an 80-pixel item breaks to a
    // new line and a 79-pixel one stays.
    if (used + item->width() < line->width()) {
      line->Add(item, true);
      item->MoveTo(line->mLeft + used, line->mTop);
      line->mContainer->AddItem(item);
      int tallest = 0;
      for (auto& i : line->mContainer->mItems) tallest = vMax(tallest, i->height());
      line->mBottom = line->mTop + tallest;
      for (auto& i : line->mContainer->mItems) i->Move(0, line->mBottom - i->mBottom);
      return 1;
    }
    if (attempt == 0) NewLine();
  }
  return 0;
}

void XMultiLineCtrl::UpdateMLView() {
  const int page = mScrollBar->GetPageSize();
  mFirstVisible = std::max(0, std::min(mFirstVisible, Count() - page + 1));
  CreateChilds();
}

// The steps may leave the valid range, and UpdateMLView brings them back. With no scroll key held
// it returns early, so the list is not rebuilt for nothing.
void XMultiLineCtrl::ScrollByKeys() {
  const int page = mScrollBar->GetPageSize();
  if (isKeyDown(KEY_DOWN)) {
    ++mFirstVisible;
  } else if (isKeyDown(KEY_UP)) {
    --mFirstVisible;
  } else if (isKeyDown(KEY_PGDN)) {
    // Two less than the page keeps one line in view as overlap: a page of 11 means 10 full lines
    // and a step of 9.
    mFirstVisible += page - 2;
  } else if (isKeyDown(KEY_PGUP)) {
    mFirstVisible -= page - 2;
  } else {
    return;
  }
  UpdateMLView();
}

int XMultiLineCtrl::onAnyKeyDown() {
  XPtr<XWin> hold(this);
  if (!uiLeftHeld()) ScrollByKeys();
  scroll_wait = uiNow();
  // Goes straight to XWin, because the key handling of XSimpleListCtrl would move the selection as
  // well.
  return XWin::onAnyKeyDown();
}

int XMultiLineCtrl::Run() {
  // The time is restarted by both a key press and a repeat, so a held key scrolls again only after
  // more than REPEAT_MS.
  if (isFocused() && uiNow() - scroll_wait > REPEAT_MS && !uiLeftHeld()) {
    XPtr<XWin> hold(this);
    ScrollByKeys();
    scroll_wait = uiNow();
  }
  return XWin::Run();
}

// --- XTextProc

XTextProc::XTextProc(const char* arg, TEXT_PROC_MODE mode) {
  if (mode != TEXT_PROC_FILE) {
    ChangeText(arg);
    return;
  }
  std::string content;
  if (FILE* f = arg ? Quarn::res_fopen(Quarn::winToMacPathG(arg), "rb") : nullptr) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) content.append(chunk, n);
    std::fclose(f);
  } else {
    XSmartLog::WriteWarning("Help text '%s' cannot be read.", arg ? arg : "");
  }
  // The text is taken as a C string, so it ends at the first zero byte of the file. An unreadable
  // file gives an empty text.
  ChangeText(content.c_str());
}

void XTextProc::ChangeText(const char* text) {
  const size_t n = text ? std::strlen(text) : 0;
  // The array is zero-filled, which supplies the terminator. A null text becomes an empty string,
  // not a null mText.
  mText = std::make_unique<char[]>(n + 1);
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    mText[i] = c >= 1 && c <= 31 ? ' ' : text[i];
  }
  mLength = static_cast<int32_t>(n);
}

// For "ab [br]" the calls give "ab" and 2, then "[br]" and 7, then -1. Callers loop until -1, so a
// last word counts only when a blank or a command follows it.
int XTextProc::GetWord(int pos, char* buffer) {
  buffer[0] = '\0';
  if (pos < 0 || pos >= mLength) return -1;
  // Reading 0 past the end stops the loops below. The unsigned cast makes bytes above 127 count as
  // word characters.
  const auto at = [this](int i) { return i < mLength ? static_cast<unsigned char>(mText[i]) : 0; };
  while (at(pos) == ' ') ++pos;
  if (at(pos) == '[') {
    const char* close =
        static_cast<const char*>(std::memchr(&mText[pos], ']', static_cast<size_t>(mLength - pos)));
    if (!close) return -1;
    const int n = static_cast<int>(close - &mText[pos]) + 1;
    if (n > COMMAND_LIMIT) return -1;
    std::memcpy(buffer, &mText[pos], static_cast<size_t>(n));
    buffer[n] = '\0';
    return pos + n;
  }
  int n = 0;
  // An opening bracket also ends a word, so "text[br]" gives two tokens. The position runs past
  // the whole word even when the buffer keeps only 255 characters.
  while (at(pos) > ' ' && at(pos) != '[') {
    if (n < WORD_SIZE - 1) buffer[n++] = mText[pos];
    ++pos;
  }
  buffer[n] = '\0';
  return pos >= mLength ? -1 : pos;
}

// For "[link page2]", part 0 is "link", part 1 is "page2" and part 2 returns 0, because skipping
// two parts stops at the closing bracket.
int XTextProc::GetCommandArg(const char* command, int n, char* buffer) {
  buffer[0] = '\0';
  if (!command) return 0;
  const auto at = [command](int i) { return static_cast<unsigned char>(command[i]); };
  int i = command[0] == '[' ? 1 : 0;
  const auto part = [&](int k) { return at(k) > ' ' && at(k) != ']'; };
  // The closing bracket ends the parts as the end of the text does.
  const auto none = [&](int k) { return at(k) == '[' || at(k) == ']' || at(k) == 0; };
  for (int skipped = 0; skipped < n; ++skipped) {
    if (none(i)) return 0;
    while (part(i)) ++i;
    while (at(i) != 0 && at(i) <= ' ') ++i;
  }
  if (none(i)) return 0;
  int k = 0;
  while (at(i) > ' ' && at(i) != ']') {
    if (k < WORD_SIZE - 1) buffer[k++] = command[i];
    ++i;
  }
  buffer[k] = '\0';
  return 1;
}

namespace {

void appendBounded(char* buffer, size_t size, const char* text) {
  const size_t used = strnlen(buffer, size - 1);
  // One byte is kept for the terminator: with size 256 and 250 used, 5 more characters fit and the
  // rest is dropped.
  const size_t n = std::min(std::strlen(text), size - 1 - used);
  std::memcpy(buffer + used, text, n);
  buffer[used + n] = '\0';
}

}  // namespace

// Walks the whole text once, so a chapter name that occurs twice is laid out twice. Lines are
// added to what the control already holds.
void XTextProc::ParseData(const char* chapter, XMultiLineCtrl* ctrl) {
  if (!chapter || !ctrl) return;
  std::vector<DWORD> colours;
  bool inChapter = false, inLink = false;
  char word[WORD_SIZE];
  char name[WORD_SIZE];
  char arg[WORD_SIZE];
  for (int pos = 0; (pos = GetWord(pos, word)) != -1;) {
    if (word[0] == '[') {
      GetCommandArg(word, 0, name);
      const bool hasArg = GetCommandArg(word, 1, arg) != 0;
      // Tested before the inChapter check, since this is the command that turns it on.
      if (std::strcmp(name, "chapter") == 0) {
        if (hasArg && std::strcmp(arg, chapter) == 0) inChapter = true;
        continue;
      }
      if (!inChapter) continue;
      if (std::strcmp(name, "/chapter") == 0) {
        inChapter = false;
      } else if (std::strcmp(name, "color") == 0) {
        if (hasArg) {
          unsigned int colour = 0;
          // The argument is read as hexadecimal. An unreadable one still pushes 0, so that its
          // closing command removes its own entry and not an outer colour.
          if (std::sscanf(arg, "%x", &colour) != 1) colour = 0;
          colours.push_back(colour);
        }
      } else if (std::strcmp(name, "/color") == 0) {
        if (!colours.empty()) colours.pop_back();
      } else if (std::strcmp(name, "link") == 0) {
        if (hasArg) {
          inLink = true;
          std::memcpy(mLinkTarget, arg, sizeof mLinkTarget);
          mLinkText[0] = '\0';
        }
      } else if (std::strcmp(name, "/link") == 0) {
        inLink = false;
      } else if (std::strcmp(name, "br") == 0) {
        ctrl->NewLine();
      } else if (std::strcmp(name, "img") == 0 && hasArg) {
        auto* item = new XSimpleImgCtrlItem(ctrl->KeepImage(XWin::CreateAlphaSprite(IMAGE)));
        // A refused item has no owner, so it is ended here.
        if (!ctrl->AddItemToLine(item)) item->Invalidate();
      }
      continue;
    }
    if (!inChapter) continue;
    if (inLink) {
      appendBounded(mLinkText, sizeof mLinkText, word);
      appendBounded(mLinkText, sizeof mLinkText, " ");
      continue;
    }
    // The blank becomes part of the label and its width makes the gap between words.
    appendBounded(word, sizeof word, " ");
    auto* item = new XSimpleTextCtrlItem;
    auto* label =
        new XTextCtrl(word, colours.empty() ? mDefaultColour : colours.back(), XWin::font13);
    item->Add(label, false);
    label->MoveTo(item->mLeft, item->mTop);
    // The item takes the label's size before it is offered to the line, which measures items by
    // their width.
    item->mRight = item->mLeft + label->width();
    item->mBottom = item->mTop + label->height();
    if (!ctrl->AddItemToLine(item)) item->Invalidate();
  }
}

void XTextProc::GetChapterList(std::list<CHAPTER>* list) {
  if (!list) return;
  char word[WORD_SIZE];
  char name[WORD_SIZE];
  CHAPTER chapter;
  for (int pos = 0; (pos = GetWord(pos, word)) != -1;) {
    if (word[0] != '[' || !GetCommandArg(word, 0, name) || std::strcmp(name, "chapter") != 0)
      continue;
    // A chapter command without a name is skipped, and a repeated name is listed again.
    if (GetCommandArg(word, 1, chapter.name)) list->push_back(chapter);
  }
}

}  // namespace Windows
