// Decoding of every online record from arbitrary bytes: the first byte picks
// the record. Decoding, encoding and decoding again must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "online/records/records.h"

namespace {

// Compares the two encodings with each other, not with the input: the first decode may normalise
// odd bytes, but a second pass must change nothing more.
template <class R>
void Check(const uint8_t* data, size_t size) {
  // Zero fill lets a short input decode as if padded with zeros; bytes beyond R::SIZE are ignored.
  std::vector<Windows::BYTE> in(R::SIZE, 0);
  std::memcpy(in.data(), data, size < in.size() ? size : in.size());
  R r;
  Windows::Decode(in.data(), r);
  // These buffers start uninitialised, so Encode has to write all R::SIZE bytes for the comparison
  // to mean anything.
  Windows::BYTE once[R::SIZE], twice[R::SIZE];
  Windows::Encode(r, once);
  R again;
  Windows::Decode(once, again);
  Windows::Encode(again, twice);
  if (std::memcmp(once, twice, R::SIZE) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t n = size - 1;
  // Byte 13 gives 5, the login record; default takes only 7. Changing the divisor remaps existing
  // inputs.
  switch (data[0] % 8) {
    case 0:
      Check<Windows::GAME_RECORD>(body, n);
      break;
    case 1:
      Check<Windows::CHALLENGE3_RECORD>(body, n);
      break;
    case 2:
      Check<Windows::MESSAGE2_RECORD>(body, n);
      break;
    case 3:
      Check<Windows::MESSAGE_RECORD>(body, n);
      break;
    case 4:
      Check<Windows::PLAYER6_RECORD>(body, n);
      break;
    case 5:
      Check<Windows::PLAYER_LOGIN_INFO2>(body, n);
      break;
    case 6:
      Check<Windows::ACCOUNT_RECORD>(body, n);
      break;
    default:
      Check<Windows::PLAYER_DETAILS_RECORD>(body, n);
      break;
  }
  return 0;
}
