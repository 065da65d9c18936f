// Numbered strings kept one after the other in a memory stream; a script
// stores its campaign steps' scenario names here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rules/data/stream.h"

namespace Windows {

// Where one string lies in the stream: offset and size, the NUL included.
struct SD {
  int32_t offset = 0;
  int32_t size = 0;
};

class XStringStorage {
 public:
  XStringStorage() = default;
  XStringStorage(const XStringStorage&) = delete;
  XStringStorage& operator=(const XStringStorage&) = delete;

  // Appends the string with its NUL as the next number.
  void Add(const char* text);
  // String number index (from 0, in storing order), or null when there is
  // none or its bytes cannot be read. The characters are the storage's and
  // stay valid until the next Get or Clear.
  const char* Get(int index);
  int Count() const { return static_cast<int>(mEntries.size()); }
  void Clear();

 private:
  std::vector<SD> mEntries;
  XMemoryStream mStream;
  std::unique_ptr<char[]> mLast;
};

}  // namespace Windows
