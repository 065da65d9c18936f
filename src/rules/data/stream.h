// Byte streams: every file, buffer and message of the game goes through
// XStream. Streams move bytes unchanged; the byte order is the caller's
// business. Every 32-bit integer the game stores is little-endian, flags and
// single bytes are one byte, fixed character arrays are written raw with
// their full length. The helpers at the end of this file do the conversion.
// XStream calls answer 0 or 1 and never throw: use it for everything the
// rules read and write; the platform's own files use SStream
// (platform/base/streams.h), which throws.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/win32/wintypes.h"

namespace Windows {

// The C library's seek origins; only the file stream supports XSEEK_END.
enum SEEK_MODE : int {
  XSEEK_BEGIN = 0,
  XSEEK_CURRENT = 1,
  XSEEK_END = 2,
};

class XStream {
 public:
  virtual ~XStream() = default;

  // 1 when all size bytes were written, else 0.
  virtual int Write(const void* data, int size) = 0;
  // 1 when all size bytes were read, else 0.
  virtual int Read(void* data, int size) = 0;
  // 0 on success.
  virtual int Seek(long offset, SEEK_MODE origin) = 0;
  virtual int Flush() = 0;
  // Number of bytes in the stream; 0 when unknown.
  virtual int Size() { return 0; }
  // Copies the whole content into target; 0 when not supported or failed.
  virtual int CopyTo(XStream* target) { return 0; }
};

// A stream over a C library file.
class XFileStream : public XStream {
 public:
  // Open flags; the first matching bit, tested in this order, picks the mode.
  enum : int {
    OPEN_READ_UPDATE = 1,  // "r+b" (also taken when no bit below is set)
    OPEN_READ = 2,         // "rb"
    OPEN_CREATE = 4,       // "wb"
    OPEN_APPEND = 8,       // "ab"
    OPEN_TEXT = 16,        // "rt"
  };

  XFileStream() = default;
  ~XFileStream() override;
  XFileStream(const XFileStream&) = delete;
  XFileStream& operator=(const XFileStream&) = delete;

  // 1 when the file was opened. "\" separators are accepted. A read-mode open
  // ("rt", "r+b") that fails falls back to "rb"; a write or append open that
  // fails is a failure, never a read-only stream. A folder opens in no mode.
  int Open(const char* name, int flags);
  // 1 when a file was open and closed without error.
  int Close();

  int Write(const void* data, int size) override;
  int Read(void* data, int size) override;
  int Seek(long offset, SEEK_MODE origin) override;
  int Flush() override;
  int Size() override;
  // Copies the whole file; leaves the file positioned at its end.
  int CopyTo(XStream* target) override;

  bool IsOpen() const { return mFile != nullptr; }
  // Current position, or -1 without a file.
  long Tell() const;
  FILE* Handle() const { return mFile; }

 private:
  FILE* mFile = nullptr;
};

// Length of an open C library file; its position is restored. -1 on error.
long filelength(FILE* file);

// A growable in-memory stream kept in fixed 64 KiB banks: growing never moves
// existing content. Banks are only freed with the stream.
class XMemoryStream : public XStream {
 public:
  static constexpr int BANK_SIZE = 65536;

  XMemoryStream();
  ~XMemoryStream() override = default;
  XMemoryStream(const XMemoryStream&) = delete;
  XMemoryStream& operator=(const XMemoryStream&) = delete;

  // Always 1 (0 only for a negative size or a stream beyond 2 GiB). The size
  // becomes the position where the write ends, also when that shrinks it.
  int Write(const void* data, int size) override;
  // 1 when position + size does not pass the size; otherwise 0 and nothing
  // changes.
  int Read(void* data, int size) override;
  // Origins XSEEK_BEGIN and XSEEK_CURRENT; -1 for a target outside 0..Size().
  int Seek(long offset, SEEK_MODE origin) override;
  int Flush() override { return 1; }
  int Size() override { return mSize; }
  // Whole content from the start, in pieces of at most one bank; the
  // position does not move.
  int CopyTo(XStream* target) override;

  // Empties the stream; the banks stay and are reused.
  void Clear();

  // The bank that holds position, allocating banks up to it.
  BYTE* GetBank(int position);

  int Position() const { return mPosition; }
  int BankCount() const { return static_cast<int>(mBanks.size()); }

 private:
  std::vector<std::unique_ptr<BYTE[]>> mBanks;
  LONG mPosition = 0;
  LONG mSize = 0;
};

// ---- Byte-order helpers -------------------------------------------------
// Values are moved through an unsigned integer of the same width; floats go
// by their bit pattern.

namespace detail {
template <size_t N>
struct UIntOf;
template <>
struct UIntOf<1> {
  using type = uint8_t;
};
template <>
struct UIntOf<2> {
  using type = uint16_t;
};
template <>
struct UIntOf<4> {
  using type = uint32_t;
};
template <>
struct UIntOf<8> {
  using type = uint64_t;
};
template <class T>
using UIntFor = typename UIntOf<sizeof(T)>::type;
}  // namespace detail

// Stores v into out[0..sizeof(T)) little-endian / big-endian.
template <class T>
inline void PutLE(BYTE* out, T v) {
  static_assert((std::is_arithmetic_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool>);
  detail::UIntFor<T> u;
  std::memcpy(&u, &v, sizeof(T));
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<BYTE>(u >> (8 * i));
}
template <class T>
inline void PutBE(BYTE* out, T v) {
  static_assert((std::is_arithmetic_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool>);
  detail::UIntFor<T> u;
  std::memcpy(&u, &v, sizeof(T));
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<BYTE>(u >> (8 * (sizeof(T) - 1 - i)));
}
template <class T>
inline T GetLE(const BYTE* in) {
  static_assert((std::is_arithmetic_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool>);
  detail::UIntFor<T> u = 0;
  for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<detail::UIntFor<T>>(in[i]) << (8 * i);
  T v;
  std::memcpy(&v, &u, sizeof(T));
  return v;
}
template <class T>
inline T GetBE(const BYTE* in) {
  static_assert((std::is_arithmetic_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool>);
  detail::UIntFor<T> u = 0;
  for (size_t i = 0; i < sizeof(T); ++i)
    u |= static_cast<detail::UIntFor<T>>(in[i]) << (8 * (sizeof(T) - 1 - i));
  T v;
  std::memcpy(&v, &u, sizeof(T));
  return v;
}

// Write one value little-endian; result as XStream::Write.
template <class T>
inline int WriteLE(XStream* s, T v) {
  BYTE b[sizeof(T)];
  PutLE(b, v);
  return s->Write(b, sizeof(T));
}
template <class T>
inline int WriteBE(XStream* s, T v) {
  BYTE b[sizeof(T)];
  PutBE(b, v);
  return s->Write(b, sizeof(T));
}
// Read one value; on failure *v is left untouched and the result is 0.
template <class T>
inline int ReadLE(XStream* s, T* v) {
  BYTE b[sizeof(T)];
  if (!s->Read(b, sizeof(T))) return 0;
  *v = GetLE<T>(b);
  return 1;
}
template <class T>
inline int ReadBE(XStream* s, T* v) {
  BYTE b[sizeof(T)];
  if (!s->Read(b, sizeof(T))) return 0;
  *v = GetBE<T>(b);
  return 1;
}

}  // namespace Windows
