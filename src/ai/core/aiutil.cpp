// Country graph, border hexes and prohibition tables of the first opponent.
#include "ai/core/aiutil.h"

#include <algorithm>
#include <vector>

#include "ai2/core/ai2util.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/game/gamedata.h"

namespace Windows {

namespace {

// Only aircraft cross this terrain.
constexpr TERRAIN kBlockingTerrain = static_cast<TERRAIN>(5);

int IdOf(const XCountry* c) {
  return c ? static_cast<int>(c->id) : 0;
}

// Each hex of the map read once: its country and whether it is of terrain
// 5; the walks below read only this. Cells that are no hex stay 0.
constexpr uint16_t kBlocked = 0x100;
constexpr uint16_t kCountry = 0xFF;

std::vector<uint16_t> ReadHexes(const XLogicMap& map) {
  const int w = map.GetWidth(), h = map.GetHeight();
  std::vector<uint16_t> cells(static_cast<size_t>(w) * h, 0);
  for (int x = 0; x < w; ++x) {
    for (int y = x & 1; y < h; y += 2) {
      const auto& hex = map.GetHex(x, y);
      uint16_t c = static_cast<uint16_t>(hex.country < aiUtil::COUNTRY_SLOTS ? hex.country : 0);
      if (hex.terrain == kBlockingTerrain) c |= kBlocked;
      cells[static_cast<size_t>(x) * h + y] = c;
    }
  }
  return cells;
}

// Walks every hex h not of terrain 5 in x-then-y order and each of its six
// neighbours n in side order, skipping neighbours of terrain 5:
// touch(h, a, b, onMap) with a h's country and b n's (0 off the map).
// Neighbours of a hex inside the map are hexes too (equal parity).
template <class Touch>
void ForEachTouch(const XLogicMap& map, Touch touch) {
  const int w = map.GetWidth(), h = map.GetHeight();
  const std::vector<uint16_t> cells = ReadHexes(map);
  for (int x = 0; x < w; ++x) {
    for (int y = x & 1; y < h; y += 2) {
      const uint16_t cell = cells[static_cast<size_t>(x) * h + y];
      if (cell & kBlocked) continue;
      const XPOS at(x, y);
      const uint32_t a = cell & kCountry;
      for (int s = 0; s < 6; ++s) {
        const XPOS n = XLogicMap::Neighbor(at, s);
        if (n.x < 0 || n.x >= w || n.y < 0 || n.y >= h) {
          touch(at, a, 0u, false);
          continue;
        }
        const uint16_t other = cells[static_cast<size_t>(n.x) * h + n.y];
        if (!(other & kBlocked)) touch(at, a, static_cast<uint32_t>(other & kCountry), true);
      }
    }
  }
}

}  // namespace

aiUtil* aiUtil::theUtil = nullptr;

void aiUtil::BuildNeigborsVector() {
  std::vector<bool> touch(COUNTRY_SLOTS * COUNTRY_SLOTS, false);
  ForEachTouch(*pGameData->logic_map, [&](XPOS, uint32_t a, uint32_t b, bool) {
    if (a != 0 && b != 0 && a != b) touch[a * COUNTRY_SLOTS + b] = true;
  });
  mNeighbors.resize(COUNTRY_SLOTS);
  for (int i = 1; i < COUNTRY_SLOTS; ++i)
    for (int j = 1; j < COUNTRY_SLOTS; ++j)
      if (touch[static_cast<size_t>(i) * COUNTRY_SLOTS + j])
        if (XCountry* c = pGameData->GetCountry(static_cast<unsigned>(j)))
          mNeighbors[i].push_back(c);
}

void aiUtil::BuildBoundaries() {
  // Every touch lists the hex in [a][b]: once per neighbour position off
  // the map, twice per touching hex on it (the touch seen from both sides).
  // The walk meets the hexes in x-then-y order, which a stable placement by
  // pair keeps.
  struct Entry {
    uint32_t pair;
    XPOS at;
  };
  std::vector<Entry> entries;
  mBoundaryStart.assign(static_cast<size_t>(COUNTRY_SLOTS) * COUNTRY_SLOTS + 1, 0);
  ForEachTouch(*pGameData->logic_map, [&](XPOS at, uint32_t a, uint32_t b, bool onMap) {
    if (a == b) return;
    const uint32_t pair = a * COUNTRY_SLOTS + b;
    entries.push_back({pair, at});
    if (onMap) entries.push_back({pair, at});
    mBoundaryStart[pair + 1] += onMap ? 2 : 1;
  });
  for (size_t i = 1; i < mBoundaryStart.size(); ++i) mBoundaryStart[i] += mBoundaryStart[i - 1];
  mBoundaryHexes.resize(entries.size());
  std::vector<int> next(mBoundaryStart.begin(), mBoundaryStart.end() - 1);
  for (const Entry& e : entries) mBoundaryHexes[static_cast<size_t>(next[e.pair]++)] = e.at;
}

const myList<XCountry*>& aiUtil::GetNeighborsOf(const XCountry* c) const {
  return mNeighbors[IdOf(c)];
}

std::span<const XPOS> aiUtil::GetBoundary(const XCountry* a, const XCountry* b) const {
  const int ia = IdOf(a), ib = IdOf(b);
  if (mBoundaryStart.empty() || ia < 0 || ia >= COUNTRY_SLOTS || ib < 0 || ib >= COUNTRY_SLOTS)
    return {};
  const size_t pair = static_cast<size_t>(ia) * COUNTRY_SLOTS + ib;
  return std::span<const XPOS>(mBoundaryHexes)
      .subspan(static_cast<size_t>(mBoundaryStart[pair]),
               static_cast<size_t>(mBoundaryStart[pair + 1] - mBoundaryStart[pair]));
}

bool aiUtil::HasEnemiesInNeighborhood(const XCountry* c) const {
  const myList<XCountry*>& around = GetNeighborsOf(c);
  return std::any_of(around.begin(), around.end(), [&](const XCountry* n) {
    return !n->isVirgin() && !pGameData->IsMyTotalControl(n);
  });
}

double aiUtil::GetProbabilityToBeEnSecretAlly(const XCountry* c) const {
  return SecretAllyEstimate(*pGameData, c);
}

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
  if (!disabled) return false;
  const aiTyper typer = aiTyper::theTyper ? *aiTyper::theTyper : aiTyper(pGameData->player->race);
  const int type = typer.GetRealUnit(kind);
  return std::find(disabled->begin(), disabled->end(), type) == disabled->end();
}

}  // namespace Windows
