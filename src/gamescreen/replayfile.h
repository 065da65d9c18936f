// The replay file (".rep"): one typed packet holding the script type, the
// title, the map, the local side's race, the country list at the start, both
// histories in one block and, in newer files, the two players' names. The
// reader checks every item into a record before a game is built from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/wintypes.h"

namespace Windows {

class XPacket;
class XStream;

// Sizes the reader accepts.
inline constexpr int REP_TEXT_LIMIT = 256;  // title and map name, with the zero
inline constexpr int REP_NAME_LIMIT = 32;   // a player's name, with the zero
// The title of a deathmatch replay, and its script type.
inline constexpr const char* REP_DEATHMATCH_TITLE = "deathmatch";
inline constexpr int32_t REP_DEATHMATCH = 2;
// The folder replays are kept in, and their extension.
inline constexpr const char* REP_FOLDER = "./replays";
inline constexpr const char* REP_EXTENSION = ".rep";

struct REPLAY_FILE {
  int32_t scriptType = 0;
  std::string title;
  std::string map;
  int32_t race = 0;
  std::vector<BYTE> countries;  // the start country list
  std::vector<BYTE> history;    // past turns and this turn, one after the other
  std::string name1, name2;     // empty in older files
};

// Appends the items in file order (a deathmatch gets the title "deathmatch").
void PackReplay(const REPLAY_FILE& replay, XPacket& packet);
// Takes the items in order; false, with the reason, when an item up to the
// history is missing or of the wrong type, or the map name is unsafe. A
// title that does not fit stays empty; a missing or too long first name
// empties both names, a too long second name the second.
bool UnpackReplay(XPacket& packet, REPLAY_FILE& out, std::string* error);
bool ReadReplay(XStream* stream, REPLAY_FILE& out, std::string* error);
// The whole file through a temporary file and a rename.
bool WriteReplay(const char* file, const REPLAY_FILE& replay, std::string* error);
class XGameData;
// The running game as a replay record with the two names given.
bool CollectReplay(const XGameData& game, const char* name1, const char* name2, REPLAY_FILE& out);
// The chosen name with ".rep" appended unless it holds ".rep" anywhere.
std::string ReplayFileName(const std::string& chosen);

}  // namespace Windows
