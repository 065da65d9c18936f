// The game folders of the local store: record, country list, script,
// history, the turn packets and the just-arrived marker, and the listing of
// stored games.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "online/base/onlinetime.h"
#include "online/store/clientstorage.h"
#include "online/store/storefiles.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/data/packet.h"
#include "rules/data/securefile.h"

QN_FILE_LOGGER(folderLog);

namespace Windows::Online {
namespace fs = storefiles;

namespace {

// The buffer must hold 260 bytes whatever the path's length, because strncpy fills the rest with
// zeros. An empty path gives an empty buffer and 0.
int CopyPath(const std::string& path, char* buffer) {
  std::strncpy(buffer, path.c_str(), 259);
  // strncpy adds no terminator when the path has 259 characters or more, so it is set here; a
  // longer path is cut.
  buffer[259] = 0;
  return path.empty() ? 0 : 1;
}

// The whole content of a stream, from its start; the position is kept.
bool StreamBytes(XStream* s, std::vector<BYTE>& out) {
  out.clear();
  XMemoryStream copy;
  if (s->Size() > 0 && !s->CopyTo(&copy)) return false;
  out.resize(static_cast<size_t>(copy.Size()));
  // Copying leaves the position at the end, so without this seek the read would find nothing.
  copy.Seek(0, XSEEK_BEGIN);
  return out.empty() || copy.Read(out.data(), static_cast<int>(out.size()));
}

}  // namespace

int XClientStorage::GetNetPath(char* buffer) {
  return CopyPath(fs::Root(), buffer);
}

int XClientStorage::isGameExist(int gameId) {
  // A whole record can be read exactly when the file holds its bytes.
  const std::string path = fs::GameFile(gameId, INFO_FILE);
  // The size alone does not show that the file may be opened, hence the access test. A larger file
  // counts too, as RestoreGR reads only the first record's bytes.
  return fs::FileSize(path) >= GAME_RECORD::SIZE && ::access(path.c_str(), R_OK) == 0 ? 1 : 0;
}

int XClientStorage::CreateGame(int gameId) {
  const std::string folder = fs::GameFolder(gameId);
  // An existing folder is as good as a new one. Any other failure is only logged and the result
  // stays 1; a caller learns of it when StoreGR finds no folder and returns 0.
  if (!folder.empty() && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    folderLog.error("Cannot create %s: %s", folder.c_str(), std::strerror(errno));
  return 1;
}

int XClientStorage::Destroy(int gameId) {
  // Without info.bin the game drops out of isGameExist and the listings, even if its folder stays.
  // script.bin and just.in are not removed here, and rmdir refuses a folder that still holds
  // either.
  for (const char* name : {COUNTRY_FILE, INFO_FILE, IN_PACKET_FILE, OUT_PACKET_FILE, HISTORY_FILE})
    fs::Remove(fs::GameFile(gameId, name));
  const std::string folder = fs::GameFolder(gameId);
  if (!folder.empty()) ::rmdir(folder.c_str());  // only when empty
  return 1;
}

int XClientStorage::StoreGR(uint32_t gameId, const GAME_RECORD& record) {
  const std::string folder = fs::GameFolder(static_cast<int>(gameId));
  struct stat st {};
  // The folder is not made here, so CreateGame has to come before the first StoreGR of a game.
  if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  BYTE bytes[GAME_RECORD::SIZE];
  Encode(record, bytes);
  return fs::Rewrite(folder + "/" + INFO_FILE, bytes, sizeof(bytes)) ? 1 : 0;
}

int XClientStorage::RestoreGR(uint32_t gameId, GAME_RECORD& record) {
  const std::string path = fs::GameFile(static_cast<int>(gameId), INFO_FILE);
  const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  BYTE bytes[GAME_RECORD::SIZE];
  size_t got = 0;
  // A read may deliver fewer bytes than asked, so the loop goes on until the record is full. An
  // interrupted call is repeated; the end of the file or another error stops it with got too
  // small.
  while (got < sizeof(bytes)) {
    const ssize_t n = ::read(fd, bytes + got, sizeof(bytes) - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got != sizeof(bytes)) {
    folderLog.error("%s: shorter than a game record", path.c_str());
    return 0;
  }
  // Decoding waits until all bytes are there, which is what keeps the caller's record unchanged on
  // failure.
  Decode(bytes, record);
  return 1;
}

int XClientStorage::StoreCountryList(int gameId, const void* data, int length) {
  const std::string path = fs::GameFile(gameId, COUNTRY_FILE);
  // A null pointer is accepted only with length 0, which stores an empty content.
  if (path.empty() || length < 0 || (!data && length > 0)) return 0;
  XMemoryStream content;
  if (length > 0) content.Write(data, length);
  content.Seek(0, XSEEK_BEGIN);
  return XSecureFile::Encode(&content, path.c_str());
}

int XClientStorage::RestoreCountryList(int gameId, XCountryList& list) {
  const std::string path = fs::GameFile(gameId, COUNTRY_FILE);
  // A missing file returns 0 without a log line, while a file that fails to decode or restore is
  // logged.
  if (path.empty() || !fs::Exists(path)) return 0;
  XMemoryStream content;
  std::string error;
  if (!XSecureFile::Decode(&content, path.c_str(), &error)) {
    folderLog.error("%s", error.c_str());
    return 0;
  }
  content.Seek(0, XSEEK_BEGIN);
  if (!list.Restore(&content)) {
    folderLog.error("%s: the country list cannot be restored", path.c_str());
    return 0;
  }
  return 1;
}

int XClientStorage::StoreScript(int gameId, const void* data, int length) {
  if (length < 0 || (!data && length > 0)) return 0;
  return fs::Rewrite(fs::GameFile(gameId, SCRIPT_FILE), data, static_cast<size_t>(length)) ? 1 : 0;
}

int XClientStorage::GetScriptPath(int gameId, char* buffer) {
  const std::string path = fs::GameFile(gameId, SCRIPT_FILE);
  // The path is handed out even when the file does not exist, so a 0 result can still come with a
  // filled buffer. An empty script counts as existing.
  CopyPath(path, buffer);
  return fs::FileSize(path) >= 0 ? 1 : 0;
}

int XClientStorage::PutInPack(int gameId, XPacket* packet) {
  const std::string path = fs::GameFile(gameId, IN_PACKET_FILE);
  // A waiting packet blocks the next one until DelInPack removes it, so an unplayed turn is not
  // lost.
  if (path.empty() || !packet || fs::Exists(path)) return 0;
  XMemoryStream form;
  // The packet is packed in memory first, so a packing failure leaves no packet.in behind.
  if (!packet->PackToStream(&form)) return 0;
  std::vector<BYTE> bytes;
  if (!StreamBytes(&form, bytes)) return 0;
  return fs::Rewrite(path, bytes.data(), bytes.size()) ? 1 : 0;
}

int XClientStorage::GetInPack(int gameId, XPacket* packet) {
  const std::string path = fs::GameFile(gameId, IN_PACKET_FILE);
  if (!fs::Exists(path)) return 0;
  // Without a packet the call only asks whether the file exists; EnumInPack uses it that way.
  if (!packet) return 1;
  std::vector<BYTE> bytes;
  if (!fs::ReadAll(path, bytes, MAX_FILE_SIZE)) return 0;
  XMemoryStream form;
  if (!bytes.empty()) form.Write(bytes.data(), static_cast<int>(bytes.size()));
  form.Seek(0, XSEEK_BEGIN);
  const int result = packet->UnpackFromStream(&form);
  // Status -6 only adds a log line; the result returned is still that of the unpacking.
  if (packet->GetStatus() == -6) folderLog.error("%s: damaged packet", path.c_str());
  return result;
}

int XClientStorage::DelInPack(int gameId) {
  return fs::Remove(fs::GameFile(gameId, IN_PACKET_FILE)) ? 1 : 0;
}

int XClientStorage::PutOutPack(int gameId, XStream* content) {
  const std::string path = fs::GameFile(gameId, OUT_PACKET_FILE);
  if (path.empty() || !content || fs::Exists(path)) return 0;
  std::vector<BYTE> body;
  if (!StreamBytes(content, body)) return 0;
  // A body of 10 bytes makes a file of 14: the checksum in bytes 0 to 3, the body from 4. An empty
  // body still gives a file of 4 bytes, and the copy is skipped because an empty vector may have
  // no data pointer.
  std::vector<BYTE> file(OUT_PACKET_CHECK_SIZE + body.size());
  PutLE(file.data(), CRC32(body.data(), body.size()));
  if (!body.empty()) std::memcpy(file.data() + OUT_PACKET_CHECK_SIZE, body.data(), body.size());
  return fs::Rewrite(path, file.data(), file.size()) ? 1 : 0;
}

int XClientStorage::GetOutPack(int gameId, XStream* out) {
  const std::string path = fs::GameFile(gameId, OUT_PACKET_FILE);
  if (!fs::Exists(path)) return 0;
  if (!out) return 1;
  std::vector<BYTE> bytes;
  if (!fs::ReadAll(path, bytes, MAX_FILE_SIZE) || bytes.empty()) return 0;
  // The checksum is not compared here; it goes out ahead of the body, just as PutOutPack laid it
  // down.
  return out->Write(bytes.data(), static_cast<int>(bytes.size()));
}

int XClientStorage::DelOutPack(int gameId) {
  return fs::Remove(fs::GameFile(gameId, OUT_PACKET_FILE)) ? 1 : 0;
}

int XClientStorage::StoreTurn(int gameId, XStream* content) {
  if (!content) return 0;
  std::vector<BYTE> bytes;
  // The turn is gathered whole before the append, so a stream that cannot be read adds nothing to
  // the history.
  if (!StreamBytes(content, bytes)) return 0;
  return fs::Append(fs::GameFile(gameId, HISTORY_FILE), bytes.data(), bytes.size(), MAX_FILE_SIZE)
             ? 1
             : 0;
}

int XClientStorage::RewriteHistory(int gameId, const void* data, int length) {
  if (length < 0 || (!data && length > 0)) return 0;
  const bool written =
      fs::Rewrite(fs::GameFile(gameId, HISTORY_FILE), data, static_cast<size_t>(length));
  // Length 0 does empty the file but returns 0, so that result alone does not mean the write
  // failed.
  return written && length > 0 ? 1 : 0;
}

int XClientStorage::RestoreHistory(int gameId, XStream* out) {
  const std::string path = fs::GameFile(gameId, HISTORY_FILE);
  std::vector<BYTE> bytes;
  if (!out || !fs::Exists(path) || !fs::ReadAll(path, bytes, MAX_FILE_SIZE) || bytes.empty())
    return 0;
  return out->Write(bytes.data(), static_cast<int>(bytes.size()));
}

int XClientStorage::SetJustInGame(int gameId) {
  const std::string path = fs::GameFile(gameId, JUST_IN_FILE);
  // The marker holds its own path only to have some content; isJustInGame looks at nothing but the
  // file's existence.
  return fs::Rewrite(path, path.data(), path.size()) ? 1 : 0;
}

int XClientStorage::isJustInGame(int gameId) {
  return fs::Exists(fs::GameFile(gameId, JUST_IN_FILE)) ? 1 : 0;
}

int XClientStorage::ResJustInGame(int gameId) {
  return fs::Remove(fs::GameFile(gameId, JUST_IN_FILE)) ? 1 : 0;
}

int XClientStorage::GetAvailGames(myList<int>& games, GAME_STATUS, bool) {
  const std::string root = fs::Root();
  if (root.empty()) return 1;
  DIR* dir = ::opendir(root.c_str());
  if (!dir) return 1;
  while (const dirent* entry = ::readdir(dir)) {
    // Some file systems report no entry type, and a link may lead to a folder, so both go on to
    // stat, which follows links. Other types are skipped at once.
    if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) continue;
    if (entry->d_type != DT_DIR) {
      struct stat st {};
      const std::string path = root + entry->d_name;
      if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    }
    // Leading decimal digits; a name without any is 0.
    const long number = std::strtol(entry->d_name, nullptr, 10);
    // "000000042" gives 42. strtol would also accept leading spaces or a sign, so the first
    // character must itself be a digit. Zero and numbers beyond 32 bits are dropped before the
    // cast.
    if (number <= 0 || number > INT32_MAX || entry->d_name[0] < '0' || entry->d_name[0] > '9')
      continue;
    if (isGameExist(static_cast<int>(number))) games.push_back(static_cast<int>(number));
  }
  ::closedir(dir);
  return 1;
}

int XClientStorage::EnumInPack(myList<int>& games) {
  GetAvailGames(games, GAME_STATUS_ALL, false);
  // GetAvailGames appends, but the filter runs over the whole list, so numbers the caller had in
  // it before are dropped too when they have no packet.in.
  games.remove_if([](int id) { return !GetInPack(id, nullptr); });
  return 1;
}

int XClientStorage::EnumOutPack(myList<int>& games) {
  GetAvailGames(games, GAME_STATUS_ALL, false);
  // As in EnumInPack, entries already in the list are filtered along with the new ones.
  games.remove_if([](int id) { return !GetOutPack(id, nullptr); });
  return 1;
}

}  // namespace Windows::Online
