// Loads a map's logic part and country list into a game state, as a map file
// gives them. A refused map leaves the state as it was; a loaded one answers
// the territory, table and neighbour queries for every hex and country.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "rules/board/country.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"
#include "stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Windows::XMemoryStream in;
  fuzzing::LoadInput(in, data, size);

  // One game state for every run: each run starts from the previous map.
  static Windows::XGameData game;
  const int width = game.logic_map->GetWidth();
  const int height = game.logic_map->GetHeight();
  const int countries = game.country_list->GetCountryCount();
  if (!game.LoadMapStream(&in, "fuzz.map", nullptr, false)) {
    if (game.logic_map->GetWidth() != width || game.logic_map->GetHeight() != height ||
        game.country_list->GetCountryCount() != countries)
      std::abort();
    return 0;
  }

  const Windows::XLogicMap& map = *game.logic_map;
  if (static_cast<long>(map.GetWidth()) * map.GetHeight() > 65536) return 0;
  Windows::myTable<bool> table;
  game.BuildStdProhibitedTbl(table, Windows::RED);
  game.BuildVerySoftProhibitedTbl(table, Windows::GREEN);
  for (int y = 0; y < map.GetHeight(); ++y)
    for (int x = 0; x < map.GetWidth(); ++x) {
      const unsigned id = game.GetTerritoryID(x, y);
      if (id > 254 || (id && !map.IsValid(x, y))) std::abort();
      game.IsCapital(x, y);
    }
  for (unsigned id = 1; id < 255; ++id) {
    myList<unsigned> neighbours;
    game.GetNeighborsOf(id, neighbours);
    for (unsigned n : neighbours)
      if (n == 0 || n > 254) std::abort();
  }
  return 0;
}
