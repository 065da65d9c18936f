// The game's file and memory streams.
#include "rules/data/stream.h"

#include <sys/stat.h>

#include <climits>
#include <string>

#include "platform/base/logging.h"

namespace Windows {

namespace {

// Game paths use "\" separators; the C library wants "/".
std::string PlatformPath(const char* name) {
  std::string path(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace

// ---- XFileStream ----------------------------------------------------------

XFileStream::~XFileStream() {
  if (mFile) fclose(mFile);
}

int XFileStream::Open(const char* name, int flags) {
  if (mFile) Close();
  if (mFile) {
    // The old file reported an error on close; drop the handle anyway.
    mFile = nullptr;
  }
  if (!name) return 0;
  const std::string path = PlatformPath(name);
  const char* mode;
  bool writing = false;
  if (flags & OPEN_TEXT) {
    mode = "rt";
  } else if (flags & OPEN_CREATE) {
    mode = "wb";
    writing = true;
  } else if (flags & OPEN_APPEND) {
    mode = "ab";
    writing = true;
  } else if (flags & OPEN_READ) {
    mode = "rb";
  } else {
    mode = "r+b";
  }
  mFile = fopen(path.c_str(), mode);
  // A file that cannot be updated may still be read. A write or append open
  // must not fall back: every later write would be lost.
  if (!mFile && !writing) mFile = fopen(path.c_str(), "rb");
  // A folder is no file: the C library opens one for reading, then every
  // read fails.
  struct stat info {};
  if (mFile && fstat(fileno(mFile), &info) == 0 && S_ISDIR(info.st_mode)) {
    fclose(mFile);
    mFile = nullptr;
  }
  return mFile ? 1 : 0;
}

int XFileStream::Close() {
  if (!mFile) return 0;
  if (fclose(mFile) != 0) {
    // fclose releases the handle even when it reports an error; keeping it
    // would close it twice.
    mFile = nullptr;
    return 0;
  }
  mFile = nullptr;
  return 1;
}

int XFileStream::Write(const void* data, int size) {
  if (!mFile || size <= 0 || !data) return 0;
  return fwrite(data, static_cast<size_t>(size), 1, mFile) == 1 ? 1 : 0;
}

int XFileStream::Read(void* data, int size) {
  if (!mFile || size <= 0 || !data) return 0;
  return fread(data, static_cast<size_t>(size), 1, mFile) == 1 ? 1 : 0;
}

int XFileStream::Seek(long offset, SEEK_MODE origin) {
  if (!mFile) return -1;
  return fseek(mFile, offset, static_cast<int>(origin)) == 0 ? 0 : -1;
}

int XFileStream::Flush() {
  if (!mFile) return -1;
  return fflush(mFile) == 0 ? 0 : -1;
}

int XFileStream::Size() {
  if (!mFile) return 0;
  long len = filelength(mFile);
  if (len < 0) return 0;
  return len > INT_MAX ? INT_MAX : static_cast<int>(len);
}

long XFileStream::Tell() const {
  return mFile ? ftell(mFile) : -1;
}

int XFileStream::CopyTo(XStream* target) {
  if (!mFile || !target) return 0;
  const int size = Size();
  Seek(0, XSEEK_BEGIN);
  std::vector<BYTE> buffer(static_cast<size_t>(size));
  const int ok = Read(buffer.data(), size);
  // Leave the file at its end whatever the read did.
  Seek(0, XSEEK_END);
  if (!ok) return 0;
  return target->Write(buffer.data(), size);
}

long filelength(FILE* file) {
  if (!file) return -1;
  const long pos = ftell(file);
  if (pos < 0) return -1;
  if (fseek(file, 0, SEEK_END) != 0) return -1;
  const long len = ftell(file);
  fseek(file, pos, SEEK_SET);
  return len;
}

// ---- XMemoryStream --------------------------------------------------------

XMemoryStream::XMemoryStream() {
  mBanks.emplace_back(new BYTE[BANK_SIZE]);
}

BYTE* XMemoryStream::GetBank(int position) {
  if (position < 0) position = 0;
  const size_t index = static_cast<size_t>(position) / BANK_SIZE;
  while (mBanks.size() <= index) mBanks.emplace_back(new BYTE[BANK_SIZE]);
  return mBanks[index].get();
}

int XMemoryStream::Write(const void* data, int size) {
  if (size < 0 || (size > 0 && !data)) return 0;
  if (size > INT_MAX - mPosition) return 0;
  const BYTE* src = static_cast<const BYTE*>(data);
  int rest = size;
  for (;;) {
    BYTE* bank = GetBank(mPosition);
    const int offset = mPosition % BANK_SIZE;
    const int room = BANK_SIZE - offset;
    if (room > rest) {
      if (rest > 0) std::memcpy(bank + offset, src, static_cast<size_t>(rest));
      mPosition += rest;
      mSize = mPosition;
      return 1;
    }
    std::memcpy(bank + offset, src, static_cast<size_t>(room));
    src += room;
    rest -= room;
    mPosition += room;
    mSize = mPosition;
    // A write that ends on a bank boundary still allocates the next bank.
  }
}

int XMemoryStream::Read(void* data, int size) {
  if (size < 0 || (size > 0 && !data)) return 0;
  if (size > mSize - mPosition) return 0;
  BYTE* dst = static_cast<BYTE*>(data);
  int rest = size;
  while (rest > 0) {
    const BYTE* bank = GetBank(mPosition);
    const int offset = mPosition % BANK_SIZE;
    const int room = BANK_SIZE - offset;
    const int piece = rest < room ? rest : room;
    std::memcpy(dst, bank + offset, static_cast<size_t>(piece));
    dst += piece;
    rest -= piece;
    mPosition += piece;
  }
  return 1;
}

int XMemoryStream::Seek(long offset, SEEK_MODE origin) {
  long target;
  if (origin == XSEEK_BEGIN) {
    target = offset;
  } else if (origin == XSEEK_CURRENT) {
    // Compare before adding so that a huge offset cannot overflow.
    if (offset > static_cast<long>(mSize) - mPosition || offset < -static_cast<long>(mPosition))
      return -1;
    target = static_cast<long>(mPosition) + offset;
  } else {
    QN_assert_failed("0 && \"XMemoryStream: unsupported seek origin\"", __FILE__, __LINE__);
    return 0;
  }
  if (target < 0 || target > mSize) return -1;
  mPosition = static_cast<LONG>(target);
  return 0;
}

int XMemoryStream::CopyTo(XStream* target) {
  if (!target) return 0;
  int done = 0;
  size_t bank = 0;
  while (done < mSize) {
    const int rest = mSize - done;
    const int piece = rest < BANK_SIZE ? rest : BANK_SIZE;
    if (!target->Write(mBanks[bank].get(), piece)) return 0;
    done += piece;
    ++bank;
  }
  return 1;
}

void XMemoryStream::Clear() {
  mPosition = 0;
  mSize = 0;
}

}  // namespace Windows
