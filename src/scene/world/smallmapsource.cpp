// The small map's reads of the game (logic map, countries, units) and of the
// planet's 3D map, for the renderer that may not know them.
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/helpers.h"
#include "scene/map/map.h"
#include "scene/world/mapscene.h"

namespace Windows {

namespace {
// Turns game objects and the 3D map into the plain hexes, numbers and small structs that the small
// map's renderer reads. The objects come with each call, and the scene's own map, camera and world
// are not consulted. Results that are lists are appended to the caller's vector, which is not
// cleared first.
enSmallMapHex hexOf(const XPOS& p) {
  return {p.x, p.y};
}
}  // namespace

bool enMapScene::logicMapSize(XLogicMap* map, int* width, int* height) {
  if (!map) return false;
  *width = map->GetWidth();
  *height = map->GetHeight();
  return true;
}

bool enMapScene::mapCells(enMap* map, int* width, int* height) {
  if (!map) return false;
  *width = static_cast<int>(map->mGridWidth);
  *height = static_cast<int>(map->mGridHeight);
  return true;
}

XCountry* enMapScene::country(XCountryList* countries, int id) {
  // The id is converted to unsigned, so a negative one reaches Get as a very large number.
  return countries ? countries->Get(static_cast<unsigned>(id)) : nullptr;
}

void enMapScene::countryHexes(XCountry* country, std::vector<enSmallMapHex>* out) {
  // Land hexes come first, then sea hexes, with nothing in the output to mark where one kind ends.
  // The country must not be null.
  for (const XPOS& p : country->land_hexes) out->push_back(hexOf(p));
  for (const XPOS& p : country->sea_hexes) out->push_back(hexOf(p));
}

int enMapScene::borderColor(XCountry* country, XLogicMap* map) {
  return static_cast<int>(country->GetBorderColor(map));
}

void enMapScene::borderPoints(XLogicMap* map, XCountry* country,
                              std::vector<enSmallMapBorderPoint>* out) {
  if (!map) return;
  myList<XLogicMap::Pos_Point> points;
  map->GetCountryBorderPoints(points, country);
  for (const XLogicMap::Pos_Point& p : points) out->push_back({p.pos.x, p.pos.y, p.side});
}

enSmallMapHex enMapScene::capital(XCountry* country) {
  // Only the first stored position is reported.
  return hexOf(country->capital.capital_position[0]);
}

int enMapScene::side(XCountry* country) {
  return static_cast<int>(country->colCapitalColor);
}

void enMapScene::units(XUnitList* units, std::vector<enSmallMapUnit>* out) {
  if (!units) return;
  // Null entries are skipped, so the output can gain fewer units than the list has entries.
  for (const XUnit* u : units->units)
    if (u) out->push_back({hexOf(u->GetPos()), static_cast<int32_t>(u->color)});
}

D3DXVECTOR3 enMapScene::landIntersection(enMap* map, const D3DXVECTOR3& direction,
                                         const D3DXVECTOR3& origin) {
  // Starting from the origin means that without a map the caller gets the origin back.
  D3DXVECTOR3 out = origin;
  if (map) map->apiGetIntersectionPoint(&out, &direction, &origin);
  return out;
}

enSmallMapHex enMapScene::worldToLogic(enMap* map, const D3DXVECTOR3& point) {
  // Without a map the coordinates of NO_XPOS are returned, so callers have to compare against
  // those.
  XPOS hex = NO_XPOS;
  if (map) map->WorldToLogic(hex, point);
  return hexOf(hex);
}

}  // namespace Windows
