// Country border lines and territory points on the 3D land: hex corners from
// the logic map's outline, smoothed through one shared offset cache.
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "scene/map/map.h"

namespace Windows {

namespace {

// Points closer than this share one offset.
constexpr float kShareDistanceSq = 4.0f;
constexpr float kCellSide = 2.0f;
// Inner points move this share of the way to their neighbours' midpoint.
constexpr float kPull = 0.6f;
// Terrains that never show a territory marker.
constexpr uint32_t kNoMarkerTerrainA = 5;
constexpr uint32_t kNoMarkerTerrainB = 11;

struct OffsetEntry {
  D3DXVECTOR3 point;
  D3DXVECTOR3 offset;
};

// The cache in the order the points were added, with a grid of cells of
// side 2 over it: a point within 2 of another lies in a neighbouring cell, so
// the oldest match is the smallest index among the 27 cells' entries.
struct OffsetCache {
  std::vector<OffsetEntry> entries;
  std::unordered_map<uint64_t, std::vector<uint32_t>> cells;

  static int32_t cellOf(float v) {
    const float c = std::floor(v / kCellSide);
    if (!(c == c)) return 0;
    constexpr float kLimit = 1.0e6f;
    return static_cast<int32_t>(c > kLimit ? kLimit : (c < -kLimit ? -kLimit : c));
  }
  static uint64_t key(int32_t x, int32_t y, int32_t z) {
    constexpr uint64_t kMask = (1u << 21) - 1;
    return (static_cast<uint64_t>(x) & kMask) | ((static_cast<uint64_t>(y) & kMask) << 21) |
           ((static_cast<uint64_t>(z) & kMask) << 42);
  }
};

OffsetCache lstOffsets;

}  // namespace

D3DXVECTOR3 GetOffset(D3DXVECTOR3 const& point, D3DXVECTOR3 const& wanted) {
  const int32_t cx = OffsetCache::cellOf(point.x), cy = OffsetCache::cellOf(point.y),
                cz = OffsetCache::cellOf(point.z);
  uint32_t best = UINT32_MAX;
  for (int32_t dx = -1; dx <= 1; ++dx)
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dz = -1; dz <= 1; ++dz) {
        const auto found = lstOffsets.cells.find(OffsetCache::key(cx + dx, cy + dy, cz + dz));
        if (found == lstOffsets.cells.end()) continue;
        for (uint32_t k : found->second) {
          if (k >= best) break;  // each cell's indexes rise
          const D3DXVECTOR3 d = lstOffsets.entries[k].point - point;
          if (d.x * d.x + d.y * d.y + d.z * d.z < kShareDistanceSq) best = k;
        }
      }
  if (best != UINT32_MAX) return lstOffsets.entries[best].offset;
  const D3DXVECTOR3 result = wanted * kPull;
  lstOffsets.cells[OffsetCache::key(cx, cy, cz)].push_back(
      static_cast<uint32_t>(lstOffsets.entries.size()));
  lstOffsets.entries.push_back({point, result});
  return result;
}

void clearBorderOffsets() {
  lstOffsets.entries.clear();
  lstOffsets.cells.clear();
}

size_t borderOffsetCount() {
  return lstOffsets.entries.size();
}

void enMap::SmoothPoints(enMapLine& line) const {
  auto settle = [this](D3DXVECTOR3& p, const D3DXVECTOR3& wanted) {
    p += GetOffset(p, wanted);
    p.y = getLandLevel(p.x, p.z);
  };
  const D3DXVECTOR3 none(0.0f, 0.0f, 0.0f);
  if (line.empty()) return;
  settle(line.front(), none);
  if (line.size() < 2) return;
  settle(line.back(), none);
  if (line.size() < 3) return;
  auto prev = line.begin();
  for (auto p = std::next(prev), next = std::next(p); next != line.end(); prev = p, p = next++)
    settle(*p, (*prev + *next) * 0.5f - *p);
}

void enMap::GetCountriesBorderPoints(std::list<enMapLine>& lines, XCountry* country,
                                     XLogicMap* logic) const {
  if (!country || !logic) return;
  myList<XLogicMap::Pos_Point> records;
  logic->GetCountryBorderPoints(records, country);
  const float sx = mColumnSpacing, sz = mRowSpacing, a = 2.0f * sx / 3.0f;
  const float cornerX[6] = {a / 2, a, a / 2, -a / 2, -a, -a / 2};
  const float cornerZ[6] = {sz, 0.0f, -sz, -sz, 0.0f, sz};
  enMapLine current;
  for (const XLogicMap::Pos_Point& r : records) {
    if (r.side == HS_SELF) {
      if (current.empty()) continue;
      SmoothPoints(current);
      lines.push_back(current);
      current.clear();
    } else if (r.side >= 0 && r.side < 6) {
      D3DXVECTOR3 p;
      LogicToWorld(p, r.pos);
      p.x += cornerX[r.side];
      p.z += cornerZ[r.side];
      p.y = getLandLevel(p.x, p.z);
      current.push_back(p);
    }
  }
}

void enMap::GetCountriesTerritoryPoints(std::list<D3DXVECTOR3>& land, std::list<D3DXVECTOR3>& sea,
                                        XCountry* country, XLogicMap* logic) const {
  if (!country || !logic) return;
  D3DXVECTOR3 centre;
  for (const XPOS& hex : country->land_hexes) {
    if (logic->IsValid(hex)) {
      const uint32_t t = logic->GetTerrain(hex.x, hex.y);
      if (t == kNoMarkerTerrainA || t == kNoMarkerTerrainB) continue;
    }
    LogicToWorld(centre, hex);
    land.push_back(centre);
  }
  for (const XPOS& hex : country->sea_hexes) {
    LogicToWorld(centre, hex);
    sea.push_back(centre);
  }
}

}  // namespace Windows
