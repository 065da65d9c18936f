// Restores a stored unit list into a game with a small map. A list that is
// taken must store back to the same bytes, restore again into a second game,
// and leave no unit on the map once destroyed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"
#include "stream_input.h"

namespace {

// A RED game state on a 32 x 32 map. Built once and reused: every run
// leaves its unit list empty.
class Game {
 public:
  Game() {
    delete state.logic_map;
    state.logic_map = new Windows::XLogicMap(32, 32);
    state.player->color = Windows::RED;
  }

  Windows::XUnitList& units() { return *state.all_units; }

  bool MapIsEmpty() const {
    const Windows::XLogicMap& map = *state.logic_map;
    for (int y = 0; y < map.GetHeight(); ++y)
      for (int x = 0; x < map.GetWidth(); ++x)
        if (map.GetUnit(x, y)) return false;
    return true;
  }

  Windows::XGameData state;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Windows::XMemoryStream in;
  fuzzing::LoadInput(in, data, size);

  static Game game;
  static Game copy;
  game.units().Destroy();
  copy.units().Destroy();
  if (!game.units().Restore(&in)) {
    if (game.units().GetCount() != 0 || !game.MapIsEmpty()) std::abort();
    return 0;
  }

  Windows::XMemoryStream out;
  if (!game.units().Store(&out)) std::abort();
  const std::vector<uint8_t> first = fuzzing::Content(out);

  out.Seek(0, Windows::XSEEK_BEGIN);
  if (!copy.units().Restore(&out)) std::abort();
  Windows::XMemoryStream again;
  copy.units().Store(&again);
  if (fuzzing::Content(again) != first) std::abort();

  // Moving every unit walks its passengers; dead units go.
  for (Windows::XUnit* u : game.units().units) {
    u->SetPos(u->GetPos().x, u->GetPos().y);
    u->GetLoadedUnitCount();
    u->GetMaxWR();
    u->FindNearestBorderOrUnit();
  }
  game.units().RemoveDead(false);
  game.units().Destroy();
  copy.units().Destroy();
  if (!game.MapIsEmpty() || !copy.MapIsEmpty()) std::abort();
  return 0;
}
