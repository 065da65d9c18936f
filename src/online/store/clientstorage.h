// The local store of online games under "./save/<logged player>/net/": one
// folder "%09d" per game (its record, country list, script, history and the
// turn packets in and out) and, in the root, the lists of broken and finished
// games, the player, message, challenge and games lists, the server clock
// offset and the account summary. Static calls, no state: every path is made
// afresh from the logged player name (Windows::Online::LoggedPlayerName).
//
// Integer results are 1 for success and 0 for failure unless a call says
// otherwise. Nothing here tells the user; failures are logged once. Every
// file that is rewritten goes through a temporary file and a rename, so a
// crash leaves the old file or the new one, never half of one.
#pragma once

#include <cstdint>

#include "online/records/records.h"
#include "rules/data/helpers.h"

namespace Windows {
struct RulesHooks;
class XCountryList;
class XPacket;
class XStream;
}  // namespace Windows

namespace Windows::Online {

class XClientStorage {
 public:
  // File names inside a game folder and in the root.
  static constexpr const char* INFO_FILE = "info.bin";
  static constexpr const char* COUNTRY_FILE = "cl.bin";
  static constexpr const char* SCRIPT_FILE = "script.bin";
  static constexpr const char* HISTORY_FILE = "history.bin";
  static constexpr const char* IN_PACKET_FILE = "packet.in";
  static constexpr const char* OUT_PACKET_FILE = "packet.out";
  static constexpr const char* JUST_IN_FILE = "just.in";
  static constexpr const char* BROKEN_FILE = "broken.bin";
  static constexpr const char* FINISH_FILE = "finish.bin";
  static constexpr const char* PLAYER_LIST_TIME_FILE = "pllt.bin";
  static constexpr const char* PLAYER_LIST_FILE = "pll.bin";
  static constexpr const char* MESSAGE_LIST_FILE = "msgl.bin";
  static constexpr const char* CHALLENGE_LIST_FILE = "chl2.bin";
  static constexpr const char* GAMES_LIST_FILE = "gml.bin";
  static constexpr const char* TIME_FILE = "time.bin";
  static constexpr const char* PLAYER_INFO_FILE = "pi.bin";
  // Size of the checksum word before the body of packet.out.
  static constexpr int OUT_PACKET_CHECK_SIZE = 4;
  // Largest file the store reads into memory (packets, histories, lists,
  // replay streams); a larger one is refused as damaged.
  static constexpr int64_t MAX_FILE_SIZE = 64LL * 1024 * 1024;
  // Days after which the stored player list is stale.
  static constexpr int PLAYER_LIST_MAX_AGE_DAYS = 7;

  // ---- Game folders ----

  // Writes "./save/<logged player>/net/" into buffer (at least 260 bytes);
  // 0, with an empty buffer, when no player is logged or the name is not a
  // safe folder name.
  static int GetNetPath(char* buffer);
  // 1 when the game's info.bin holds a whole record.
  static int isGameExist(int gameId);
  // Creates the game's folder (owner only) inside an existing root; 1 also
  // when it already exists or cannot be made.
  static int CreateGame(int gameId);
  // Removes cl.bin, info.bin, packet.in, packet.out and history.bin, then the
  // folder when it is empty; 1.
  static int Destroy(int gameId);
  // Rewrites info.bin with the record; 0 when the folder is missing.
  static int StoreGR(uint32_t gameId, const GAME_RECORD& record);
  // Reads info.bin; 0 when it is missing or shorter than a record (the
  // record is then unchanged).
  static int RestoreGR(uint32_t gameId, GAME_RECORD& record);
  // cl.bin: the country list's bytes in the scrambled container.
  static int StoreCountryList(int gameId, const void* data, int length);
  // 1 when cl.bin was decoded and the country list restored from it; 0 when
  // it is missing or damaged.
  static int RestoreCountryList(int gameId, XCountryList& list);
  static int StoreScript(int gameId, const void* data, int length);
  // Path of the game's script.bin into buffer (at least 260 bytes); 1 when
  // the file exists.
  static int GetScriptPath(int gameId, char* buffer);
  // packet.in: the opponent's latest turn as one packet. Never overwrites:
  // 0 when it exists already.
  static int PutInPack(int gameId, XPacket* packet);
  // 0 when packet.in is missing; without a packet 1; else 1 when the file
  // unpacked with status 0.
  static int GetInPack(int gameId, XPacket* packet);
  static int DelInPack(int gameId);
  // packet.out: the little-endian CRC-32 of the stream's whole content, then
  // the content. Never overwrites: 0 when it exists already or cannot be
  // written whole (then no packet.out is left).
  static int PutOutPack(int gameId, XStream* content);
  // 0 when packet.out is missing; without a stream 1; else the whole file
  // (checksum first) is written into the stream at its position, 1 when
  // something was copied.
  static int GetOutPack(int gameId, XStream* out);
  static int DelOutPack(int gameId);
  // Appends the stream's whole content (from its start) to history.bin.
  static int StoreTurn(int gameId, XStream* content);
  // Rewrites history.bin; 0 for no bytes (the file is then empty).
  static int RewriteHistory(int gameId, const void* data, int length);
  // The whole history.bin into the stream at its position; 0 when it is
  // missing or empty.
  static int RestoreHistory(int gameId, XStream* out);
  static int SetJustInGame(int gameId);
  static int isJustInGame(int gameId);
  static int ResJustInGame(int gameId);
  // Appends the number of every stored game (folders with a whole info.bin)
  // in the order the folder lists them; 1. The selectors restrict nothing.
  static int GetAvailGames(myList<int>& games, GAME_STATUS status, bool flag);
  // The stored games that have a packet.in (packet.out).
  static int EnumInPack(myList<int>& games);
  static int EnumOutPack(myList<int>& games);

  // ---- Lists, players, server time and replays ----

  // broken.bin / finish.bin: game numbers to report, one word each.
  static int AddToBroken(int gameId);
  // Appends every whole word; 1, also when the file is missing.
  static int GetBrokenList(myList<int>& games);
  static int RemoveBrokenList();
  static int AddToFinishList(int gameId);
  static int GetFinishList(myList<int>& games);
  static int RemoveFinishList();

  // pllt.bin: when the player list was stored (local clock).
  static int UpdateLastRefreshTime();
  // 0 when the list was stored fewer than 7 whole days ago; 1 otherwise or
  // when pllt.bin is missing or short.
  static int IsShouldUpdatePlayerList();
  // Whole days since the list was stored; 0 without pllt.bin.
  static int GetLastPlayerListUpdate();
  // Rewrites pll.bin with the list, then stamps pllt.bin; 0 when pll.bin
  // could not be written (nothing changes then).
  static int StorePlayersList(const myList<PLAYER6_RECORD>& list);
  // 0 with the list unchanged when pll.bin is missing; otherwise the list is
  // emptied and, unless the size is not a multiple of the record size
  // (then 0), filled in file order.
  static int RestorePlayersList(myList<PLAYER6_RECORD>& list);
  // The first stored record whose alias equals alias exactly.
  static int GetPlayerInfo(const char* alias, PLAYER6_RECORD& record);
  static int StoreMessageList(const myList<MESSAGE2_RECORD>& list);
  // 0 with the list unchanged when msgl.bin is missing; else the list is
  // emptied and filled with every whole record.
  static int RestoreMessageList(myList<MESSAGE2_RECORD>& list);
  // chl2.bin: a header word holding the record size, then the records.
  static int StoreChallengeList(const myList<CHALLENGE3_RECORD>& list);
  // 0 with the list unchanged when chl2.bin is missing; else the list is
  // emptied and, unless the header is not the record size (then 0), filled
  // with every whole record.
  static int RestoreChallengeList(myList<CHALLENGE3_RECORD>& list);
  static int StoreGamesList(const myList<GAME_RECORD>& list);
  // Appends the record of every stored game (from the game folders, not
  // gml.bin); 1.
  static int RestoreGamesList(myList<GAME_RECORD>& list);
  // Removes gml.bin, chl2.bin and msgl.bin; 1.
  static int DestroyLocalLists();

  // time.bin: local clock minus server clock, in seconds.
  static int SetServerTime(const int64_t* serverTime);
  // The stored offset; 0 without time.bin. 1.
  static int GetServerTime(int32_t& offset);
  // Stores the clock offset from the summary's server time, then pi.bin.
  static int StorePlayeInfo(const PLAYER_LOGIN_INFO2& info);
  // All zeros first; 1 when pi.bin held a whole record.
  static int RestorePlayeInfo(PLAYER_LOGIN_INFO2& info);

  // A replay file: the 32-byte header, then each stream as a size word and
  // its bytes. CreateReplay writes through a temporary file.
  static int CreateReplay(const char* path, REPLAY_DATA& replay);
  // 1 when header and both streams were read whole (streams rewound); a
  // size that passes the file's end fails before anything is allocated.
  static int RestoreReplay(const char* path, REPLAY_DATA& replay);
};

// Fills the rules' clientStorage field with the store, so the online game
// state passes its turns through it. Installs nothing.
void provideStoreHooks(Windows::RulesHooks& rules);

}  // namespace Windows::Online
