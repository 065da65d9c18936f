// The precalculator's enemy fire tables and the movement-point tables of own
// units and transports for loading.
#include <algorithm>
#include <utility>
#include <vector>

#include "ai2/core/ai2loadtable.h"
#include "ai2/core/ai2parallel.h"
#include "ai2/precalc/ai2precalculator.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Brings the table to the map's size and fills it.
template <class T>
void SizeAndFill(myTable<T>& t, int w, int h, const T& value) {
  if (t.GetWidth() != w || t.GetHeight() != h) t.resize(w, h);
  std::fill_n(t.GetData(), static_cast<size_t>(w) * h, value);
}

// Adds `value` to the table on every hex listed.
void AddOn(myTable<int>& table, const myList<XPOS>& hexes, int value) {
  for (const XPOS& hex : hexes) table[hex] += value;
}

// Movement points spent once the current money phase is over: none in the
// guerrilla phase, a whole turn in the later ones.
bool TurnSpent(const XGameData& game) {
  return GetGamePhase(game.game_phase) > AMP_GUERILLA;
}

}  // namespace

void ai2Precalculator::PrecalculateEnemyFire(const myList<ai2MyVirtualUnit*>& plannedUnits) {
  const XLogicMap& map = *pGameData->logic_map;
  const int w = map.GetWidth();
  const int h = map.GetHeight();

  // The enemy moves around fixed units, own units and where planned units
  // will stand; it may still fire at them.
  myTable<bool> blocking;
  pGameData->BuildVerySoftProhibitedTbl(blocking, pGameData->player->color);
  myList<XUnit*> mine, theirs;
  GetMyKindUnits(*pGameData, mine);
  GetEnKindUnits(*pGameData, theirs);
  for (const XUnit* u : mine)
    if (map.IsValid(u->GetPos())) blocking[u->GetPos()] = true;
  for (const ai2MyVirtualUnit* v : plannedUnits)
    if (v && map.IsValid(v->pos)) blocking[v->pos] = true;

  SizeAndFill(enFireTbl, blocking.GetWidth(), blocking.GetHeight(), 0);
  SizeAndFill(directEnFireTbl, blocking.GetWidth(), blocking.GetHeight(), 0);

  const std::vector<myList<XPOS>> fire = FireReachOfEach(theirs, blocking, 0);
  const std::vector<myList<XPOS>> direct = FireReachOfEach(theirs, blocking, -1);
  size_t k = 0;
  for (const XUnit* u : theirs) {
    AddOn(enFireTbl, fire[k], u->m_info->wd);
    AddOn(directEnFireTbl, direct[k++], u->m_info->wd);
  }

  // Guerrillas the enemy is due to set up in countries the own side
  // attacked: next to their country at once, up to four hexes out later.
  myList<XPOS> hexes;
  const myTable<bool> none(w, h);
  const COLOR enemy = pGameData->opponent->color;
  for (unsigned int id = 1; id <= 254; ++id) {
    const XCountry* c = pGameData->GetCountry(id);
    if (!c || c->bDisabled == 1 || !c->isMustSetupGuerilla(enemy)) continue;
    const int n = c->am.amGuerilla;
    map.GetNearestAreas(hexes, UA_FLY, c->land_hexes, 10, 10, false, none, true, false);
    AddOn(directEnFireTbl, hexes, n);
    map.GetNearestAreas(hexes, UA_FLY, c->land_hexes, 40, 40, false, none, true, false);
    AddOn(enFireTbl, hexes, static_cast<int>(n * 0.75));
  }
}

void ai2Precalculator::PrecalculateMPsToLoadForMyUnits() {
  const XLogicMap& map = *pGameData->logic_map;
  myTable<bool> prohibited;
  pGameData->BuildSoftProhibitedTbl(prohibited, pGameData->player->color);
  const bool spent = TurnSpent(*pGameData);

  myList<XUnit*> mine;
  GetMyKindUnits(*pGameData, mine);
  std::set<uint32_t> alive;
  // The entries are made first; each unit's table is then filled on its own.
  std::vector<std::pair<const XUnit*, myTable<int>*>> jobs;
  for (const XUnit* u : mine) {
    alive.insert(Key(u));
    if (u->m_info->mp > 0) jobs.emplace_back(u, &mpsToLoad[Key(u)]);
  }
  ai2ParallelFor(jobs.size(), [&](size_t k) {
    const XUnit* u = jobs[k].first;
    myTable<int>& t = *jobs[k].second;
    const int mv = u->m_info->mp;
    ai2BuildLoadTable(t, map, u->m_info->ability, mv, u->GetPos(), prohibited, spent ? mv : 0);
  });
  DropGone(mpsToLoad, alive);
}

void ai2Precalculator::PrecalculateMPsForMyTransports() {
  const XLogicMap& map = *pGameData->logic_map;
  const bool spent = TurnSpent(*pGameData);
  myList<XUnit*> mine;
  GetMyKindUnits(*pGameData, mine);
  std::set<uint32_t> alive;
  for (const XUnit* u : mine) {
    alive.insert(Key(u));
    if (u->m_info->slots <= 0) continue;
    const int mv = u->m_info->mp;
    myTable<int>& t = mpsOfTransports[Key(u)];
    SizeAndFill(t, map.GetWidth(), map.GetHeight(), kNoPathCost);
    t[u->GetPos()] = mv - u->GetMP(0) + (spent ? mv : 0);
  }
  DropGone(mpsOfTransports, alive);
}

}  // namespace Windows
