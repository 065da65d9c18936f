// Writer of the engine's ".dat" archives.
#include "lib/datwriter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/resource/datarchive.h"
#include "platform/base/files.h"

namespace fs = std::filesystem;

namespace Tools {

namespace {

// The archive manager opened on exactly one archive. Its pattern is the
// archive's own absolute path in Windows form.
std::unique_ptr<Windows::enFileSystemManager> openOne(const std::string& archive) {
  // The path is made absolute because addNames later changes the working folder, which would alter
  // the meaning of a relative one.
  std::string pattern = fs::absolute(archive).string();
  std::replace(pattern.begin(), pattern.end(), '/', '\\');
  return std::make_unique<Windows::enFileSystemManager>(pattern.c_str());
}

// Runs body with the working folder set to folder, then restores it.
template <class Body>
bool inFolder(const std::string& folder, std::string* error, Body&& body) {
  std::error_code ec;
  // The old folder is read before the change, since it is needed to go back.
  const fs::path old = fs::current_path(ec);
  fs::current_path(folder, ec);
  if (ec) {
    *error = folder + ": " + ec.message();
    return false;
  }
  // The result is held until the folder is restored, so a failing body also returns to the old
  // one.
  const bool ok = body();
  fs::current_path(old, ec);
  return ok;
}

bool addNames(Windows::enFileSystemManager& manager, const std::string& folder,
              std::vector<std::string> names, std::string* error) {
  // FilesUnder reports failure only through the error text, so *error must be empty on entry or a
  // good listing would count as failed.
  if (names.empty()) {
    names = FilesUnder(folder, error);
    if (!error->empty()) return false;
  }
  // New ids start one above the highest in use: records 1, 2 and 7 give 8, and an empty archive
  // gives 1. Gaps are not filled.
  unsigned long nextId = 1;
  {
    Windows::DAT_RECORD** records = nullptr;
    unsigned long count = 0;
    manager.GetAllID(&records, &count);
    for (unsigned long i = 0; i < count; ++i)
      nextId = std::max<unsigned long>(nextId, records[i]->id + 1ul);
    // Only the array of pointers is freed here, not the records it points to.
    delete[] records;
  }
  // AddResource gets one name both to open the file and to store it, so the working folder must be
  // the source folder for relative names to work.
  return inFolder(folder, error, [&] {
    for (const std::string& name : names) {
      // The name field also needs room for its ending zero, so a name of exactly DAT_NAME_SIZE
      // characters is refused.
      if (name.size() >= Windows::DAT_NAME_SIZE) {
        *error = name + ": name longer than " + std::to_string(Windows::DAT_NAME_SIZE - 1) +
                 " characters";
        return false;
      }
      if (!Quarn::checkReadableFile(name.c_str(), error)) {
        *error = folder + ": " + *error;
        return false;
      }
      // A failure stops at this file, and those added before it stay in the archive.
      if (manager.AddResource(nextId++, name.c_str()) != Windows::S_OK) {
        *error = name + ": cannot be read, or the archive is full or not writable";
        return false;
      }
    }
    return true;
  });
}

}  // namespace

std::vector<std::string> FilesUnder(const std::string& folder, std::string* error) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error code form does not throw on a folder that cannot be read; the walk ends and the
  // reason is reported below.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) names.push_back(fs::relative(it->path(), folder).generic_string());
  }
  if (ec) *error = folder + ": " + ec.message();
  // Directory order is not specified, so sorting makes the order of records and their ids
  // repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool CreateDat(const std::string& archive, std::string* error) {
  Windows::enFileSystemManager maker("");
  if (maker.CreateFileA(fs::absolute(archive).c_str()) != Windows::S_OK) {
    *error = archive + ": exists already or cannot be created";
    return false;
  }
  return true;
}

bool PackDat(const std::string& archive, const std::string& folder,
             const std::vector<std::string>& names, std::string* error) {
  // When the archive already exists this returns before the removal below, so a file that was
  // there before is not deleted.
  if (!CreateDat(archive, error)) return false;
  if (AddToDat(archive, folder, names, error)) return true;
  // The archive is this call's own: a failure leaves none.
  std::error_code ec;
  fs::remove(archive, ec);
  return false;
}

bool AddToDat(const std::string& archive, const std::string& folder,
              const std::vector<std::string>& names, std::string* error) {
  // Unlike PackDat, a failure here leaves the archive in place with whatever was already added.
  auto manager = openOne(archive);
  if (manager->archiveCount() != 1 || !manager->looseFolder()) {
    *error = archive + ": not found";
    return false;
  }
  return addNames(*manager, folder, names, error);
}

bool ListDat(const std::string& archive, std::vector<DatEntry>* entries, std::string* error) {
  if (!Quarn::checkReadableFile(archive.c_str(), error)) return false;
  std::ifstream in(archive, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    *error = archive + ": cannot be read";
    return false;
  }
  if (bytes.size() < Windows::DAT_TAG_SIZE ||
      std::memcmp(bytes.data(), Windows::DAT_MARKER, 4) != 0) {
    *error = archive + ": not an archive";
    return false;
  }
  // The loop below reads every directory slot straight from the bytes, so the whole directory must
  // be present first.
  if (bytes.size() < Windows::DAT_DATA_START) {
    *error = archive + ": directory cut short";
    return false;
  }
  // Cleared only after the header checks; a bad record later leaves the entries read before it.
  entries->clear();
  for (uint32_t i = 0; i < Windows::DAT_RECORD_COUNT; ++i) {
    Windows::DAT_RECORD r;
    const bool named =
        Windows::readDatRecord(reinterpret_cast<const unsigned char*>(bytes.data()) +
                                   Windows::DAT_TAG_SIZE + i * Windows::DAT_RECORD_SIZE,
                               &r);
    // A free slot is skipped and does not end the list, so used records after a gap are still
    // found.
    if (r.id == Windows::DAT_FREE_ID) continue;
    // The game's reader refuses what it cannot serve; so does the list.
    if (const char* fault = Windows::datRecordFault(r, named, bytes.size())) {
      *error = archive + ": record " + std::to_string(i) + " " + fault;
      return false;
    }
    entries->push_back({r.id, r.offset, r.size, r.name});
  }
  return true;
}

bool ExtractDat(const std::string& archive, const std::string& name, std::string* bytes,
                std::string* error) {
  if (!Quarn::checkReadableFile(archive.c_str(), error)) return false;
  auto manager = openOne(archive);
  // The name is looked up only when exactly one archive opened, so the record can come from no
  // other.
  if (manager->archiveCount() != 1 || !manager->Find(name.c_str())) {
    *error = name + ": not in " + archive;
    return false;
  }
  // Read from the archive itself, never from a loose file beside it.
  Windows::DAT_RECORD* r = manager->Find(name.c_str());
  std::ifstream in(archive, std::ios::binary);
  // The buffer takes the stored size, and a read that ends early counts as failure, so a shortened
  // file is not passed off as a whole one.
  bytes->assign(r->size, '\0');
  in.seekg(r->offset);
  if (!in.read(bytes->data(), r->size)) {
    *error = name + ": cut short in " + archive;
    return false;
  }
  return true;
}

}  // namespace Tools
