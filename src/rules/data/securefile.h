// The scrambled data container: a 20-byte header ("#$%^", two filler words,
// the key word, "_=Hm") followed by the content, each byte scrambled with the
// file's key byte and its own index. No length field, no checksum.
#pragma once

#include <string>

#include "platform/win32/wintypes.h"
#include "rules/data/stream.h"

namespace Windows {

class XSecureFile {
 public:
  // Writes the source's content (Size() bytes from its current position;
  // callers seek it to the start) as a container file. The file is written
  // to a temporary file and renamed over name, so it is never left half
  // written; 0 on any failure.
  static int Encode(XMemoryStream* source, const char* name);
  // The same container written to target at its position.
  static int Encode(XMemoryStream* source, XMemoryStream* target);

  // Appends the content of the container file to target at its position.
  // 0, with target untouched, for a file that cannot be opened or read
  // whole, is shorter than the header, has wrong tags or is too large.
  static int Decode(XMemoryStream* target, const char* name);
  // As above; error (when given) receives the reason of a failure.
  static int Decode(XMemoryStream* target, const char* name, std::string* error);
  // Decodes a container held in source from its position to its end.
  static int Decode(XMemoryStream* target, XMemoryStream* source, std::string* error = nullptr);

  // In-place scrambling of content bytes; index is the first byte's index.
  static void Scramble(BYTE* data, int size, BYTE key, int index = 0);
  static void Unscramble(BYTE* data, int size, BYTE key, int index = 0);

  // Largest content Decode accepts.
  static constexpr int MAX_CONTENT = 256 * 1024 * 1024;
};

}  // namespace Windows
