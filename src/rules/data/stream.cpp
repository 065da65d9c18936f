#include "rules/data/stream.h"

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
  if (m_file) fclose(m_file);
}

int XFileStream::Open(const char* name, int flags) {
  if (m_file) Close();
  if (m_file) {
    // The old file reported an error on close; drop the handle anyway.
    m_file = nullptr;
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
  } else {
    mode = "r+b";
  }
  m_file = fopen(path.c_str(), mode);
  // A file that cannot be updated may still be read. A write or append open
  // must not fall back: every later write would be lost.
  if (!m_file && !writing) m_file = fopen(path.c_str(), "rb");
  return m_file ? 1 : 0;
}

int XFileStream::Close() {
  if (!m_file) return 0;
  if (fclose(m_file) != 0) {
    // fclose releases the handle even when it reports an error; keeping it
    // would close it twice.
    m_file = nullptr;
    return 0;
  }
  m_file = nullptr;
  return 1;
}

int XFileStream::Write(const void* data, int size) {
  if (!m_file || size <= 0 || !data) return 0;
  return fwrite(data, static_cast<size_t>(size), 1, m_file) == 1 ? 1 : 0;
}

int XFileStream::Read(void* data, int size) {
  if (!m_file || size <= 0 || !data) return 0;
  return fread(data, static_cast<size_t>(size), 1, m_file) == 1 ? 1 : 0;
}

int XFileStream::Seek(long offset, SEEK_MODE origin) {
  if (!m_file) return -1;
  return fseek(m_file, offset, static_cast<int>(origin)) == 0 ? 0 : -1;
}

int XFileStream::Flush() {
  if (!m_file) return -1;
  return fflush(m_file) == 0 ? 0 : -1;
}

int XFileStream::Size() {
  if (!m_file) return 0;
  long len = filelength(m_file);
  if (len < 0) return 0;
  return len > INT_MAX ? INT_MAX : static_cast<int>(len);
}

long XFileStream::Tell() const {
  return m_file ? ftell(m_file) : -1;
}

int XFileStream::CopyTo(XStream* target) {
  if (!m_file || !target) return 0;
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
  m_banks.emplace_back(new BYTE[BANK_SIZE]);
}

BYTE* XMemoryStream::GetBank(int position) {
  if (position < 0) position = 0;
  const size_t index = static_cast<size_t>(position) / BANK_SIZE;
  while (m_banks.size() <= index) m_banks.emplace_back(new BYTE[BANK_SIZE]);
  return m_banks[index].get();
}

int XMemoryStream::Write(const void* data, int size) {
  if (size < 0 || (size > 0 && !data)) return 0;
  if (size > INT_MAX - m_position) return 0;
  const BYTE* src = static_cast<const BYTE*>(data);
  int rest = size;
  for (;;) {
    BYTE* bank = GetBank(m_position);
    const int offset = m_position % BANK_SIZE;
    const int room = BANK_SIZE - offset;
    if (room > rest) {
      if (rest > 0) std::memcpy(bank + offset, src, static_cast<size_t>(rest));
      m_position += rest;
      m_size = m_position;
      return 1;
    }
    std::memcpy(bank + offset, src, static_cast<size_t>(room));
    src += room;
    rest -= room;
    m_position += room;
    m_size = m_position;
    // A write that ends on a bank boundary still allocates the next bank.
  }
}

int XMemoryStream::Read(void* data, int size) {
  if (size < 0 || (size > 0 && !data)) return 0;
  if (size > m_size - m_position) return 0;
  BYTE* dst = static_cast<BYTE*>(data);
  int rest = size;
  while (rest > 0) {
    const BYTE* bank = GetBank(m_position);
    const int offset = m_position % BANK_SIZE;
    const int room = BANK_SIZE - offset;
    const int piece = rest < room ? rest : room;
    std::memcpy(dst, bank + offset, static_cast<size_t>(piece));
    dst += piece;
    rest -= piece;
    m_position += piece;
  }
  return 1;
}

int XMemoryStream::Seek(long offset, SEEK_MODE origin) {
  long target;
  if (origin == XSEEK_BEGIN) {
    target = offset;
  } else if (origin == XSEEK_CURRENT) {
    // Compare before adding so that a huge offset cannot overflow.
    if (offset > static_cast<long>(m_size) - m_position || offset < -static_cast<long>(m_position))
      return -1;
    target = static_cast<long>(m_position) + offset;
  } else {
    QN_assert_failed("0 && \"XMemoryStream: unsupported seek origin\"", __FILE__, __LINE__);
    return 0;
  }
  if (target < 0 || target > m_size) return -1;
  m_position = static_cast<LONG>(target);
  return 0;
}

int XMemoryStream::CopyTo(XStream* target) {
  if (!target) return 0;
  int done = 0;
  size_t bank = 0;
  while (done < m_size) {
    const int rest = m_size - done;
    const int piece = rest < BANK_SIZE ? rest : BANK_SIZE;
    if (!target->Write(m_banks[bank].get(), piece)) return 0;
    done += piece;
    ++bank;
  }
  return 1;
}

void XMemoryStream::Clear() {
  m_position = 0;
  m_size = 0;
}

}  // namespace Windows
