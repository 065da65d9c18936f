// Loads a map's logic part and the country list behind it, as a map file
// gives them. A grid that loads must answer every cell within its size; a
// small one is also traced for coasts and country borders, which must end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/data/stream.h"
#include "stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Windows::XMemoryStream in;
  fuzzing::LoadInput(in, data, size);

  Windows::XLogicMap map(2, 2);
  const bool loaded = map.Load(&in);
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  if (w < 1 || h < 1 || w > Windows::XLogicMap::MAX_SIDE || h > Windows::XLogicMap::MAX_SIDE)
    std::abort();
  if (map.GetHeap().GetCapacity() != 7 * w * h) std::abort();
  if (!loaded) return 0;

  Windows::XCountryList list;
  if (!list.Restore(&in)) return 0;
  list.Init(map, [&map](int x, int y) { return map.GetCountry(x, y); });

  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Windows::HEX& cell = map.GetHex(x, y);
      if (cell.country > 254) std::abort();
      if (map.IsValid(x, y) && cell.terrain != Windows::T_UNKNOWN)
        map.GetCostOfMoving(XPOS(x, y), Windows::UA_HEAVY);
    }

  if (static_cast<long>(w) * h > 4096) return 0;
  myList<myList<Windows::XLogicMap::Pos_Point> > coasts;
  map.GetSeaCoastPoints(coasts);
  myList<Windows::XCountry*> countries;
  list.GetCountries(countries);
  for (Windows::XCountry* c : countries) {
    myList<Windows::XLogicMap::Pos_Point> border;
    map.GetCountryBorderPoints(border, c);
    myList<XPOS> hexes;
    map.GetCountryBorderHexes(hexes, c);
    c->GetCenter();
    c->GetTerrCtrl(&map);
  }
  return 0;
}
