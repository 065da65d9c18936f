// The platform's own byte streams: a file stream over C stdio and converter
// streams on top of another stream, with the "scry" scrambling converter.
// SStream throws osExcept on failure: use it for the platform's own files
// ("scry" and the platform's readers); game data, saves and packets use
// XStream (rules/data/stream.h), which answers 0 or 1 instead.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/win32/osexcept.h"

namespace Quarn {

// Errors are thrown (notSupported, noStream, openFailure, outOfMemory).
class SStream {
 public:
  SStream() = default;
  SStream(const SStream&) = delete;
  SStream& operator=(const SStream&) = delete;
  virtual ~SStream() = default;

  // Move up to n bytes; the count moved goes to *got / *put when not null.
  virtual int read(void* buf, int n, int* got);
  virtual int write(const void* buf, int n, int* put);
  virtual int size();
  virtual int tell();
  virtual int seek(int offset, bool fromStart);

  // Allocates size() + extra bytes with malloc (the caller frees them) and
  // reads the whole stream into them; *length gets the bytes read.
  void readToMemory(void** out, int* length, int extra);

  int32_t writable = 0;
};

class SFile : public SStream {
 public:
  SFile() = default;
  ~SFile() override;

  // 'r' reads, 'w' writes (truncating), 'a' appends; any other mode opens
  // nothing. Throws openFailure when the file cannot be opened.
  void open_posix(const char* path, long mode);

  int read(void* buf, int n, int* got) override;
  int write(const void* buf, int n, int* put) override;
  int size() override;
  int tell() override;
  int seek(int offset, bool fromStart) override;

  FILE* file = nullptr;
};

// A stream that transforms what passes to and from the stream it owns.
class SStreamConverter : public SStream {
 public:
  SStreamConverter() = default;
  ~SStreamConverter() override;

  virtual void init(SStream* innerStream);
  virtual void readHeader();
  virtual void writeHeader();
  int size() override;

  // The descrambling stream over s when s begins with a known tag (it then
  // owns s); otherwise s itself, back at its start.
  static SStream* createDecompressor(SStream* s);

 protected:
  void grow(int n);

  SStream* inner = nullptr;
  uint8_t* work = nullptr;
  int capacity = -2;
};

// Files tagged "scry": every content byte XORed with a key byte that rotates
// left one bit per byte.
class SimpleStreamCrypt : public SStreamConverter {
 public:
  static constexpr uint8_t kStartKey = 0xA5;
  static constexpr char kTag[4] = {'s', 'c', 'r', 'y'};

  int read(void* buf, int n, int* got) override;
  int write(const void* buf, int n, int* put) override;
  void writeHeader() override;

 private:
  void scramble(const uint8_t* from, uint8_t* to, int n);

  uint32_t key = kStartKey;
};

// Opens path; with mode 'r' and convert set, a "scry" file comes back as its
// descrambling stream. Failures throw a plain std::exception.
SStream* SOpen(const char* path, long mode, bool convert);

// Whole-file conversion for tools: writes the "scry" form of in to out, or the
// plain content of the "scry" file in to out. The output is replaced
// atomically. On failure returns false and, when error is given, sets it.
bool scryEncodeFile(const char* inPath, const char* outPath, std::string* error = nullptr);
bool scryDecodeFile(const char* inPath, const char* outPath, std::string* error = nullptr);

}  // namespace Quarn
