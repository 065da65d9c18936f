// Country graph, border hexes and prohibition tables of the first opponent.
#include "ai/aiutil.h"

#include <algorithm>
#include <vector>

#include "ai2/ai2util.h"
#include "rules/game/gamedata.h"
#include "rules/map/logicmap.h"
#include "rules/units/country.h"

namespace Windows {

namespace {

// Only aircraft cross this terrain.
constexpr TERRAIN kBlockingTerrain = static_cast<TERRAIN>(5);

// A null country becomes index 0, the id that country-less and off-map hexes carry, so lookups
// through it read slot 0 instead of dereferencing null.
int IdOf(const XCountry* c) { return c ? static_cast<int>(c->id) : 0; }

// Calls visit(a, b, neighbour on the map) for every valid hex h not of
// terrain 5 and each of its six neighbours not of terrain 5; a is h's
// country, b the neighbour's (0 off the map).
template <class Visit>
void ForEachTouch(const XLogicMap& map, Visit visit) {
  for (int x = 0; x < map.GetWidth(); ++x) {
    for (int y = 0; y < map.GetHeight(); ++y) {
      if (!map.IsValid(x, y) || map.GetTerrain(x, y) == kBlockingTerrain) continue;
      const XPOS h(x, y);
      const uint32_t a = map.GetCountry(x, y);
      for (int s = 0; s < 6; ++s) {
        // The neighbour is tested for map bounds and terrain but not for IsValid, so a touch can
        // lead to an invalid hex. Testing onMap first keeps terrain and country from being read
        // outside the map.
        const XPOS n = XLogicMap::Neighbor(h, s);
        const bool onMap = map.IsInside(n.x, n.y);
        if (onMap && map.GetTerrain(n.x, n.y) == kBlockingTerrain) continue;
        visit(h, a, n, onMap ? map.GetCountry(n.x, n.y) : 0u, onMap);
      }
    }
  }
}

}  // namespace

aiUtil* aiUtil::theUtil = nullptr;

// Works in two passes: touches are first marked in a table, then read out as lists. However long a
// shared border is, this pass adds a neighbour once per list, in ascending id order. Slot 0
// receives nothing.
void aiUtil::BuildNeigborsVector() {
  myTable<bool> touch(COUNTRY_SLOTS, COUNTRY_SLOTS);
  ForEachTouch(*pGameData->logic_map, [&](XPOS, uint32_t a, XPOS, uint32_t b, bool) {
    // Id 0 means no country, and ids from COUNTRY_SLOTS up would index outside the table.
    if (a == 0 || b == 0 || a == b || a >= COUNTRY_SLOTS || b >= COUNTRY_SLOTS) return;
    touch(a, b) = true;
    touch(b, a) = true;
  });
  mNeighbors.resize(COUNTRY_SLOTS);
  for (int i = 1; i < COUNTRY_SLOTS; ++i)
    for (int j = 1; j < COUNTRY_SLOTS; ++j)
      if (touch(i, j))
        if (XCountry* c = pGameData->GetCountry(static_cast<unsigned>(j))) mNeighbors[i].push_back(c);
}

void aiUtil::BuildBoundaries() {
  const XLogicMap& map = *pGameData->logic_map;
  const int w = map.GetWidth(), h = map.GetHeight();
  // Each touch as (hex index in x-then-y order, country touched), in the
  // order met; a stable counting sort by hex keeps that order per hex.
  struct Touch {
    int hex;
    uint32_t country;
  };
  std::vector<Touch> touches;
  // The extra entry lets hex i be counted at i + 1, so that the running sum below turns entry i
  // into the start of hex i. With two hexes of 2 and 1 touches the counts 0, 2, 1 become the
  // starts 0, 2, 3.
  std::vector<int> perHex(static_cast<size_t>(w) * h + 1, 0);
  auto add = [&](XPOS p, uint32_t c) {
    const int i = p.x * h + p.y;
    touches.push_back({i, c});
    ++perHex[i + 1];
  };
  ForEachTouch(map, [&](XPOS hex, uint32_t a, XPOS n, uint32_t b, bool onMap) {
    // Off-map neighbours arrive with country 0, so a country's hexes at the map edge are listed as
    // its boundary with 0. Each touch adds its own entry, so a hex can appear several times in one
    // list.
    if (b == a) return;
    add(hex, b);
    if (onMap) add(n, a);
  });
  for (size_t i = 1; i < perHex.size(); ++i) perHex[i] += perHex[i - 1];
  std::vector<uint32_t> sorted(touches.size());
  // Placing a touch advances its hex's entry, so afterwards entry i holds the end of hex i, not
  // its start. The starts 0, 2, 3 from above end as 2, 3, 3, and the last loop relies on this.
  for (const Touch& t : touches) sorted[perHex[t.hex]++] = t.country;

  mBoundaries.resize(COUNTRY_SLOTS, COUNTRY_SLOTS);
  size_t next = 0;
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      const uint32_t a = map.IsValid(x, y) ? map.GetCountry(x, y) : 0;
      // The loops visit hexes in the order of the index x * h + y, so next walks through sorted
      // once and never has to be reset.
      for (const int end = perHex[x * h + y]; next < static_cast<size_t>(end); ++next)
        mBoundaries(static_cast<int>(a), static_cast<int>(sorted[next])).push_back(XPOS(x, y));
    }
  }
}

const myList<XCountry*>& aiUtil::GetNeighborsOf(const XCountry* c) const {
  return mNeighbors[IdOf(c)];
}

const myList<XPOS>& aiUtil::GetBoundary(const XCountry* a, const XCountry* b) const {
  return mBoundaries(IdOf(a), IdOf(b));
}

// A neighbour counts as hostile when it is neither virgin nor under the player's total control.
bool aiUtil::HasEnemiesInNeighborhood(const XCountry* c) const {
  const myList<XCountry*>& around = GetNeighborsOf(c);
  return std::any_of(around.begin(), around.end(), [&](const XCountry* n) {
    return !n->isVirgin() && !pGameData->IsMyTotalControl(n);
  });
}

double aiUtil::GetProbabilityToBeEnSecretAlly(const XCountry* c) const {
  return SecretAllyEstimate(*pGameData, c);
}

// Only sets entries to true and never clears any, so the caller supplies a table covering the map,
// and marks already in it survive. The target, allied countries and countries with guerrilla money
// below 1 are left as they were.
void aiUtil::FillInvasionProhibitedTbl(myTable<bool>& tbl, const XCountry* target) const {
  const XLogicMap& map = *pGameData->logic_map;
  for (int x = 0; x < map.GetWidth(); ++x) {
    for (int y = 0; y < map.GetHeight(); ++y) {
      const XCountry* c = pGameData->GetCountry(XPOS(x, y));
      if (!c || AreSameID(c, target) || pGameData->IsAlly(c) || c->am.amGuerilla < 1) continue;
      tbl(x, y) = true;
    }
  }
}

// Like the invasion table, this only adds marks. The allowed vector is indexed by country id and
// must reach the highest id on the map.
void aiUtil::FillTransferProhibitedTbl(myTable<bool>& tbl, const myVector<bool>& allowed) const {
  const XLogicMap& map = *pGameData->logic_map;
  for (int x = 0; x < map.GetWidth(); ++x) {
    for (int y = 0; y < map.GetHeight(); ++y) {
      const XCountry* c = pGameData->GetCountry(XPOS(x, y));
      if (!c || allowed[static_cast<int>(c->id)] || pGameData->IsMyTerritoryControl(c)) continue;
      tbl(x, y) = true;
    }
  }
}

bool aiUtil::IsUnitUsageEnabled(AI_UNIT_KIND kind) const {
  if (pGameData->game_type & GT_DEATHMATCH) return true;
  const myList<int>* disabled = pGameData->GetDisabledUnits();
  // Outside deathmatch a missing list disables every kind, whereas an empty list enables them all.
  if (!disabled) return false;
  const aiTyper typer = aiTyper::theTyper ? *aiTyper::theTyper : aiTyper(pGameData->player->race);
  // The list holds unit types, which differ between the races, so the kind is translated before
  // the search. Without a current typer, a temporary one for the player's race does this.
  const int type = typer.GetRealUnit(kind);
  return std::find(disabled->begin(), disabled->end(), type) == disabled->end();
}

}  // namespace Windows
