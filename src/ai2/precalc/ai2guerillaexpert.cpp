// Guerrilla placement: the threat of the other side's units and of the
// units it could buy, in whole turns until it can fire at each land hex.
#include "ai2/precalc/ai2guerillaexpert.h"

#include <algorithm>

#include "ai2/core/ai2defs.h"
#include "ai2/core/ai2util.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Lowers the value of every land hex of the country to the turns after which
// a unit of the kind, with movement costs `cost` to its firing hexes, can
// fire at it: (cost + tank allowance - 1) / allowance, plus `extra`.
void LowerByRings(const XLogicMap& map, const ai2Typer& typer, const XCountry& country,
                  AI_UNIT_KIND kind, const myTable<int>& cost, int extra,
                  myTable<int>& tblMinTurns) {
  const int round = typer.GetMP(UK_TANK) - 1;
  const int mp = typer.GetMP(kind);
  myList<XPOS> ring;
  for (const XPOS& h : country.land_hexes) {
    ring.clear();
    map.GetCircumferenceHexes(h, typer.GetMinWR(kind), typer.GetMaxWR(kind), ring);
    int& least = tblMinTurns[h];
    for (const XPOS& r : ring) least = std::min(least, (cost[r] + round) / mp + extra);
  }
}

}  // namespace

int ai2GuerillaExpert::GetBestPlacesForEnGuerilla(myList<XPOS>& places,
                                                  const XCountry* country) const {
  static thread_local myTable<int> tblMinTurns;
  return BestPlaces(places, country, false, tblMinTurns);
}

int ai2GuerillaExpert::GetBestPlacesForMyGuerilla(myList<XPOS>& places,
                                                  const XCountry* country) const {
  static thread_local myTable<int> tblMinTurns;
  return BestPlaces(places, country, true, tblMinTurns);
}

int ai2GuerillaExpert::BestPlaces(myList<XPOS>& places, const XCountry* country, bool mine,
                                  myTable<int>& tblMinTurns) const {
  places.clear();
  if (!country) return -1;
  // Scratch tables kept between calls, one set per thread; both follow the
  // map's size.
  static thread_local myTable<bool> prohibited;
  static thread_local myTable<int> cost;
  const XGameData& game = *pGameData;
  const XLogicMap& map = *game.logic_map;
  const ai2Typer& typer = *pTyper;

  // The threatening side keeps out of busy hexes and of the countries whose
  // guerrillas it would wake.
  const COLOR threat = mine ? game.opponent->color : game.player->color;
  game.BuildSoftProhibitedTbl(prohibited, threat);
  if (mine)
    pUtil->FillEnInvasionProhibitedTbl(prohibited, country);
  else
    pUtil->FillMyInvasionProhibitedTbl(prohibited, country);

  if (tblMinTurns.GetWidth() != map.GetWidth() || tblMinTurns.GetHeight() != map.GetHeight())
    tblMinTurns.resize(map.GetWidth(), map.GetHeight());
  tblMinTurns.fill(COST_IMPASSABLE);

  // Units on the map, kind by kind.
  myList<XUnit*> units;
  if (mine)
    GetEnKindUnits(game, units);
  else
    GetMyKindUnits(game, units);
  for (int k = UK_LBOT; k <= UK_BSHIP; ++k) {
    const auto kind = static_cast<AI_UNIT_KIND>(k);
    if (typer.GetWD(kind) == 0 || typer.GetMP(kind) == 0) continue;
    myList<XPOS> starts;
    for (const XUnit* u : units)
      if (typer.GetKind(u->GetType()) == kind) starts.push_back(u->GetPos());
    map.GetNearestAreas(cost, typer.GetAbility(kind), starts, typer.GetMP(kind),
                        20 * typer.GetMP(kind), false, prohibited, COST_IMPASSABLE);
    LowerByRings(map, typer, *country, kind, cost, 0, tblMinTurns);
  }

  // New units, bought in the bases a turn later.
  myList<XPOS> bases;
  for (unsigned int id = 0; id <= 254; ++id) {
    const XCountry* c = game.GetCountry(id);
    if (!c || c->am.amTotalRevenue == 0) continue;
    const bool base = mine ? game.IsEnemyTotalControl(c) != 0
                           : game.IsMyTerritoryControl(c) != 0 || game.IsHiddenAlly(c) != 0;
    if (base) bases.insert(bases.end(), c->land_hexes.begin(), c->land_hexes.end());
  }
  map.GetNearestAreas(cost, typer.GetAbility(UK_TANK), bases, typer.GetMP(UK_TANK),
                      20 * typer.GetMP(UK_TANK), false, prohibited, COST_IMPASSABLE);
  LowerByRings(map, typer, *country, UK_TANK, cost, 1, tblMinTurns);

  // The free hex a tank-class unit can stand on that the threat reaches last.
  int best = -1;
  XPOS bestHex = NO_XPOS;
  for (const XPOS& h : country->land_hexes) {
    if (map.GetCostOfMoving(h, UA_HEAVY) == COST_IMPASSABLE || game.GetUnit(h)) continue;
    if (tblMinTurns[h] > best) {
      best = tblMinTurns[h];
      bestHex = h;
    }
  }
  if (bestHex != NO_XPOS) places.push_back(bestHex);

  // The border with a country the guerrilla's own side holds and draws
  // revenue from.
  bool border = false;
  for (const XCountry* n : pUtil->GetNeighborsOf(country)) {
    const bool held = mine ? game.IsMyTotalControl(n) != 0 : game.IsEnemyTotalControl(n) != 0;
    if (!held || n->am.amTotalRevenue == 0) continue;
    const myList<XPOS>& hexes = pUtil->GetBoundary(country, n);
    places.insert(places.end(), hexes.begin(), hexes.end());
    border = true;
  }
  return border ? 0 : best;
}

}  // namespace Windows
