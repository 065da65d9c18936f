// Fuzzes the typed story's parser and typing: marks without their closing
// '@', marks, names and labels longer than their fields, words longer than
// their buffers. Every element stays inside the text, names and labels stay
// ended inside their fields, and typing the whole text ends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "frontend/screens/story.h"
#include "fuzz/ui_toolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzui::Toolkit toolkit;
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  auto* typer = new Windows::XScrollTyper(text.c_str(), nullptr);
  const char* begin = typer->mText.get();
  const char* end = begin + std::strlen(begin);
  for (const auto& w : typer->mWords) {
    if (w->text && (w->text < begin || w->text + w->x > end)) __builtin_trap();
    if (std::memchr(w->pictName, '\0', sizeof w->pictName) == nullptr) __builtin_trap();
    if (std::memchr(w->pictLabel, '\0', sizeof w->pictLabel) == nullptr) __builtin_trap();
  }
  // Every element takes at most a word's characters plus one step.
  const size_t limit = 2 * text.size() + 8;
  for (size_t i = 0; i < limit && !typer->mFinished; ++i) {
    if (typer->mPagePending) {
      typer->mPagePending = 0;
      typer->StartTyping();
    }
    typer->Type_a_Char();
  }
  if (!typer->mFinished && !typer->mWords.empty()) __builtin_trap();
  typer->Invalidate();
  return 0;
}
