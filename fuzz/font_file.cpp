// The ".fnt" reader: the id, the glyph records and their codes.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/text/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto table = std::make_unique<Windows::enFontTable>();
  const char* error = nullptr;
  Windows::enFont::ReadGlyphTable(data, static_cast<unsigned long>(size), table.get(), &error);
  return 0;
}
