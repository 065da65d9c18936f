// Country relations and prohibition tables.
#include "ai2/core/ai2util.h"

#include <algorithm>
#include <iterator>

#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Terrain that only flying crosses.
constexpr uint32_t kBlockingTerrain = 5;

bool IsBlocking(const XLogicMap& map, const XPOS& p) {
  // A position off the map does not block, so the constructor goes on to treat the map's edge as
  // land of no country.
  return map.IsValid(p) && map.GetTerrain(p.x, p.y) == kBlockingTerrain;
}

int IdOf(const XCountry* c) {
  return c ? c->id : 0;
}

}  // namespace

// The first pass records the foreign countries around each hex and fills the neighbour and
// boundary lists; the second turns those records into the lists per pair of countries. Country ids
// index the tables directly, so they must be below COUNTRY_SLOTS.
ai2Util::ai2Util(XGameData* game) : pGameData(game) {
  const XLogicMap& map = *game->logic_map;
  const int w = map.GetWidth(), h = map.GetHeight();
  myTable<myList<uint32_t>> hexNeighbors(w, h);
  myTable<bool> pairs(COUNTRY_SLOTS, COUNTRY_SLOTS);
  neighbors.resize(COUNTRY_SLOTS);
  boundaries.resize(COUNTRY_SLOTS);

  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      const XPOS p(x, y);
      if (!map.IsValid(p) || IsBlocking(map, p)) continue;
      const uint32_t c = map.GetCountry(x, y);
      bool boundary = false;
      for (int s = 0; s < 6; ++s) {
        const XPOS n = p + XLogicMap::pShifts[s];
        // Skipped before the countries are compared, so a hex whose only foreign sides are
        // blocking terrain is no boundary.
        if (IsBlocking(map, n)) continue;
        const uint32_t c2 = map.IsValid(n) ? map.GetCountry(n.x, n.y) : 0;
        if (c2 == c) continue;
        // One entry per side: a hex with three sides on country 7 enters that pair's list three
        // times, but the country's own boundary list once.
        hexNeighbors(x, y).push_back(c2);
        boundary = true;
        // The flag keeps the neighbour list distinct. It covers one direction only; the reverse
        // entry is made when the scan reaches the other country's hexes. Id 0 is never listed as a
        // neighbour, though slot 0 collects the countries that touch unowned land.
        if (c2 != 0 && !pairs(c, c2)) {
          pairs(c, c2) = true;
          if (const XCountry* other = game->GetCountry(c2)) neighbors[c].push_back(other);
        }
      }
      if (boundary) boundaries[c].push_back(p);
    }
  }

  pairBoundaries.resize(COUNTRY_SLOTS, COUNTRY_SLOTS);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      for (uint32_t c2 : hexNeighbors(x, y))
        pairBoundaries(map.GetCountry(x, y), c2).push_back(XPOS(x, y));
}

const myList<XPOS>& ai2Util::GetBoundary(const XCountry* country) const {
  return boundaries[IdOf(country)];
}

const myList<XPOS>& ai2Util::GetBoundary(const XCountry* a, const XCountry* b) const {
  return pairBoundaries(IdOf(a), IdOf(b));
}

const myList<const XCountry*>& ai2Util::GetNeighborsOf(const XCountry* country) const {
  return neighbors[IdOf(country)];
}

double SecretAllyEstimate(const XGameData& game, const XCountry* country) {
  if (!country) return 0.0;
  const COLOR enemy = game.opponent->color;
  // These relations are settled before any counting, so the loop below runs only for a country
  // that is neither a disclosed enemy nor an own ally.
  if (game.IsDisclosedEnemy(country) || country->WasAttackedBy(enemy) || game.IsAlly(country))
    return 0.0;
  int allies = 0, enemies = 0, others = 0;
  myList<XCountry*> all;
  game.country_list->GetCountries(all);
  for (const XCountry* c : all) {
    if (c->econ != country->econ) continue;
    if (game.IsAlly(c)) ++allies;
    // An own ally that is not a disclosed enemy counts here as well, among the others. With 2 such
    // allies, 1 disclosed enemy and 3 neutrals in the class, the result is (2 - 1) / 5 = 0.2. The
    // country asked about, when listed, is itself one of the others and keeps the divisor above
    // zero.
    if (game.IsDisclosedEnemy(c))
      ++enemies;
    else
      ++others;
  }
  return static_cast<double>(allies - enemies) / others;
}

double ai2Util::GetProbabilityToBeEnSecretAlly(const XCountry* country) const {
  return SecretAllyEstimate(*pGameData, country);
}

template <class Pred>
void ai2Util::FillProhibited(myTable<bool>& tbl, Pred prohibit) const {
  // Flags are only set, never cleared, so successive calls on one table add up their prohibitions.
  const XLogicMap& map = *pGameData->logic_map;
  // The answer per country id, asked once per call (0 no, 1 yes, -1 not yet).
  int8_t known[COUNTRY_SLOTS];
  std::fill(std::begin(known), std::end(known), int8_t{-1});
  const auto prohibited = [&](uint32_t id) {
    // An id beyond the cache is asked anew for each hex, which keeps the index inside known.
    if (id >= COUNTRY_SLOTS) {
      const XCountry* c = pGameData->GetCountry(id);
      return c && prohibit(c);
    }
    if (known[id] < 0) {
      const XCountry* c = pGameData->GetCountry(id);
      // An id without a country, such as unowned land may have, is stored as not prohibited.
      known[id] = c && prohibit(c) ? 1 : 0;
    }
    return known[id] == 1;
  };
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  // The direct writes below index the table by the map's width, so a table of another size goes
  // through its own cell access instead.
  if (tbl.GetWidth() != w || tbl.GetHeight() != h) {
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) {
        if (!map.IsValid(x, y)) continue;
        if (prohibited(map.GetCountry(x, y))) tbl(x, y) = true;
      }
    }
    return;
  }
  // A table of the map's size is written directly, row by row over the
  // hexes (x + y even).
  bool* const out = tbl.GetData();
  for (int y = 0; y < h; ++y) {
    const HEX* const row = &map.GetCellNOVALIDCHECK(0, y);
    bool* const flags = out + static_cast<size_t>(w) * y;
    for (int x = y & 1; x < w; x += 2)
      if (prohibited(row[x].country)) flags[x] = true;
  }
}

// Only a disclosed ally is spared here, so a secret ally with guerrilla money stays prohibited
// unless it is the target.
void ai2Util::FillMyInvasionProhibitedTbl(myTable<bool>& tbl, const XCountry* target) const {
  FillProhibited(tbl, [&](const XCountry* c) {
    return !AreSameID(c, target) && !pGameData->IsDisclosedAlly(c) && c->am.amGuerilla > 0;
  });
}

// The flags are read by country id before any other test, so the vector must reach the highest id
// of a country on the map.
void ai2Util::FillMyInvasionProhibitedTbl(myTable<bool>& tbl, const myVector<bool>& allowed) const {
  FillProhibited(tbl, [&](const XCountry* c) {
    return !allowed[c->id] && !pGameData->IsAlly(c) && c->am.amGuerilla > 0;
  });
}

void ai2Util::FillEnInvasionProhibitedTbl(myTable<bool>& tbl, const XCountry* target) const {
  FillProhibited(tbl, [&](const XCountry* c) {
    return !AreSameID(c, target) && !pGameData->IsDisclosedEnemy(c) && c->am.amGuerilla > 0;
  });
}

}  // namespace Windows
