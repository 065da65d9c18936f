// Writes a local store of online games from a plain-text description, for
// tests and demos. One statement a line ("#" starts a comment); values are
// words or "double-quoted texts"; FILE names are relative to the
// description's folder:
//
//   player ALIAS [FOLDER]           the store's owner (first statement)
//   game ID key=value...            a game folder: player1 player2 scenario
//                                   turns1 turns2 result1 result2 extra1
//                                   extra2 limit (days) last1 last2 issue
//                                   (14-digit time stamps), and the files
//                                   countries history script in out (FILE:
//                                   country-list bytes, command streams;
//                                   `in` becomes one packet) and justin=1
//   challenge key=value...          id player1 player2 player1_open
//                                   player2_open min_rank max_rank
//                                   random_race option scenario extra1 flags
//                                   limit issue pending note
//   message key=value...            id peer text extra1 extra2
//   listed key=value...             an entry of the player list: alias wins
//                                   stat1 stat2 stat3 status rank country
//                                   login
//   broken ID...  /  finish ID...   the numbers lists
//   info key=value...               the account summary: wins losses score
//                                   rank position server (time stamp)
//   offset SECONDS                  the server clock offset
//
// The store is made under OUT/save/<FOLDER>/net/.
#pragma once

#include <string>

namespace Tools {

// False, with the reason (naming the line) in *error, on a bad description,
// a missing file or a failed write.
bool WriteStore(const std::string& description, const std::string& outFolder, std::string* error);

}  // namespace Tools
