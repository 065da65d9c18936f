// Fuzzes the credits document reader (HTML to lines).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/credits/credits_text.h"

// Turns at most 65536 input bytes into credits lines and traps when their texts together are
// longer than the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  // The explicit length keeps zero bytes inside the text.
  std::string html(reinterpret_cast<const char*>(data), size);
  auto lines = Quarn::creditsLinesFromHtml(html);
  size_t total = 0;
  for (const auto& line : lines) total += line.text.size();
  if (total > size) __builtin_trap();
  return 0;
}
