// Fuzzes the credits line reader: lines cut at a carriage return and the
// byte after it, two-column lines split at the first '@' and cut to their
// limit. No line is longer than its source allows, and the reader never
// reads past the size it is given (the text is not ended by a NUL here).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "frontend/screens/credits.h"
#include "fuzz/ui_toolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzui::Toolkit toolkit;
  if (size > 1 << 16) return 0;
  auto* credits = new Windows::XCredits;
  credits->mLines.clear();
  // An exact-size copy, so a read past the end is caught.
  std::unique_ptr<char[]> text(new char[size ? size : 1]);
  if (size) std::memcpy(text.get(), data, size);
  credits->AddTextFromFile(text.get(), static_cast<int>(size));
  if (credits->mLines.empty()) __builtin_trap();
  for (const Windows::ALIGN_STRING& l : credits->mLines) {
    const size_t length = l.string ? std::strlen(l.string->text()) : 0;
    if (length > size + 2) __builtin_trap();
    if (!l.centred && length > Windows::XCredits::TWO_COLUMN_MAX) __builtin_trap();
  }
  credits->Invalidate();
  return 0;
}
