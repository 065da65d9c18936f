// The scrambled data container: encoding, decoding and its file form.
#include "rules/data/securefile.h"

#include <cstdlib>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "rules/data/securekeys.h"

namespace Windows {

namespace {

// Turns plain content into a scrambled container and back. Encoding reads the source into one
// buffer behind a fresh header, scrambles it with the key byte taken from that header, then writes
// the buffer to a file or a stream. Decoding loads the whole container, and both Decode paths meet
// in DecodeBytes, which checks the tags, undoes the scrambling in place and writes to the target.
// No state is kept between calls, as the key travels in byte 12 of the header.
QN_FILE_LOGGER(secureLog);

using namespace SecureKeys;

// Byte i of the content is scrambled with key + i*i (mod 256).
inline BYTE IndexTerm(int index) {
  // Unsigned, because i * i passes the int range from index 46341 on. The wrap at 2^32 leaves the
  // low byte right: index 20 gives 400, so 144.
  const uint32_t i = static_cast<uint32_t>(index);
  return static_cast<BYTE>(i * i);
}

void BuildHeader(BYTE header[kHeaderSize]) {
  const uint32_t a = static_cast<uint32_t>(std::rand()) + kFillerOffsetA;
  const uint32_t b = static_cast<uint32_t>(std::rand()) + kFillerOffsetB;
  // PutLE puts the low byte of c at offset 12, and that byte alone is the content key. Decoding
  // never reads a, b or the upper bytes of c.
  const uint32_t c = static_cast<uint32_t>(std::rand());
  std::memcpy(header, kTag1, 4);
  PutLE(header + 4, a);
  PutLE(header + 8, b);
  PutLE(header + 12, c);
  std::memcpy(header + 16, kTag2, 4);
}

// Header and scrambled content of the source's Size() bytes from its
// position; false when the source cannot give them.
bool BuildContainer(XMemoryStream* source, std::vector<BYTE>* out) {
  // Size() counts from the stream's start, so with content present the source must stand at 0, or
  // the Read below asks for too much and fails.
  const int size = source->Size();
  out->assign(static_cast<size_t>(kHeaderSize) + static_cast<size_t>(size), 0);
  BuildHeader(out->data());
  if (size > 0 && !source->Read(out->data() + kHeaderSize, size)) return false;
  XSecureFile::Scramble(out->data() + kHeaderSize, size, (*out)[12]);
  return true;
}

// Returns 0 so that callers can report and leave in one statement; a null error drops the text.
int Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return 0;
}

// Checks the header of a whole container and appends its content to target.
int DecodeBytes(std::vector<BYTE>& bytes, XMemoryStream* target, std::string* error) {
  if (bytes.size() < static_cast<size_t>(kHeaderSize))
    return Fail(error, "too short for a scrambled container (" + std::to_string(bytes.size()) +
                           " bytes, the header needs 20)");
  if (std::memcmp(bytes.data(), kTag1, 4) != 0 || std::memcmp(bytes.data() + 16, kTag2, 4) != 0)
    return Fail(error, "not a scrambled container (wrong tag)");
  const BYTE key = bytes[12];
  const int size = static_cast<int>(bytes.size()) - kHeaderSize;
  BYTE* body = bytes.data() + kHeaderSize;
  XSecureFile::Unscramble(body, size, key);
  // One Write also for empty content, so the target always ends where the
  // content ends.
  if (!target->Write(body, size)) return Fail(error, "cannot store the content");
  return 1;
}

}  // namespace

// A block may be scrambled in pieces if index carries on from the bytes already done. Example:
// byte 0x41, key 0x10, index 3 gives 0x41 + 0x10 + 9 + 0x5B = 0xB5, stored as 0xB5 ^ 0xC6 = 0x73.
void XSecureFile::Scramble(BYTE* data, int size, BYTE key, int index) {
  for (int i = 0; i < size; ++i) {
    const BYTE v = static_cast<BYTE>(data[i] + key + IndexTerm(index + i) + K1);
    data[i] = static_cast<BYTE>(v ^ K2);
  }
}

void XSecureFile::Unscramble(BYTE* data, int size, BYTE key, int index) {
  for (int i = 0; i < size; ++i) {
    const BYTE v = static_cast<BYTE>(data[i] ^ K2);
    // Steps run in reverse order, xor first: 0x73 becomes 0xB5, less 0x19 and 0x5B is 0x41 again.
    data[i] = static_cast<BYTE>(v - static_cast<BYTE>(key + IndexTerm(index + i)) - K1);
  }
}

int XSecureFile::Encode(XMemoryStream* source, const char* name) {
  if (!source || !name) return 0;
  std::vector<BYTE> bytes;
  if (!BuildContainer(source, &bytes)) {
    secureLog.error("Encode %s: the source could not be read whole", name);
    return 0;
  }
  std::string error;
  if (!Quarn::writeFileAtomically(name, bytes.data(), bytes.size(), 0644, &error)) {
    secureLog.error("Encode %s: %s", name, error.c_str());
    return 0;
  }
  return 1;
}

int XSecureFile::Encode(XMemoryStream* source, XMemoryStream* target) {
  if (!source || !target) return 0;
  std::vector<BYTE> bytes;
  if (!BuildContainer(source, &bytes)) return 0;
  // The target's size becomes the end of this write, so older content past that point is cut off.
  return target->Write(bytes.data(), static_cast<int>(bytes.size()));
}

int XSecureFile::Decode(XMemoryStream* target, const char* name) {
  return Decode(target, name, nullptr);
}

int XSecureFile::Decode(XMemoryStream* target, const char* name, std::string* error) {
  if (!target || !name) return Fail(error, "no target or no file name");
  std::string why;
  if (!Quarn::checkReadableFile(name, &why)) return Fail(error, why);
  XFileStream file;
  if (!file.Open(name, XFileStream::OPEN_READ_UPDATE))
    return Fail(error, std::string("cannot open ") + name);
  // filelength restores the position, so the header read below still starts at byte 0.
  const long length = filelength(file.Handle());
  if (length < 0) return Fail(error, "cannot read the file's length");
  // Checked before the buffer is allocated; it also keeps the later casts to int in range.
  if (length > static_cast<long>(MAX_CONTENT) + kHeaderSize)
    return Fail(error, "too large for a scrambled container");
  std::vector<BYTE> bytes(static_cast<size_t>(length));
  // The header first, so that a file of another kind is not read whole.
  const int head = length < kHeaderSize ? static_cast<int>(length) : kHeaderSize;
  // XFileStream::Read answers 0 for a size of 0, so an empty file must skip it and reach the "too
  // short" answer in DecodeBytes.
  if (head > 0 && !file.Read(bytes.data(), head))
    return Fail(error, "the file could not be read whole");
  if (head == kHeaderSize &&
      (std::memcmp(bytes.data(), kTag1, 4) != 0 || std::memcmp(bytes.data() + 16, kTag2, 4) != 0))
    return Fail(error, "not a scrambled container (wrong tag)");
  // A file of exactly 20 bytes is a valid container with empty content and has nothing more to
  // read.
  if (length > head && !file.Read(bytes.data() + head, static_cast<int>(length - head)))
    return Fail(error, "the file could not be read whole");
  return DecodeBytes(bytes, target, error);
}

int XSecureFile::Decode(XMemoryStream* target, XMemoryStream* source, std::string* error) {
  if (!target || !source) return Fail(error, "no target or no source");
  const int start = source->Position();
  std::vector<BYTE> bytes(static_cast<size_t>(source->Size() - start));
  if (!bytes.empty() && !source->Read(bytes.data(), static_cast<int>(bytes.size())))
    return Fail(error, "the source could not be read");
  if (!DecodeBytes(bytes, target, error)) {
    // A failed decode puts the source back where it stood; after success it stays at its end.
    source->Seek(start, XSEEK_BEGIN);
    return 0;
  }
  return 1;
}

}  // namespace Windows
