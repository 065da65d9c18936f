// XSecureFile::Decode on arbitrary bytes; what decodes must encode and
// decode back to the same content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rules/data/securefile.h"

// Content that decodes is encoded into a second stream and decoded again, and only the two
// contents are compared, not the encoded bytes. A broken expectation aborts, which the fuzzer
// records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  Windows::XMemoryStream source, content;
  source.Write(data, static_cast<int>(size));
  source.Seek(0, Windows::XSEEK_BEGIN);
  if (!Windows::XSecureFile::Decode(&content, &source)) {
    if (content.Size() != 0) std::abort();  // a failed decode adds nothing
    return 0;
  }
  // An encoded file is exactly 20 bytes longer than its content, so a 20-byte input that decodes
  // must give empty content.
  if (static_cast<size_t>(content.Size()) + 20 != size) std::abort();

  Windows::XMemoryStream again, back;
  content.Seek(0, Windows::XSEEK_BEGIN);
  Windows::XSecureFile::Encode(&content, &again);
  again.Seek(0, Windows::XSEEK_BEGIN);
  if (!Windows::XSecureFile::Decode(&back, &again)) std::abort();
  std::vector<uint8_t> a(static_cast<size_t>(content.Size())), b(static_cast<size_t>(back.Size()));
  // Equal sizes are settled first, since the memcmp below reads a.size() bytes from both buffers.
  if (a.size() != b.size()) std::abort();
  content.Seek(0, Windows::XSEEK_BEGIN);
  back.Seek(0, Windows::XSEEK_BEGIN);
  if (!a.empty()) {
    content.Read(a.data(), static_cast<int>(a.size()));
    back.Read(b.data(), static_cast<int>(b.size()));
    if (std::memcmp(a.data(), b.data(), a.size()) != 0) std::abort();
  }
  return 0;
}
