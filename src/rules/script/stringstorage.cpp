// Numbered strings kept one after the other in a memory stream.
#include "rules/script/stringstorage.h"

#include <cstring>

#include "platform/base/logging.h"

namespace Windows {

void XStringStorage::Add(const char* text) {
  if (!text) return;
  const size_t n = std::strlen(text) + 1;
  SD entry{static_cast<int32_t>(mStream.Size()), static_cast<int32_t>(n)};
  mStream.Seek(entry.offset, XSEEK_BEGIN);
  if (!mStream.Write(text, entry.size)) return;
  mEntries.push_back(entry);
}

const char* XStringStorage::Get(int index) {
  mLast.reset();
  if (index < 0 || index >= Count()) return nullptr;
  const SD& e = mEntries[static_cast<size_t>(index)];
  if (e.size <= 0) return nullptr;
  auto text = std::make_unique<char[]>(static_cast<size_t>(e.size));
  // A read that fails gives nothing rather than a partly filled string.
  if (mStream.Seek(e.offset, XSEEK_BEGIN) < 0 || !mStream.Read(text.get(), e.size)) {
    QN_assert_failed("nResult", __FILE__, __LINE__);
    return nullptr;
  }
  text[static_cast<size_t>(e.size) - 1] = '\0';
  mLast = std::move(text);
  return mLast.get();
}

void XStringStorage::Clear() {
  mEntries.clear();
  mStream.Clear();
  mLast.reset();
}

}  // namespace Windows
