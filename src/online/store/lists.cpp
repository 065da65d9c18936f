// The files in the root of the local store: the broken and finished lists,
// the player, message, challenge and games lists, the clock offset, the
// account summary; and replay files.
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "online/base/onlinetime.h"
#include "online/base/session.h"
#include "online/store/clientstorage.h"
#include "online/store/storefiles.h"
#include "platform/base/files.h"
#include "platform/base/logging.h"

QN_FILE_LOGGER(listLog);

namespace Windows::Online {
namespace fs = storefiles;

namespace {

// The word is added after those already there, with no check for duplicates: a game added twice is
// reported twice until the list is removed.
bool AppendWord(const char* file, int32_t value) {
  BYTE b[4];
  PutLE(b, value);
  return fs::Append(fs::RootFile(file), b, sizeof(b), XClientStorage::MAX_FILE_SIZE);
}

// Every whole word of a numbers list; 1 also without the file.
int ReadWords(const char* file, myList<int>& out) {
  const std::string path = fs::RootFile(file);
  std::vector<BYTE> bytes;
  // An unreadable file also gives 1 and appends nothing, so callers cannot tell it from an empty
  // list.
  if (!fs::Exists(path) || !fs::ReadAll(path, bytes, XClientStorage::MAX_FILE_SIZE)) return 1;
  if (bytes.size() % 4)
    listLog.warn("%s: %zu trailing bytes ignored", path.c_str(), bytes.size() % 4);
  // With 10 bytes the words at 0 and 4 are taken and the last 2 bytes are left out.
  for (size_t at = 0; at + 4 <= bytes.size(); at += 4) out.push_back(GetLE<int32_t>(&bytes[at]));
  return 1;
}

// Reads a single 32-bit word file; false when missing or short.
bool ReadWord(const char* file, int32_t& value) {
  const std::string path = fs::RootFile(file);
  FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!f) return false;
  BYTE b[4];
  const bool whole = std::fread(b, 1, 4, f) == 4;
  std::fclose(f);
  if (!whole)
    listLog.error("%s: shorter than its 4 bytes", path.c_str());
  else
    value = GetLE<int32_t>(b);
  return whole;
}

bool WriteWord(const char* file, int32_t value) {
  BYTE b[4];
  PutLE(b, value);
  return fs::Rewrite(fs::RootFile(file), b, sizeof(b));
}

// Encodes the records after `header` bytes and rewrites the file.
template <class R>
int WriteList(const char* file, const myList<R>& list, const std::vector<BYTE>& header = {}) {
  std::vector<BYTE> bytes(header);
  // The buffer gets its full size before encoding, because Encode writes straight into it. A
  // 4-byte header and 3 records take 4 + 3 * SIZE bytes. An empty list still rewrites the file,
  // leaving just the header, if there is one.
  bytes.resize(header.size() + list.size() * R::SIZE);
  BYTE* at = bytes.data() + header.size();
  for (const R& r : list) {
    Encode(r, at);
    at += R::SIZE;
  }
  return fs::Rewrite(fs::RootFile(file), bytes.data(), bytes.size()) ? 1 : 0;
}

// Decodes every whole record from `from` onwards.
template <class R>
void DecodeList(const std::vector<BYTE>& bytes, size_t from, myList<R>& out) {
  // The bound asks for a whole record from the current place, so a partial one at the end is never
  // decoded.
  for (size_t at = from; at + R::SIZE <= bytes.size(); at += R::SIZE) {
    R r;
    Decode(&bytes[at], r);
    out.push_back(r);
  }
}

// The bytes of a records list for its restore: false with the list
// unchanged when the file is missing; otherwise the list is emptied and the
// result tells whether the file could be read.
template <class R>
bool LoadListFile(const std::string& path, myList<R>& list, std::vector<BYTE>& bytes, bool& read) {
  read = false;
  if (!fs::Exists(path)) return false;
  // Clearing comes before reading, so an existing file that cannot be read leaves an empty list,
  // not the old entries. The flag tells that case from a successful read.
  list.clear();
  read = fs::ReadAll(path, bytes, XClientStorage::MAX_FILE_SIZE);
  return true;
}

// The player list's bytes; false (logged) when missing, unreadable or of a
// size that is not a whole number of records.
bool ReadPlayerList(std::vector<BYTE>& bytes, bool& missing) {
  const std::string path = fs::RootFile(XClientStorage::PLAYER_LIST_FILE);
  // Missing is reported apart from damaged because RestorePlayersList keeps the caller's list only
  // when there is no file.
  missing = !fs::Exists(path);
  if (missing || !fs::ReadAll(path, bytes, XClientStorage::MAX_FILE_SIZE)) return false;
  // Unlike the message list, where a partial last record is skipped, any remainder here refuses
  // the whole file.
  if (bytes.size() % PLAYER6_RECORD::SIZE) {
    listLog.error("%s: %zu bytes are not whole player records", path.c_str(), bytes.size());
    return false;
  }
  return true;
}

// (now - t) / 86400 in signed 32-bit arithmetic, t the stored word.
bool PlayerListAge(int32_t& days) {
  int32_t stamp = 0;
  if (!ReadWord(XClientStorage::PLAYER_LIST_TIME_FILE, stamp)) return false;
  // Unsigned subtraction wraps around without undefined behaviour, and the cast below brings the
  // sign back. A difference of 200000 seconds gives 2 days; a stamp 100 seconds ahead of the clock
  // gives -100, which truncates to 0 days.
  const uint32_t diff = static_cast<uint32_t>(Now()) - static_cast<uint32_t>(stamp);
  days = static_cast<int32_t>(diff) / 86400;
  return true;
}

}  // namespace

int XClientStorage::AddToBroken(int gameId) {
  return AppendWord(BROKEN_FILE, gameId) ? 1 : 0;
}
int XClientStorage::GetBrokenList(myList<int>& games) {
  return ReadWords(BROKEN_FILE, games);
}
int XClientStorage::RemoveBrokenList() {
  return fs::Remove(fs::RootFile(BROKEN_FILE)) ? 1 : 0;
}
int XClientStorage::AddToFinishList(int gameId) {
  return AppendWord(FINISH_FILE, gameId) ? 1 : 0;
}
int XClientStorage::GetFinishList(myList<int>& games) {
  return ReadWords(FINISH_FILE, games);
}
int XClientStorage::RemoveFinishList() {
  return fs::Remove(fs::RootFile(FINISH_FILE)) ? 1 : 0;
}

int XClientStorage::UpdateLastRefreshTime() {
  return WriteWord(PLAYER_LIST_TIME_FILE, static_cast<int32_t>(static_cast<uint32_t>(Now()))) ? 1
                                                                                              : 0;
}

int XClientStorage::IsShouldUpdatePlayerList() {
  int32_t days = 0;
  // The result is 0 only when the stamp could be read and the age is below the limit. An age of 6
  // days and 23 hours counts as 6 and gives 0; 7 full days give 1.
  return PlayerListAge(days) && days < PLAYER_LIST_MAX_AGE_DAYS ? 0 : 1;
}

int XClientStorage::GetLastPlayerListUpdate() {
  int32_t days = 0;
  // 0 can mean stored today or no readable stamp; IsShouldUpdatePlayerList tells the two apart.
  return PlayerListAge(days) ? days : 0;
}

int XClientStorage::StorePlayersList(const myList<PLAYER6_RECORD>& list) {
  if (!WriteList(PLAYER_LIST_FILE, list)) return 0;
  // The stamp follows a successful write, so a failed one does not make the old list look fresh. A
  // failure to write the stamp itself does not change the result.
  UpdateLastRefreshTime();
  return 1;
}

int XClientStorage::RestorePlayersList(myList<PLAYER6_RECORD>& list) {
  std::vector<BYTE> bytes;
  bool missing = false;
  const bool good = ReadPlayerList(bytes, missing);
  if (missing) return 0;
  // The list is emptied between the two tests: a missing file has already returned with it
  // untouched, while a damaged one leaves it empty.
  list.clear();
  if (!good) return 0;
  DecodeList(bytes, 0, list);
  return 1;
}

int XClientStorage::GetPlayerInfo(const char* alias, PLAYER6_RECORD& record) {
  std::vector<BYTE> bytes;
  bool missing = false;
  // Each lookup reads the whole file again, so a caller with many aliases does better to restore
  // the list once.
  if (!alias || !ReadPlayerList(bytes, missing)) return 0;
  for (size_t at = 0; at + PLAYER6_RECORD::SIZE <= bytes.size(); at += PLAYER6_RECORD::SIZE) {
    PLAYER6_RECORD r;
    Decode(&bytes[at], r);
    // The comparison is case-sensitive and the first match wins. The caller's record is written
    // only on a match.
    if (std::strcmp(r.alias, alias) == 0) {
      record = r;
      return 1;
    }
  }
  return 0;
}

int XClientStorage::StoreMessageList(const myList<MESSAGE2_RECORD>& list) {
  return WriteList(MESSAGE_LIST_FILE, list);
}

int XClientStorage::RestoreMessageList(myList<MESSAGE2_RECORD>& list) {
  const std::string path = fs::RootFile(MESSAGE_LIST_FILE);
  std::vector<BYTE> bytes;
  bool read = false;
  if (!LoadListFile(path, list, bytes, read) || !read) return 0;
  if (bytes.size() % MESSAGE2_RECORD::SIZE)
    listLog.warn("%s: a partial record at the end is ignored", path.c_str());
  DecodeList(bytes, 0, list);
  return 1;
}

int XClientStorage::StoreChallengeList(const myList<CHALLENGE3_RECORD>& list) {
  std::vector<BYTE> header(4);
  // The size works as a format mark: if the record's size changes, RestoreChallengeList refuses
  // files written with the former one.
  PutLE(header.data(), static_cast<int32_t>(CHALLENGE3_RECORD::SIZE));
  return WriteList(CHALLENGE_LIST_FILE, list, header);
}

int XClientStorage::RestoreChallengeList(myList<CHALLENGE3_RECORD>& list) {
  const std::string path = fs::RootFile(CHALLENGE_LIST_FILE);
  std::vector<BYTE> bytes;
  bool read = false;
  if (!LoadListFile(path, list, bytes, read) || !read) return 0;
  // The length is tested first so that the header word is read only when its 4 bytes exist. The
  // list has already been emptied at this point.
  if (bytes.size() < 4 || GetLE<int32_t>(bytes.data()) != CHALLENGE3_RECORD::SIZE) {
    listLog.error("%s: the header does not name the challenge record's size", path.c_str());
    return 0;
  }
  DecodeList(bytes, 4, list);
  return 1;
}

int XClientStorage::StoreGamesList(const myList<GAME_RECORD>& list) {
  return WriteList(GAMES_LIST_FILE, list);
}

int XClientStorage::RestoreGamesList(myList<GAME_RECORD>& list) {
  myList<int> games;
  GetAvailGames(games, GAME_STATUS_ALL, false);
  for (int id : games) {
    GAME_RECORD r;
    // A record that can no longer be read since the listing is left out and does not fail the
    // call.
    if (RestoreGR(static_cast<uint32_t>(id), r)) list.push_back(r);
  }
  return 1;
}

int XClientStorage::DestroyLocalLists() {
  // The player list and its stamp, the broken and finished lists, the clock offset and the account
  // summary all stay. A file that is not there does not matter, as the results are ignored.
  for (const char* name : {GAMES_LIST_FILE, CHALLENGE_LIST_FILE, MESSAGE_LIST_FILE})
    fs::Remove(fs::RootFile(name));
  return 1;
}

int XClientStorage::SetServerTime(const int64_t* serverTime) {
  if (!serverTime) return 0;
  // Local 1000 and server 960 store 40, the sign ServerNow in deadlines.cpp relies on when it
  // subtracts. The difference is kept in 32 bits.
  return WriteWord(TIME_FILE, static_cast<int32_t>(Now() - *serverTime)) ? 1 : 0;
}

int XClientStorage::GetServerTime(int32_t& offset) {
  offset = 0;
  ReadWord(TIME_FILE, offset);
  return 1;
}

int XClientStorage::StorePlayeInfo(const PLAYER_LOGIN_INFO2& info) {
  const int64_t server = GetStandardTime(info.server_time);
  // The offset compares the summary's server time with the local clock at this moment, so the call
  // belongs right after the summary arrives; any delay is added to the offset. Its result does not
  // affect the return value.
  SetServerTime(&server);
  BYTE bytes[PLAYER_LOGIN_INFO2::SIZE];
  Encode(info, bytes);
  return fs::Rewrite(fs::RootFile(PLAYER_INFO_FILE), bytes, sizeof(bytes)) ? 1 : 0;
}

int XClientStorage::RestorePlayeInfo(PLAYER_LOGIN_INFO2& info) {
  // Clearing first means that a failed restore leaves zeros, not an earlier account's values.
  info = PLAYER_LOGIN_INFO2{};
  const std::string path = fs::RootFile(PLAYER_INFO_FILE);
  FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  BYTE bytes[PLAYER_LOGIN_INFO2::SIZE];
  const bool whole = std::fread(bytes, 1, sizeof(bytes), f) == sizeof(bytes);
  std::fclose(f);
  if (!whole) {
    listLog.error("%s: shorter than an account summary", path.c_str());
    return 0;
  }
  Decode(bytes, info);
  return 1;
}

int XClientStorage::CreateReplay(const char* path, REPLAY_DATA& replay) {
  if (!path || !*path) return 0;
  std::vector<BYTE> bytes(replay.header, replay.header + REPLAY_DATA::HEADER_SIZE);
  for (XMemoryStream* s : {&replay.stream1, &replay.stream2}) {
    const size_t at = bytes.size();
    bytes.resize(at + 4 + static_cast<size_t>(s->Size()));
    // The address is taken after the resize, since growing the vector may move its bytes. A stream
    // of 10 bytes adds 14: the size word, then the content.
    PutLE(&bytes[at], static_cast<int32_t>(s->Size()));
    const int keep = s->Position();
    s->Seek(0, XSEEK_BEGIN);
    // An empty stream is not read, which also avoids forming a reference past the vector's end.
    const int read = s->Size() == 0 || s->Read(&bytes[at + 4], s->Size());
    // The caller's position is put back even when the read failed, before the early return.
    s->Seek(keep, XSEEK_BEGIN);
    if (!read) return 0;
  }
  std::string error;
  if (!Quarn::writeFileAtomically(path, bytes.data(), bytes.size(), 0644, &error)) {
    listLog.error("%s", error.c_str());
    return 0;
  }
  return 1;
}

int XClientStorage::RestoreReplay(const char* path, REPLAY_DATA& replay) {
  std::vector<BYTE> bytes;
  if (!path || !fs::ReadAll(path, bytes, MAX_FILE_SIZE)) return 0;
  if (bytes.size() < REPLAY_DATA::HEADER_SIZE) return 0;
  // The replay is filled as the file is parsed, so a failure further on can leave the new header
  // and perhaps the first stream in place. Use the data only after a result of 1.
  std::memcpy(replay.header, bytes.data(), REPLAY_DATA::HEADER_SIZE);
  size_t at = REPLAY_DATA::HEADER_SIZE;
  for (XMemoryStream* s : {&replay.stream1, &replay.stream2}) {
    // The subtraction cannot wrap, because the checks keep the offset from passing the file's
    // size.
    if (bytes.size() - at < 4) return 0;
    const int32_t size = GetLE<int32_t>(&bytes[at]);
    at += 4;
    // The negative test must come first, as the cast would turn -1 into a huge number. With 20
    // bytes left, a size of 20 passes and 21 fails.
    if (size < 0 || static_cast<size_t>(size) > bytes.size() - at) {
      listLog.error("%s: a stream of %d bytes passes the file's end", path, size);
      return 0;
    }
    // The bytes go in at the stream's present position and nothing is cleared here, so the caller
    // should pass a REPLAY_DATA with empty streams.
    if (size > 0) s->Write(&bytes[at], size);
    s->Seek(0, XSEEK_BEGIN);
    at += static_cast<size_t>(size);
  }
  // Bytes after the second stream are ignored.
  return 1;
}

}  // namespace Windows::Online
