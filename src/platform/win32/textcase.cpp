// Case folding of names and the case-blind name hash.
#include "platform/win32/textcase.h"

namespace Quarn {

std::string foldedCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = foldCase(c);
  return out;
}

char* foldCaseInPlace(char* text) {
  for (char* p = text; *p; ++p) *p = foldCase(*p);
  return text;
}

}  // namespace Quarn

uint32_t vGetHash(const char* text) {
  uint32_t h = 0;
  if (!text) return 0;
  for (const char* p = text; *p; ++p) h = h * 37u + static_cast<unsigned char>(Quarn::foldCase(*p));
  return h;
}
