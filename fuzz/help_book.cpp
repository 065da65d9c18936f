// Fuzzes the help book on an arbitrary help file and chapter name: the book
// reads the file, lays out "Controls", then the named chapter, every chapter
// the file lists and the unit cards. After each change the text starts at
// its first line, every line's items fit the line, the shown lines fit the
// list, and no unit card is left behind by a chapter change.
// The first byte's low four bits give the chapter name's length, taken from
// the following bytes; the rest is the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <list>
#include <string>

#include "frontend/panels/helpbook.h"
#include "testsupport/uitoolkit.h"
#include "ui/controls/button.h"

namespace {

struct BookToolkit : testsupport::FixedToolkit {
  BookToolkit() {
    for (const char* key :
         {"hm_controls", "hm_rules", "hm_tips", "hm_units", "mt_OK", "en_prev", "en_next"})
      Windows::XLocalButton::button_hash_table.Parse(
          (std::string(key) + " 0 0 120 30 b.tga b.tga b.tga").c_str());
  }
  ~BookToolkit() { std::remove(path.c_str()); }
  std::string path = "/tmp/help_book_fuzz_" + std::to_string(getpid()) + ".txt";
};

void check(Windows::XHelpCtrl& book, bool cardAllowed) {
  Windows::XMultiLineCtrl* list = book.mTextList;
  if (!list || list->mFirstVisible != 0) __builtin_trap();
  if (book.mCard && !cardAllowed) __builtin_trap();
  for (auto& line : list->mItems) {
    auto* l = static_cast<Windows::XSimpleLineCtrl*>(line.get());
    int used = 0;
    for (auto& item : l->mContainer->mItems) used += item->width();
    if (used >= l->width() && !l->mContainer->mItems.empty()) __builtin_trap();
  }
  for (auto& shown : list->mVisible)
    if (shown->mTop < list->mTop || shown->mBottom > list->mBottom + 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BookToolkit toolkit;
  if (size < 1 || size > 8192) return 0;
  const size_t nameLength = std::min<size_t>(data[0] % 16, size - 1);
  const std::string chapter(reinterpret_cast<const char*>(data + 1), nameLength);
  if (std::FILE* f = std::fopen(toolkit.path.c_str(), "wb")) {
    std::fwrite(data + 1 + nameLength, 1, size - 1 - nameLength, f);
    std::fclose(f);
  }
  auto* book = new Windows::XHelpCtrl(toolkit.path.c_str(), Windows::TEXT_PROC_FILE);
  book->AddRef();
  check(*book, false);
  book->ChangeChapter(chapter.substr(0, chapter.find('\0')).c_str());
  check(*book, false);
  book->on4();
  check(*book, true);
  book->on4();
  book->on3();
  check(*book, false);
  std::list<Windows::CHAPTER> chapters;
  book->mText->GetChapterList(&chapters);
  int n = 0;
  for (const Windows::CHAPTER& c : chapters) {
    if (++n > 4) break;
    book->ChangeChapter(c.name);
    check(*book, false);
  }
  book->Invalidate();
  book->Release();
  return 0;
}
