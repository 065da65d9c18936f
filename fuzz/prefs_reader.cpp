// Settings file reader: any input either fails cleanly or gives a value that
// the writer writes and the reader reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/settings/prefs_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Quarn::PrefValue value;
  std::string error;
  if (!Quarn::parsePlist(reinterpret_cast<const char*>(data), size, &value, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::string text = Quarn::writePlist(value);
  Quarn::PrefValue again;
  if (!Quarn::parsePlist(text.data(), text.size(), &again, &error)) std::abort();
  if (!(again == value)) std::abort();
  return 0;
}
