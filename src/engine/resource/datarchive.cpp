// The data archives: directory reading, lookup with shadowing and overrides,
// loose files, and archive building.
#include "engine/resource/datarchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/logging.h"
#include "platform/win32/strings.h"
#include "platform/win32/textcase.h"

namespace Windows {

// Serves files by name from a loose-file folder and from packed archives, and also creates
// archives and appends files to them. The constructor opens the archives that match a pattern in
// sorted order and enters their directory records in a hash table whose chains grow at the head,
// so the newest entry under a name is met first. FindResourceA tries a loose file, then that
// table, and reads the bytes through the descriptor kept in the entry. The slots own those
// descriptors until the destructor closes them; an entry only borrows its handle.
const char* DAT_MARKER = DAT_TAG;

namespace {

// Each file read, at the debug level ("datarchive.cpp" in the settings'
// "logging" section): the start-up benchmark reads the list from it.
Quarn::Logging sDatarchiveLog("code", Quarn::sourceFileBaseName(__FILE__), 4);

// Built by shifts, so neither the host's byte order nor the alignment of p matters: bytes 01 02 00
// 00 give 0x201, which is 513.
uint32_t getLE32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void putLE32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// A name from data becomes a path only when it is one plain component, or
// "../" followed by two to four plain components separated by "/" or "\": a
// file in a folder beside the loose-file folder (a scenario's picture).
bool isLooseName(const char* name) {
  if (Quarn::isSafeDataName(name)) return true;
  // name[2] is read only once both dots are known to be there, so a shorter name is not read past
  // its end.
  if (std::strncmp(name, "..", 2) != 0 || (name[2] != '/' && name[2] != '\\')) return false;
  int parts = 0;
  std::string part;
  // The terminator is handled like a separator, so the last component is checked too. With
  // components that isSafeDataName accepts, "../pics/a.tga" counts 2 and passes, while "../a.tga"
  // counts 1 and is refused.
  for (const char* p = name + 3;; ++p) {
    if (*p && *p != '/' && *p != '\\') {
      part += *p;
      continue;
    }
    if (!Quarn::isSafeDataName(part.c_str()) || ++parts > 4) return false;
    part.clear();
    if (!*p) break;
  }
  return parts >= 2;
}

void lowerAscii(char* s) {
  for (; *s; ++s)
    if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s - 'A' + 'a');
}

// Whole reads and writes at an offset; false on a short transfer.
bool readAt(int fd, void* buf, size_t n, off_t offset) {
  auto* p = static_cast<unsigned char*>(buf);
  while (n > 0) {
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped. A result
    // of 0 is the end of the file and counts as failure. The descriptor's own position does not
    // move.
    const ssize_t got = ::pread(fd, p, n, offset);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

// The length of an open regular file; -1 for a folder, a device or a pipe,
// whose length means nothing.
long regularLength(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long>(st.st_size);
}

// Writes at the descriptor's current position, unlike readAt, so a caller that appends must seek
// first.
bool writeAll(int fd, const void* buf, size_t n) {
  const auto* p = static_cast<const unsigned char*>(buf);
  while (n > 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

// Needs room for 60 bytes at out: three 4-byte numbers, then the 48-byte name from offset 12.
// Writing field by field keeps the layout free of the host's byte order.
void writeDatRecord(const DAT_RECORD& record, unsigned char* out) {
  putLE32(out, record.id);
  putLE32(out + 4, record.offset);
  putLE32(out + 8, record.size);
  std::memcpy(out + 12, record.name, DAT_NAME_SIZE);
}

// The record is filled even when the result is false, so the caller can still test its id, but its
// name must not then be used as a string.
bool readDatRecord(const unsigned char* in, DAT_RECORD* record) {
  record->id = getLE32(in);
  record->offset = getLE32(in + 4);
  record->size = getLE32(in + 8);
  std::memcpy(record->name, in + 12, DAT_NAME_SIZE);
  return std::memchr(record->name, 0, DAT_NAME_SIZE) != nullptr;
}

enFileSystemManager::enFileSystemManager(const char* pattern) {
  // -1 marks a slot without an open file, since 0 is a valid descriptor.
  std::fill(std::begin(mSlots), std::end(mSlots), -1);
  const std::string pat = pattern ? pattern : "";
  // The backslash stays with the folder, because readLoose joins folder and name directly:
  // "data\*.dat" gives "data\".
  const size_t cut = pat.rfind('\\');
  const std::string folder = cut == std::string::npos ? std::string() : pat.substr(0, cut + 1);
  mFolder = strdup(folder.c_str());

  char full[260];
  GetFullPathNameA(pat.c_str(), sizeof full, full, nullptr);
  std::string openFolder = full;
  const size_t fullCut = openFolder.rfind('\\');
  openFolder = fullCut == std::string::npos ? std::string() : openFolder.substr(0, fullCut + 1);

  std::vector<std::string> paths;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(Quarn::winToMacPathG(pat.c_str()), &found);
  if (search != invalidFindHandle()) {
    do {
      std::string path = openFolder + found.cFileName;
      if (path.size() < 260) paths.push_back(std::move(path));
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  // The search promises no order, and order decides which archive shadows which, so the paths are
  // sorted. strcmp compares bytes: "B.dat" comes before "a.dat".
  std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;
  });
  for (const std::string& path : paths) {
    if (mSlotsUsed >= static_cast<int>(DAT_MAX_ARCHIVES)) {
      XSmartLog::WriteError("Too many archives, %s not opened", path.c_str());
      continue;
    }
    OpenResourceFile(path.c_str(), mSlotsUsed, false);
    // The slot is used up even when the archive was refused; it then holds -1, which the
    // destructor and AddResource skip.
    ++mSlotsUsed;
  }
}

enFileSystemManager::~enFileSystemManager() {
  for (Entry*& head : mBuckets) {
    while (head) {
      Entry* next = head->next;
      delete head;
      head = next;
    }
  }
  // Descriptors are closed by slot, not by entry, because many entries share one handle.
  for (int i = 0; i < mSlotsUsed; ++i)
    if (mSlots[i] >= 0) ::close(mSlots[i]);
  std::free(mFolder);
}

const char* datRecordFault(const DAT_RECORD& record, bool named, uint64_t length) {
  if (!named) return "has no name end";
  // The sum is taken in 64 bits so that it cannot wrap: offset 0xFFFFFFF0 plus size 0x20 is
  // 0x100000010, not 0x10. Data ending exactly at length is accepted.
  if (static_cast<uint64_t>(record.offset) + record.size > length) return "lies past the end";
  return nullptr;
}

int enFileSystemManager::OpenOverridesFile(const char* path) {
  if (mSlotsUsed >= static_cast<int>(DAT_MAX_ARCHIVES)) {
    XSmartLog::WriteError("Too many archives, %s not opened", path ? path : "");
    return 0;
  }
  const int ok = OpenResourceFile(path, mSlotsUsed, true);
  ++mSlotsUsed;
  return ok;
}

int enFileSystemManager::OpenResourceFile(const char* path, int slot, bool overrides) {
  if (!path || slot < 0 || slot >= static_cast<int>(DAT_MAX_ARCHIVES)) return 0;
  const std::string macPath = Quarn::winToMacPathG(path);
  // Read and write access is tried first because AddResource appends through this same descriptor;
  // a read-only archive can still be served.
  int fd = _open(macPath.c_str(), O_RDWR);
  if (fd < 0) fd = _open(macPath.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  mSlots[slot] = fd;

  const long length = regularLength(fd);
  // Room for the tag and the whole directory: 4 + 60 * 4096 = 245764 bytes.
  std::vector<unsigned char> head(DAT_DATA_START);
  const bool tagged = length >= static_cast<long>(DAT_TAG_SIZE) &&
                      readAt(fd, head.data(), DAT_TAG_SIZE, 0) &&
                      std::memcmp(head.data(), DAT_TAG, DAT_TAG_SIZE) == 0;
  if (!tagged || length < static_cast<long>(DAT_DATA_START) ||
      !readAt(fd, head.data(), head.size(), 0)) {
    if (length < 0)
      XSmartLog::WriteError("Archive %s: not a regular file, skipped", path);
    else if (!tagged)
      XSmartLog::WriteError("Archive %s: does not start with its tag, skipped", path);
    else
      XSmartLog::WriteError("Archive %s: directory cut short", path);
    ::close(fd);
    // Back to -1, or the destructor would close this descriptor number a second time.
    mSlots[slot] = -1;
    return 0;
  }

  for (uint32_t i = 0; i < DAT_RECORD_COUNT; ++i) {
    DAT_RECORD record;
    // Record i starts at 4 + 60 * i, so record 2 is at byte 124.
    const bool named = readDatRecord(head.data() + DAT_TAG_SIZE + i * DAT_RECORD_SIZE, &record);
    if (record.id == DAT_FREE_ID) continue;
    if (const char* fault = datRecordFault(record, named, static_cast<uint64_t>(length))) {
      // Without a terminator the name cannot be printed with %s, so only the index is reported.
      // One bad record is dropped and the others are still entered.
      if (named)
        XSmartLog::WriteError("Archive %s: record %u [%s] %s, skipped", path, i, record.name,
                              fault);
      else
        XSmartLog::WriteError("Archive %s: record %u %s, skipped", path, i, fault);
      continue;
    }
    lowerAscii(record.name);
    if (overrides) {
      // The entry is rewritten in place, so a pointer obtained from Find stays valid and shows the
      // new record. A name not yet in the table falls through to AddRecord.
      if (Entry* old = findEntry(record.name)) {
        old->record = record;
        old->handle = fd;
        continue;
      }
    }
    AddRecord(&record, fd);
  }
  return 1;
}

enFileSystemManager::Entry* enFileSystemManager::findEntry(const char* name) {
  if (!name) return nullptr;
  // The mask replaces a remainder only because DAT_BUCKET_COUNT is a power of two: a hash of 5000
  // gives 5000 & 2047 = 904. The first match is the newest entry.
  for (Entry* e = mBuckets[vGetHash(name) & (DAT_BUCKET_COUNT - 1)]; e; e = e->next)
    if (stricmp(e->record.name, name) == 0) return e;
  return nullptr;
}

// The pointer leads into the manager's own entry, so the caller must not delete it or use it after
// the manager is gone.
DAT_RECORD* enFileSystemManager::Find(const char* name) {
  Entry* e = findEntry(name);
  return e ? &e->record : nullptr;
}

HRESULT enFileSystemManager::AddRecord(const DAT_RECORD* record, int handle) {
  auto* e = new Entry;
  e->record = *record;
  e->record.name[DAT_NAME_SIZE - 1] = '\0';
  e->handle = handle;
  // A reference to the bucket's head pointer, so the assignment below links the entry in front.
  // Older entries of the same name stay in the chain behind it.
  Entry*& head = mBuckets[vGetHash(e->record.name) & (DAT_BUCKET_COUNT - 1)];
  e->next = head;
  head = e;
  return S_OK;
}

bool enFileSystemManager::readLoose(const char* name, unsigned char** data, unsigned long* size) {
  if (!isLooseName(name)) return false;
  const std::string path = std::string(mFolder) + name;
  FILE* f = std::fopen(Quarn::winToMacPathG(path.c_str()), "rb");
  if (!f) return false;
  // On Unix systems fopen can open a folder for reading, so the kind of file is checked after
  // opening.
  const long length = regularLength(fileno(f));
  bool ok = length >= 0;
  // At least one byte is allocated, so an empty file still gives a buffer that is not null.
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[length > 0 ? length : 1]);
  if (ok && length > 0)
    ok = std::fread(bytes.get(), 1, static_cast<size_t>(length), f) == static_cast<size_t>(length);
  std::fclose(f);
  if (!ok) return false;
  *data = bytes.release();
  *size = static_cast<unsigned long>(length);
  return true;
}

HRESULT enFileSystemManager::FindResourceA(const char* name, unsigned char** data,
                                           unsigned long* size) {
  *data = nullptr;
  *size = 0;
  if (!name) return E_FAIL;
  if (readLoose(name, data, size)) {
    sDatarchiveLog.debug("read %s %lu", name, *size);
    return S_OK;
  }

  Entry* e = findEntry(name);
  const size_t len = std::strlen(name);
  // The archives get a second try under another extension: "rock.dds" keeps its first 8 - 4 = 4
  // characters and becomes "rock.tga".
  if (!e && len >= 4 && std::strcmp(name + len - 4, ".dds") == 0) {
    std::string tga(name, len - 4);
    tga += ".tga";
    e = findEntry(tga.c_str());
  }
  if (!e) return E_FAIL;

  std::unique_ptr<unsigned char[]> bytes(new unsigned char[e->record.size ? e->record.size : 1]);
  // The outputs are set only after a full read, so a failure leaves them null and 0.
  if (!readAt(e->handle, bytes.get(), e->record.size, e->record.offset)) return E_FAIL;
  *data = bytes.release();
  *size = e->record.size;
  sDatarchiveLog.debug("read %s %lu", name, *size);
  return S_OK;
}

HRESULT enFileSystemManager::CreateFileA(const char* path) {
  if (!path) return E_FAIL;
  const std::string macPath = Quarn::winToMacPathG(path);
  if (_access(macPath.c_str(), F_OK) == 0) return E_FAIL;
  // O_EXCL makes the open fail if the file appeared after the test above, so an existing file is
  // not overwritten.
  const int fd = _open(macPath.c_str(), O_RDWR | O_CREAT | O_EXCL);
  if (fd < 0) return E_FAIL;
  std::vector<unsigned char> bytes(DAT_DATA_START);
  std::memcpy(bytes.data(), DAT_TAG, DAT_TAG_SIZE);
  // A default record carries DAT_FREE_ID, so the loop marks the whole directory free.
  const DAT_RECORD free;
  for (uint32_t i = 0; i < DAT_RECORD_COUNT; ++i)
    writeDatRecord(free, bytes.data() + DAT_TAG_SIZE + i * DAT_RECORD_SIZE);
  const bool ok = writeAll(fd, bytes.data(), bytes.size());
  ::close(fd);
  return ok ? S_OK : E_FAIL;
}

HRESULT enFileSystemManager::AddResource(unsigned long id, const char* path) {
  if (!path || std::strlen(path) >= DAT_NAME_SIZE) return E_FAIL;
  const int in = _open(path, O_RDONLY);
  if (in < 1) {
    if (in == 0) ::close(in);
    return E_FAIL;
  }
  const long length = regularLength(in);
  // Sizes and offsets are stored in 32 bits, so a longer file cannot be described by a record.
  if (length < 0 || length > static_cast<long>(UINT32_MAX)) {
    ::close(in);
    return E_FAIL;
  }
  std::vector<unsigned char> bytes(static_cast<size_t>(length));
  const bool readOk = bytes.empty() || readAt(in, bytes.data(), bytes.size(), 0);
  ::close(in);
  if (!readOk) return E_FAIL;
  if (mSlotsUsed == 0) return E_FAIL;

  int chosen = -1;
  uint32_t index = 0;
  // Slots are searched in opening order, and the records are read from the file itself, because
  // the table in memory does not hold free ones.
  for (int s = 0; s < mSlotsUsed && chosen < 0; ++s) {
    if (mSlots[s] < 0) continue;
    unsigned char raw[DAT_RECORD_SIZE];
    for (uint32_t i = 0; i < DAT_RECORD_COUNT; ++i) {
      if (!readAt(mSlots[s], raw, sizeof raw,
                  DAT_TAG_SIZE + static_cast<off_t>(i) * DAT_RECORD_SIZE))
        break;
      if (getLE32(raw) == DAT_FREE_ID) {
        chosen = mSlots[s];
        index = i;
        break;
      }
    }
  }
  if (chosen < 0) return E_FAIL;

  // The old end of the file becomes the record's offset, and the seek also places the descriptor
  // for writeAll.
  const off_t end = ::lseek(chosen, 0, SEEK_END);
  if (end < 0 || static_cast<uint64_t>(end) + bytes.size() > UINT32_MAX) return E_FAIL;
  // The data goes in before its record, so a failed write leaves the directory record free.
  if (!writeAll(chosen, bytes.data(), bytes.size())) return E_FAIL;

  DAT_RECORD record;
  record.id = static_cast<uint32_t>(id);
  record.offset = static_cast<uint32_t>(end);
  record.size = static_cast<uint32_t>(bytes.size());
  // The name starts zero-filled and at most 47 characters are copied, so a terminator remains.
  std::strncpy(record.name, path, DAT_NAME_SIZE - 1);
  AddRecord(&record, chosen);
  unsigned char raw[DAT_RECORD_SIZE];
  writeDatRecord(record, raw);
  if (::pwrite(chosen, raw, sizeof raw,
               DAT_TAG_SIZE + static_cast<off_t>(index) * DAT_RECORD_SIZE) !=
      static_cast<ssize_t>(sizeof raw))
    return E_FAIL;
  return S_OK;
}

HRESULT enFileSystemManager::GetAllID(DAT_RECORD*** records, unsigned long* count) {
  unsigned long n = 0;
  for (Entry* head : mBuckets)
    for (Entry* e = head; e; e = e->next) ++n;
  *count = n;
  *records = nullptr;
  if (n == 0) return S_OK;
  auto** out = new DAT_RECORD*[n];
  // Filled from the last index down: within a bucket older entries come first, so a shadowed
  // record precedes the one that hides it. The pointers lead into the manager's entries.
  unsigned long k = n;
  for (Entry* head : mBuckets)
    for (Entry* e = head; e; e = e->next) out[--k] = &e->record;
  *records = out;
  return S_OK;
}

}  // namespace Windows
