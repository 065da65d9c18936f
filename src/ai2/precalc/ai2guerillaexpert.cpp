// Guerrilla placement: the threat of the other side's units and of the
// units it could buy, in whole turns until it can fire at each land hex.
#include "ai2/precalc/ai2guerillaexpert.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ai2/core/ai2defs.h"
#include "ai2/core/ai2util.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// The hexes around each candidate from radius 0 up to the widest weapon
// range, listed once per call in rings of growing radius, each as its cell
// in a table of the map's size.
struct Rings {
  std::vector<int32_t> cells;
  int widest = 0;
  // Candidate k's ring r: [first[k * (widest + 2) + r], first[k * (widest + 2) + r + 1]).
  std::vector<size_t> first;

  // The rings' positions around (0, 0) are listed once and moved onto each
  // candidate; the centre counts unchecked, the others when valid.
  void Build(const XLogicMap& map, const std::vector<XPOS>& candidates, int maxRadius) {
    widest = std::max(maxRadius, 0);
    std::vector<std::pair<XPOS, int>> offsets;
    myList<XPOS> ring;
    for (int r = 0; r <= maxRadius; ++r) {
      ring.clear();
      map.GetCircumferenceHexesNOVALIDCHECK(XPOS(0, 0), r, ring);
      for (const XPOS& o : ring) offsets.emplace_back(o, r);
    }
    const int32_t w = map.GetWidth();
    cells.clear();
    first.clear();
    for (const XPOS& h : candidates) {
      int r = 0;
      for (const auto& [o, radius] : offsets) {
        while (r <= radius) {
          first.push_back(cells.size());
          ++r;
        }
        const XPOS hex(h.x + o.x, h.y + o.y);
        if (radius == 0 || map.IsValid(hex)) cells.push_back(hex.x + w * hex.y);
      }
      while (r <= widest + 1) {
        first.push_back(cells.size());
        ++r;
      }
    }
  }
};

// Lowers the value of every candidate to the turns after which a unit of
// the kind, with movement costs `cost` (a table of the map's size) to its
// firing hexes, can fire at it: (cost + tank allowance - 1) / allowance,
// plus `extra`. The turns grow with the cost, so the cheapest firing hex
// gives the least.
void LowerByRings(const ai2Typer& typer, const std::vector<XPOS>& candidates, const Rings& rings,
                  AI_UNIT_KIND kind, const myTable<int>& cost, int extra,
                  myTable<int>& tblMinTurns) {
  const int round = typer.GetMP(UK_TANK) - 1;
  const int mp = typer.GetMP(kind);
  const int lo = std::max(typer.GetMinWR(kind), 0);
  const int hi = std::min(typer.GetMaxWR(kind), rings.widest);
  if (lo > hi) return;
  const int* const costs = cost.GetData();
  const size_t stride = static_cast<size_t>(rings.widest) + 2;
  for (size_t k = 0; k < candidates.size(); ++k) {
    const size_t from = rings.first[k * stride + lo];
    const size_t to = rings.first[k * stride + hi + 1];
    if (from == to) continue;
    int cheapest = costs[rings.cells[from]];
    for (size_t e = from + 1; e < to; ++e) cheapest = std::min(cheapest, costs[rings.cells[e]]);
    int& least = tblMinTurns[candidates[k]];
    least = std::min(least, (cheapest + round) / mp + extra);
  }
}

// The budget of a kind's flood past which no cost lowers any candidate: a
// cost c lowers nothing once (c + round) / mp + extra reaches the highest
// candidate value. A whole number of turns, from one to `turns`; -1 when
// not even a cost of 0 lowers anything.
int BoundedBudget(const ai2Typer& typer, const std::vector<XPOS>& candidates,
                  const myTable<int>& tblMinTurns, AI_UNIT_KIND kind, int extra, int turns) {
  const int64_t round = typer.GetMP(UK_TANK) - 1;
  const int64_t mp = typer.GetMP(kind);
  int64_t highest = 0;
  for (const XPOS& h : candidates) highest = std::max<int64_t>(highest, tblMinTurns[h]);
  // The dearest cost that still lowers the highest value.
  const int64_t dearest = (highest - extra) * mp - round - 1;
  if (dearest < 0) return -1;
  const int64_t whole = std::clamp<int64_t>((dearest + mp - 1) / mp, 1, turns);
  return static_cast<int>(whole * mp);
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

  // Only the free hexes a tank-class unit can stand on are valued.
  std::vector<XPOS> candidates;
  for (const XPOS& h : country->land_hexes)
    if (map.GetCostOfMoving(h, UA_HEAVY) != COST_IMPASSABLE && !game.GetUnit(h))
      candidates.push_back(h);
  for (const XPOS& h : candidates) tblMinTurns[h] = COST_IMPASSABLE;
  int widest = typer.GetMaxWR(UK_TANK);
  for (int k = UK_LBOT; k <= UK_BSHIP; ++k)
    widest = std::max(widest, typer.GetMaxWR(static_cast<AI_UNIT_KIND>(k)));
  Rings rings;
  if (!candidates.empty()) rings.Build(map, candidates, widest);

  // Each flood goes only as far as a cost that still lowers a value.
  auto lower = [&](AI_UNIT_KIND kind, const myList<XPOS>& starts, int extra) {
    if (candidates.empty()) return;
    const int mp = typer.GetMP(kind);
    const int budget = BoundedBudget(typer, candidates, tblMinTurns, kind, extra, 20);
    if (budget < 0) return;
    map.GetNearestAreas(cost, typer.GetAbility(kind), starts, mp, budget, false, prohibited,
                        COST_IMPASSABLE);
    LowerByRings(typer, candidates, rings, kind, cost, extra, tblMinTurns);
  };

  // New units, bought in the bases a turn later, then the units on the map
  // kind by kind, the most numerous first. A value is the least over all,
  // so the order changes no value; the nearest threats first bound the
  // later floods sooner.
  myList<XPOS> bases;
  for (unsigned int id = 0; id <= 254; ++id) {
    const XCountry* c = game.GetCountry(id);
    if (!c || c->am.amTotalRevenue == 0) continue;
    const bool base = mine ? game.IsEnemyTotalControl(c) != 0
                           : game.IsMyTerritoryControl(c) != 0 || game.IsHiddenAlly(c) != 0;
    if (base) bases.insert(bases.end(), c->land_hexes.begin(), c->land_hexes.end());
  }
  lower(UK_TANK, bases, 1);

  myList<XUnit*> units;
  if (mine)
    GetEnKindUnits(game, units);
  else
    GetMyKindUnits(game, units);
  std::vector<std::pair<AI_UNIT_KIND, myList<XPOS>>> kinds;
  for (int k = UK_LBOT; k <= UK_BSHIP; ++k) {
    const auto kind = static_cast<AI_UNIT_KIND>(k);
    if (typer.GetWD(kind) == 0 || typer.GetMP(kind) == 0) continue;
    myList<XPOS> starts;
    for (const XUnit* u : units)
      if (typer.GetKind(u->GetType()) == kind) starts.push_back(u->GetPos());
    kinds.emplace_back(kind, std::move(starts));
  }
  std::stable_sort(kinds.begin(), kinds.end(),
                   [](const auto& x, const auto& y) { return x.second.size() > y.second.size(); });
  for (const auto& [kind, starts] : kinds) lower(kind, starts, 0);

  // The hex the threat reaches last.
  int best = -1;
  XPOS bestHex = NO_XPOS;
  for (const XPOS& h : candidates) {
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
