// The strategic map: country records, land borders and ports.
#include "ai2/tactic/ai2map.h"

#include "rules/map/logicmap.h"
#include "rules/units/country.h"

namespace Windows {

ai2Country::~ai2Country() {
  delete_all_from_stlc(borders);
  delete_all_from_stlc(ports);
}

ai2Map::ai2Map(XLogicMap* map, XCountryList* list) : logicMap(map), countryList(list) {}

ai2Map::~ai2Map() {
  for (ai2Country* c : countries) delete c;
  for (ai2WaterNode* n : waterNodes) delete n;
  ai2WaterWay** ways = waterWays.GetData();
  for (int i = 0; i < waterWays.GetWidth() * waterWays.GetHeight(); ++i) delete ways[i];
}

}  // namespace Windows
