// The platform's byte streams: the stdio file stream, converter streams and the "scry" scrambling.
#include "platform/base/streams.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/base/files.h"

namespace Quarn {

// ---- SStream ---------------------------------------------------------------

int SStream::read(void*, int, int*) {
  // The base versions throw, so a derived stream overrides just what it supports: MemorySink has
  // no read, and the converters have no tell or seek.
  throw notSupported();
}
int SStream::write(const void*, int, int*) {
  throw notSupported();
}
int SStream::size() {
  throw notSupported();
}
int SStream::tell() {
  throw notSupported();
}
int SStream::seek(int, bool) {
  throw notSupported();
}

void SStream::readToMemory(void** out, int* length, int extra) {
  // Both results are cleared first, so the caller holds null and 0 if anything below throws.
  if (out) *out = nullptr;
  if (length) *length = 0;
  int total = size();
  // SFile::size answers -1 on failure, which ends here as outOfMemory. The last test keeps the sum
  // within int: with extra 1, total may be at most INT_MAX - 1.
  if (total < 0 || extra < 0 || total > INT_MAX - extra) throw outOfMemory();
  size_t bytes = static_cast<size_t>(total) + static_cast<size_t>(extra);
  // malloc(0) may return null, which would look like a failure, so an empty stream still gets one
  // byte.
  char* block = static_cast<char*>(std::malloc(bytes ? bytes : 1));
  if (!block) throw outOfMemory();
  int done = 0;
  try {
    // One read may deliver less than asked: a 10-byte stream may arrive as 6 and then 4. A count
    // of 0 ends the loop early.
    while (done < total) {
      int got = 0;
      read(block + done, total - done, &got);
      if (got <= 0) break;
      done += got;
    }
  } catch (...) {
    std::free(block);
    throw;
  }
  // A stream that ended early leaves the rest of the block zeroed, never
  // uninitialised.
  if (done < total) std::memset(block + done, 0, static_cast<size_t>(total - done));
  if (out)
    *out = block;
  else
    std::free(block);
  if (length) *length = done;
}

// ---- SFile -----------------------------------------------------------------

SFile::~SFile() {
  if (file) std::fclose(file);
}

void SFile::open_posix(const char* path, long mode) {
  // An SFile can be opened again: the earlier file is closed first, and after a throw or an
  // unknown mode the object holds no file and is not writable.
  if (file) {
    std::fclose(file);
    file = nullptr;
  }
  writable = 0;
  const char* how = nullptr;
  switch (mode) {
    case 'r':
      how = "rb";
      break;
    case 'w':
      how = "wb";
      break;
    case 'a':
      how = "ab";
      break;
    default:
      return;
  }
  if (!path) throw openFailure();
  file = std::fopen(path, how);
  if (!file) throw openFailure(path, errno);
  if (mode != 'r') writable = 1;
}

int SFile::read(void* buf, int n, int* got) {
  if (!file) throw noStream();
  // A negative n would become a huge size_t, so it is handled as 0. The method returns 0 even at
  // the end of the file; the count in *got is what tells the caller.
  size_t r = n > 0 ? std::fread(buf, 1, static_cast<size_t>(n), file) : 0;
  if (got) *got = static_cast<int>(r);
  return 0;
}

int SFile::write(const void* buf, int n, int* put) {
  if (!file) throw noStream();
  size_t w = n > 0 ? std::fwrite(buf, 1, static_cast<size_t>(n), file) : 0;
  if (put) *put = static_cast<int>(w);
  return 0;
}

int SFile::tell() {
  if (!file) throw noStream();
  long pos = std::ftell(file);
  // A position beyond int is answered with -1, the value ftell itself gives on failure.
  if (pos > INT_MAX) return -1;
  return static_cast<int>(pos);
}

int SFile::seek(int offset, bool fromStart) {
  if (!file) throw noStream();
  return std::fseek(file, offset, fromStart ? SEEK_SET : SEEK_CUR);
}

int SFile::size() {
  // tell() also throws when no file is open, so file is not null below. The old position is put
  // back afterwards, which lets size() be called in the middle of reading.
  int old = tell();
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(file);
  std::fseek(file, old, SEEK_SET);
  if (end < 0 || end > INT_MAX) return -1;
  return static_cast<int>(end);
}

// ---- SStreamConverter -------------------------------------------------------

SStreamConverter::~SStreamConverter() {
  // The inner stream belongs to the converter from init() on. The work buffer comes from realloc,
  // hence free and not delete.
  delete inner;
  std::free(work);
}

void SStreamConverter::init(SStream* innerStream) {
  inner = innerStream;
  if (!inner) return;
  // The direction is taken from the inner stream, and the header is handled at once, before any
  // content. The calls are virtual, so a derived class supplies its own tag.
  writable = inner->writable;
  if (writable)
    writeHeader();
  else
    readHeader();
}

void SStreamConverter::readHeader() {
  if (!inner) throw noStream();
  char tag[4];
  // The tag is skipped, not checked: createDecompressor has already compared it and gone back to
  // the start.
  inner->read(tag, 4, nullptr);
}

void SStreamConverter::writeHeader() {}

int SStreamConverter::size() {
  if (!inner) throw noStream();
  int s = inner->size();
  // The tag is not content: a 14-byte file reports 10. An inner size below 4, including -1,
  // reports 0.
  return s < 4 ? 0 : s - 4;
}

void SStreamConverter::grow(int n) {
  if (n <= capacity) return;
  // The result goes to a separate pointer because a failed realloc leaves the old block allocated;
  // work still points to it and the destructor frees it.
  void* bigger = std::realloc(work, static_cast<size_t>(n > 0 ? n : 1));
  if (!bigger) throw outOfMemory();
  work = static_cast<uint8_t*>(bigger);
  capacity = n;
}

SStream* SStreamConverter::createDecompressor(SStream* s) {
  if (!s) throw noStream();
  char tag[4] = {};
  int got = 0;
  s->read(tag, 4, &got);
  // Needed for both outcomes: an untagged stream must be read from its first byte, and a tagged
  // one has its tag read again by init().
  s->seek(0, true);
  if (got < 4 || std::memcmp(tag, SimpleStreamCrypt::kTag, 4) != 0) return s;
  auto crypt = std::make_unique<SimpleStreamCrypt>();
  crypt->init(s);
  return crypt.release();
}

// ---- SimpleStreamCrypt -------------------------------------------------------

void SimpleStreamCrypt::scramble(const uint8_t* from, uint8_t* to, int n) {
  // XOR undoes itself, so the same routine scrambles and descrambles. The key bytes run 0xA5,
  // 0x4B, 0x96 and so on, back to 0xA5 after eight bytes: two bytes of 0x41 become 0xE4 and 0x0A.
  uint8_t k = static_cast<uint8_t>(key);
  for (int i = 0; i < n; ++i) {
    to[i] = from[i] ^ k;
    k = static_cast<uint8_t>((k << 1) | (k >> 7));
  }
  // The rotated byte is kept for the next call, so content split over several calls gives the same
  // result as one call.
  key = (key & ~0xFFu) | k;
}

int SimpleStreamCrypt::write(const void* buf, int n, int* put) {
  if (!inner) throw noStream();
  if (n <= 0) {
    if (put) *put = 0;
    return 0;
  }
  grow(n);
  // Scrambling goes into the work buffer because the caller's data is const and must stay as it
  // is.
  scramble(static_cast<const uint8_t*>(buf), work, n);
  return inner->write(work, n, put);
}

int SimpleStreamCrypt::read(void* buf, int n, int* got) {
  if (!inner) throw noStream();
  if (n <= 0) {
    if (got) *got = 0;
    return 0;
  }
  grow(n);
  int g = 0;
  int r = inner->read(work, n, &g);
  // The count is held within 0 to n, so scramble stays inside both buffers whatever the inner
  // stream reports.
  if (g < 0) g = 0;
  if (g > n) g = n;
  // Only the bytes that arrived advance the key, so a short read in the
  // middle of a stream keeps the rest in step.
  scramble(work, static_cast<uint8_t*>(buf), g);
  if (got) *got = g;
  return r;
}

void SimpleStreamCrypt::writeHeader() {
  if (!inner) throw noStream();
  // The tag goes directly to the inner stream, unscrambled and without advancing the key; the
  // first content byte therefore meets kStartKey.
  inner->write(kTag, 4, nullptr);
}

// ---- Opening ------------------------------------------------------------------

SStream* SOpen(const char* path, long mode, bool convert) {
  auto file = std::make_unique<SFile>();
  try {
    file->open_posix(path, mode);
    if (mode != 'r' || !convert) return file.release();
    SStream* s = SStreamConverter::createDecompressor(file.get());
    // The returned stream is either the file itself or a converter that owns it, so the unique_ptr
    // must let go.
    file.release();
    return s;
  } catch (const std::exception& e) {
    // The message is kept but the original exception type is dropped, so callers need to know just
    // the standard exceptions.
    throw std::runtime_error(e.what());
  }
}

namespace {

// Collects what is written to it.
class MemorySink : public SStream {
 public:
  // Being writable makes SStreamConverter::init write the tag here instead of trying to read one.
  MemorySink() { writable = 1; }
  int write(const void* buf, int n, int* put) override {
    if (n > 0)
      bytes.insert(bytes.end(), static_cast<const char*>(buf), static_cast<const char*>(buf) + n);
    if (put) *put = n > 0 ? n : 0;
    return 0;
  }
  int size() override { return static_cast<int>(bytes.size()); }
  std::vector<char> bytes;
};

bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

void readWhole(SStream& s, std::vector<char>& out) {
  void* data = nullptr;
  int length = 0;
  s.readToMemory(&data, &length, 0);
  // length is the count that really arrived, which can be less than size().
  out.assign(static_cast<char*>(data), static_cast<char*>(data) + length);
  std::free(data);
}

}  // namespace

bool scryEncodeFile(const char* inPath, const char* outPath, std::string* error) {
  if (!inPath || !outPath) return fail(error, "missing file name");
  if (!checkReadableFile(inPath, error)) return false;
  try {
    std::vector<char> plain;
    {
      // convert is false, so a file that is already tagged counts as plain bytes and gets a second
      // layer. The block closes the input before the output is written.
      std::unique_ptr<SStream> in(SOpen(inPath, 'r', false));
      readWhole(*in, plain);
    }
    // crypt takes ownership in init() and deletes the sink, so sink is usable just until crypt
    // goes out of scope.
    auto* sink = new MemorySink;
    SimpleStreamCrypt crypt;
    crypt.init(sink);
    int put = 0;
    crypt.write(plain.data(), static_cast<int>(plain.size()), &put);
    // put counts content without the tag: for 10 plain bytes it is 10, while the sink holds 14.
    if (put != static_cast<int>(plain.size())) return fail(error, "scrambling failed");
    std::string why;
    if (!writeFileAtomically(outPath, sink->bytes.data(), sink->bytes.size(), 0644, &why))
      return fail(error, why);
    return true;
  } catch (const std::exception& e) {
    return fail(error, e.what());
  }
}

bool scryDecodeFile(const char* inPath, const char* outPath, std::string* error) {
  if (!inPath || !outPath) return fail(error, "missing file name");
  if (!checkReadableFile(inPath, error)) return false;
  try {
    std::vector<char> plain;
    {
      std::unique_ptr<SStream> in(SOpen(inPath, 'r', true));
      // SOpen returns the bare file when the tag is absent, so the stream's type tells whether the
      // input was tagged.
      if (!dynamic_cast<SimpleStreamCrypt*>(in.get()))
        return fail(error, std::string(inPath) + ": not a scry file (no \"scry\" tag)");
      readWhole(*in, plain);
    }
    std::string why;
    if (!writeFileAtomically(outPath, plain.data(), plain.size(), 0644, &why))
      return fail(error, why);
    return true;
  } catch (const std::exception& e) {
    return fail(error, e.what());
  }
}

}  // namespace Quarn
