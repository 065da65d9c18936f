// Restores a command stream into a history, through the checked path for
// commands received from the other player, as our own history and as the
// history of a saved game. A restore that is taken must store and restore
// again to the same bytes; a saved game's takes every record or none; the
// commands are replayed without display on a small game, as a saved game's
// load replays them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rules/data/stream.h"
#include "rules/game/history.h"
#include "stream_input.h"
#include "test_cmd_support.h"

namespace {

// A RED tank and transport and a GREEN tank on the two-country map, a plane
// on each capital, money in both banks.
void Populate(cmdtest::Game& g) {
  cmdtest::Own(g, 1, Windows::RED);
  cmdtest::Own(g, 2, Windows::GREEN);
  g.Place(Windows::U_TANK_A, 7, 5, Windows::RED);
  g.Place(Windows::U_LTRANSP_A, 2, 6, Windows::RED);
  g.Place(Windows::U_TANK, 8, 6, Windows::GREEN);
  g.Place(Windows::U_CARRIER, 15, 5, Windows::GREEN)->bStrip[1] = 1;
  g.Country(1)->capital.bStrip[0] = true;
  g.Country(2)->capital.bStrip[2] = true;
  g.Country(1)->nBank = 20;
  g.Country(2)->nBank = 20;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Windows::XMemoryStream in;
  fuzzing::LoadInput(in, data, size);

  // One game for both paths (a game state is costly to build): first the
  // checked path, as the other player's turn, then our own history on top.
  cmdtest::Game game;
  Populate(game);
  {
    Windows::XHistory& h = *game->turn_history;
    if (h.RestoreReceived(&in)) {
      h.SetNextToBegin();
      h.RedoReceivedTillEnd(false, Windows::GREEN);
    } else if (!h.hlist.empty()) {
      std::abort();
    }
  }
  Windows::XHistory& h = *game->history;
  const size_t held = h.hlist.size();
  in.Seek(0, Windows::XSEEK_BEGIN);
  if (!h.Restore(&in)) {
    if (h.hlist.size() != held) std::abort();
    return 0;
  }
  Windows::XMemoryStream first;
  h.Store(&first);
  Windows::XHistory again(nullptr);
  first.Seek(0, Windows::XSEEK_BEGIN);
  if (!again.Restore(&first)) std::abort();
  Windows::XMemoryStream second;
  again.Store(&second);
  if (fuzzing::Content(first) != fuzzing::Content(second)) std::abort();
  Windows::XHistory saved(nullptr);
  in.Seek(0, Windows::XSEEK_BEGIN);
  const bool whole = saved.RestoreSaved(&in);
  if (saved.hlist.size() != (whole ? h.hlist.size() - held : 0)) std::abort();
  h.RedoAllSaved(false);
  return 0;
}
