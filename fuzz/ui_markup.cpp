// Fuzzes the help markup on arbitrary text: every word and command scanned
// stays inside its buffer and moves forward, every command part fits its
// buffer, and laying out any chapter leaves every line within the control.
// The first byte's low bits choose the chapter name's length, taken from
// the following bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "testsupport/uitoolkit.h"
#include "ui/controls/helpctrl.h"
#include "ui/core/xwin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testsupport::FixedToolkit toolkit;
  if (size < 1 || size > 8192) return 0;
  const size_t nameLength = std::min<size_t>(data[0] % 8, size - 1);
  const std::string chapter(reinterpret_cast<const char*>(data + 1), nameLength);
  std::string text(reinterpret_cast<const char*>(data + 1 + nameLength), size - 1 - nameLength);
  text = text.substr(0, text.find('\0'));

  Windows::XTextProc proc(text.c_str(), Windows::TEXT_PROC_TEXT);
  char word[Windows::XTextProc::WORD_SIZE];
  char part[Windows::XTextProc::WORD_SIZE];
  for (int pos = 0;;) {
    const int next = proc.GetWord(pos, word);
    if (std::strlen(word) >= sizeof word) __builtin_trap();
    if (next == -1) break;
    if (next <= pos || next > proc.mLength) __builtin_trap();
    for (int n = 0; n < 4; ++n) {
      if (!Windows::XTextProc::GetCommandArg(word, n, part)) break;
      if (std::strlen(part) >= sizeof part) __builtin_trap();
    }
    pos = next;
  }
  std::list<Windows::CHAPTER> chapters;
  proc.GetChapterList(&chapters);

  auto* ctrl = new Windows::XMultiLineCtrl(200, 120);
  proc.ParseData(chapter.c_str(), ctrl);
  if (!chapters.empty()) proc.ParseData(chapters.front().name, ctrl);
  ctrl->UpdateMLView();
  for (auto& line : ctrl->mItems) {
    auto* l = static_cast<Windows::XSimpleLineCtrl*>(line.get());
    int used = 0;
    for (auto& item : l->mContainer->mItems) used += item->width();
    if (used >= l->width() && !l->mContainer->mItems.empty()) __builtin_trap();
  }
  if (std::strlen(proc.mLinkText) >= sizeof proc.mLinkText) __builtin_trap();
  ctrl->Invalidate();
  return 0;
}
