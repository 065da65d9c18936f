// A game of two first-generation computer players, and the process's memory
// figures that the series and the bench print.
#include "lib/xaiplay.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ai/core/airandom.h"
#include "ai/turn/xai.h"
#include "lib/selfplay.h"
#include "platform/settings/profile.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"

namespace Tools {

using namespace Windows;

// Plays a whole game between two computer players in one process and reports what they sent. In
// each turn both sides in order are made current, move, and have their sent records read back into
// a running checksum and counts by colour. The simulation flag and the AILevel setting are shared
// by the process, so they are saved first and put back at the end. Counts and reloads add to what
// the report already holds, while turns and digest are overwritten.
void RunXaiGame(SelfPlayGame& game, int turns, int level, uint64_t seed, XaiPlayReport* report,
                const XaiPlayOptions& options) {
  const int oldSimulation = XGameData::ai_simulation;
  const int oldLevel = enVelkorProfile::GetInt("misc", "AILevel", 3);
  enVelkorProfile::WriteInt("misc", "AILevel", level);
  XGameData::ai_simulation = options.keepParts ? 0 : 1;
  XGameData::pBuffer->Clear();
  // Seeded before the players are built, so that any random numbers drawn during their
  // construction repeat as well.
  aiRandom::Seed(seed);
  std::unique_ptr<XAI> players[2] = {std::make_unique<XAI>(game.red.get()),
                                     std::make_unique<XAI>(game.green.get())};
  XGameData* states[2] = {game.red.get(), game.green.get()};
  uint32_t crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
  for (int t = 1; t <= turns; ++t) {
    for (int side = 0; side < 2; ++side) {
      players[side]->MakeCurrent();
      players[side]->MakeMove();
      std::vector<uint32_t> types;
      ReadSentTurn(&crc, &types);
      auto& bySide = report->sent[states[side]->player->color];
      for (uint32_t type : types) ++bySide[type];
    }
    report->turns = t;
    // Testing reloadEvery before the modulo avoids a division by zero. With 10 turns and a
    // reloadEvery of 3, reloads follow turns 3, 6 and 9.
    if (options.keepParts && options.reloadEvery > 0 && t % options.reloadEvery == 0) {
      for (int side = 0; side < 2; ++side) {
        players[side]->MakeCurrent();
        XMemoryStream block;
        players[side]->Save(block);
        // Destroys the old player first; the assignment alone would build the new one while the
        // old still existed.
        players[side].reset();
        players[side] = std::make_unique<XAI>(states[side]);
        block.Seek(0, XSEEK_BEGIN);
        if (players[side]->LoadBlock(block, false)) ++report->reloads;
      }
    }
  }
  report->digest = crc;
  XGameData::ai_simulation = oldSimulation;
  enVelkorProfile::WriteInt("misc", "AILevel", oldLevel);
}

namespace {

// Matches the key at the start of a line, then strtol skips the padding and stops at the unit:
// "VmRSS:   5120 kB" gives 5120.
long StatusKb(const char* key) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kb = 0;
  const size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, n) == 0) kb = std::strtol(line + n, nullptr, 10);
  std::fclose(f);
  return kb;
}

}  // namespace

long ResidentKb() {
  return StatusKb("VmRSS:");
}
long PeakResidentKb() {
  return StatusKb("VmHWM:");
}

}  // namespace Tools
