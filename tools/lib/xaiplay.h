// Two first-generation computer players play a game built by
// BuildSelfPlayGame, RED first, each on its own game state, passing turns
// through the shared turn stream.
#pragma once

#include <cstdint>
#include <map>

#include "lib/selfplaygame.h"

namespace Tools {

// Records each side sent, by side colour and type code.
struct XaiPlayReport {
  std::map<Windows::COLOR, std::map<uint32_t, int>> sent;
  uint32_t digest = 0;  // CRC-32 of every record sent, in order
  int turns = 0;        // turns played by each side
  int reloads = 0;      // computer players rebuilt from their blocks
};

// How the players live between their turns.
struct XaiPlayOptions {
  // Off: a series' players, whose parts are built anew every turn. On: the
  // players of a game against a person, whose groups and plans outlive each
  // turn (the one that plays is made current before its turn).
  bool keepParts = false;
  // With keepParts, when above 0: after every K-th turn each side's player
  // is saved, destroyed, rebuilt on its state and loaded from its block, as
  // a saved game is.
  int reloadEvery = 0;
};

// Plays `turns` turns a side at skill level `level` (1..3) with the
// opponent's random source seeded by `seed`.
void RunXaiGame(SelfPlayGame& game, int turns, int level, uint64_t seed, XaiPlayReport* report,
                const XaiPlayOptions& options = {});

// Resident memory of the process in kilobytes (0 where unknown).
long ResidentKb();
// Peak resident memory of the process in kilobytes (0 where unknown).
long PeakResidentKb();

}  // namespace Tools
