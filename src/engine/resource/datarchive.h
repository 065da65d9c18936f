// The data archives: one manager that serves a file by name from the
// loose-file folder or from the packed ".dat" archives in it, and builds
// archives. Archive layout (little-endian):
//   "XDAT", then DAT_RECORD_COUNT directory records of DAT_RECORD_SIZE bytes
//   (id, offset from the archive's start, size, 48-byte zero-ended name; id
//   DAT_FREE_ID marks a free record), then the files' data.
#pragma once

#include <cstdint>

#include "platform/win32/wintypes.h"

namespace Windows {

constexpr char DAT_TAG[4] = {'X', 'D', 'A', 'T'};
constexpr uint32_t DAT_TAG_SIZE = 4;
constexpr uint32_t DAT_NAME_SIZE = 48;
constexpr uint32_t DAT_RECORD_SIZE = 60;
constexpr uint32_t DAT_RECORD_COUNT = 4096;
constexpr uint32_t DAT_DIRECTORY_SIZE = DAT_RECORD_SIZE * DAT_RECORD_COUNT;
constexpr uint32_t DAT_DATA_START = DAT_TAG_SIZE + DAT_DIRECTORY_SIZE;
constexpr uint32_t DAT_FREE_ID = 0xFFFFFFFFu;
constexpr uint32_t DAT_BUCKET_COUNT = 2048;
constexpr uint32_t DAT_MAX_ARCHIVES = 32;

// The tag of every archive.
extern const char* DAT_MARKER;

struct DAT_RECORD {
  uint32_t id = DAT_FREE_ID;
  uint32_t offset = 0;
  uint32_t size = 0;
  char name[DAT_NAME_SIZE] = {};
};

// Serialises a record as its 60 little-endian bytes, and back. readDatRecord
// fails (false) on a name without a terminator inside its 48 bytes.
void writeDatRecord(const DAT_RECORD& record, unsigned char* out);
bool readDatRecord(const unsigned char* in, DAT_RECORD* record);
// Why a used record, read with readDatRecord's result named, is refused in an
// archive of length bytes: "has no name end" or "lies past the end"; null when
// it is served.
const char* datRecordFault(const DAT_RECORD& record, bool named, uint64_t length);

class enFileSystemManager {
 public:
  // Opens every archive matching the pattern (such as "data\*.dat") in
  // ascending byte order of their full paths; a later one shadows an earlier
  // one. The pattern's folder is the loose-file folder.
  explicit enFileSystemManager(const char* pattern);
  enFileSystemManager(const enFileSystemManager&) = delete;
  enFileSystemManager& operator=(const enFileSystemManager&) = delete;
  virtual ~enFileSystemManager();

  // Opens the archive into the next slot; its records replace records of the
  // same name. 1 when it opened and carries the tag, else 0.
  int OpenOverridesFile(const char* path);
  // Opens one archive into the slot and enters its records. 1 on success; 0
  // when it cannot be opened, lacks the tag or its directory is cut short.
  int OpenResourceFile(const char* path, int slot, bool overrides);
  // The whole file, loose file first, then the archives (a missing "x.dds"
  // retries "x.tga" in the archives). A loose file is one plain name in the
  // loose-file folder, or "../folder/name" (two to four plain parts) in a
  // folder beside it. S_OK with a new[] buffer the caller
  // deletes, or E_FAIL with null and 0.
  HRESULT FindResourceA(const char* name, unsigned char** data, unsigned long* size);
  // The record found first under the name (any letter case), or null.
  DAT_RECORD* Find(const char* name);
  // Enters a copy of the record bound to the archive handle; S_OK.
  HRESULT AddRecord(const DAT_RECORD* record, int handle);
  // A new empty archive; E_FAIL when the file exists or cannot be written.
  HRESULT CreateFileA(const char* path);
  // Stores the file at path, under path as its name, in the first open
  // archive with a free record. E_FAIL for a name of 48 characters or more, an
  // unreadable file or one that is not a regular file (a folder, a device),
  // no archive or no free record.
  HRESULT AddResource(unsigned long id, const char* path);
  // A new[] array of every record (the caller deletes the array only); null
  // and 0 when there are none. S_OK.
  HRESULT GetAllID(DAT_RECORD*** records, unsigned long* count);

  int archiveCount() const { return mSlotsUsed; }
  const char* looseFolder() const { return mFolder; }

 private:
  struct Entry {
    DAT_RECORD record;
    int handle = -1;
    Entry* next = nullptr;
  };

  Entry* findEntry(const char* name);
  bool readLoose(const char* name, unsigned char** data, unsigned long* size);

  Entry* mBuckets[DAT_BUCKET_COUNT] = {};
  int mSlots[DAT_MAX_ARCHIVES];
  int mSlotsUsed = 0;
  char* mFolder = nullptr;
};

}  // namespace Windows
