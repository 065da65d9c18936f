// Fuzzes the scrolling text's parser and line layout: every placed word lies
// between the limits (but a word wider than the whole area, which starts at
// the left limit), lines run down in steps of 30 and the text height covers
// the last line. The first byte chooses the screen width.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/screens/story.h"
#include "fuzz/ui_toolkit.h"
#include "ui/core/scrdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzui::Toolkit toolkit;
  if (size < 1 || size > 4096) return 0;
  Windows::XScrData::SetResolution(data[0] % 2 ? 640 : 1024, 480);
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.substr(0, text.find('\0'));
  auto* scroll = new Windows::XScroll(text.c_str(), nullptr);
  int lastY = 0;
  for (const Windows::WORDS* w : scroll->mPlaced) {
    if (w->y < lastY || w->y % Windows::XScroll::LINE_STEP) __builtin_trap();
    lastY = w->y;
    if (w->x < scroll->mLeftLimit) __builtin_trap();
    const bool wide = w->width >= scroll->mRightLimit - scroll->mLeftLimit;
    if (!wide && w->x + w->width > scroll->mRightLimit) __builtin_trap();
    if (scroll->mTextHeight < w->y + Windows::XScroll::LINE_STEP) __builtin_trap();
  }
  scroll->Invalidate();
  return 0;
}
