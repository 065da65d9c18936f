// Two second-generation computer players play a self-play game against each
// other, RED first, each on its own game state, passing turns through the
// shared turn stream; the run is measured and checked as it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lib/selfplaygame.h"

namespace Windows {
class XAI2;
class XGameData;
}  // namespace Windows

namespace Tools {

struct SelfPlayTurn {
  int turn = 0;  // 1, 2, ...
  Windows::COLOR side = Windows::COLOR_NONE;
  uint32_t ms = 0;          // wall time of the computer's turn
  double seconds = 0.0;     // the same, unrounded
  double cpuSeconds = 0.0;  // processor time of the process in the turn
  int commands = 0;         // records the side sent
};

struct SelfPlayReport {
  std::vector<SelfPlayTurn> turns;
  std::map<uint32_t, int> commandsByType;  // records sent, per type code
  uint32_t maxMs = 0;
  int refused = 0;      // "Can't add a command" log lines
  int asserts = 0;      // assertion log lines
  int diverged = 0;     // hand-overs after which the two states differ
  uint32_t digest = 0;  // CRC-32 of every record sent, in order
  int reloads = 0;      // computer players rebuilt from their blocks
  std::string error;    // a block file that could not be written
};

// What a run does besides playing.
struct SelfPlayOptions {
  // When not empty: each side's saved block after each of its turns goes to
  // this folder as "turn<T>_<RED|GREEN>.ai2".
  std::string saveBlocks;
  // When above 0: after every K-th turn each side's computer player is
  // saved, destroyed, rebuilt on its state and loaded from its block.
  int reloadEvery = 0;
  // When given: called after every turn with the computer player that made
  // it and its game state.
  std::function<void(Windows::XAI2&, Windows::XGameData&)> inspect;
};

// Plays `turns` turns a side. The states are compared each time a side has
// taken the other's turn (in a deathmatch's first turn, only at the next
// hand-over, once both turns are in both states). onTurn, when given, hears
// of every turn as it ends. Log lines are counted, not printed, while it
// runs.
void RunSelfPlay(SelfPlayGame& game, int turns, SelfPlayReport* report,
                 const std::function<void(const SelfPlayTurn&)>& onTurn = {},
                 const SelfPlayOptions& options = {});

// The type codes of a stream of command records from its start; false when
// a record is cut short.
bool ListRecordTypes(Windows::XStream& stream, std::vector<uint32_t>* types);

// The turn just sent (the shared send buffer): folds its bytes into crc and
// appends its record types to types.
void ReadSentTurn(uint32_t* crc, std::vector<uint32_t>* types);

// Processor time (user and system) of the whole process so far, in seconds.
double ProcessCpuSeconds();

}  // namespace Tools
