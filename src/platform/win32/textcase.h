// Letter case of names: the one case folding used wherever names match
// without regard to case, and the case-blind name hash built on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Quarn {

// c with the capitals A to Z made small; every other byte as it is.
constexpr char foldCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// text with every byte folded.
std::string foldedCase(std::string_view text);

// Folds every byte of the zero-terminated text in place; returns text.
char* foldCaseInPlace(char* text);

}  // namespace Quarn

// The case-blind hash of a name: h = h * 37 + the folded byte, over the text,
// modulo 2^32; "" and null hash to 0. The text tables and the archive
// directories are keyed by it.
uint32_t vGetHash(const char* text);
