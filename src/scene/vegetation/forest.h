// The editor's random forest: the three forest sets and the plan of trees
// scattered over the forest hexes of a logic map, group by group.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/effecttype.h"

namespace Windows {

class XLogicMap;
class enMap;

// A planned tree, in world units.
struct LOGIC_FOREST_REC {
  int x = 0;
  int z = 0;
  EN_EFFECT_TYPE type{};
  int radius = 0;
};

struct enForestEntry {
  int32_t type = 0;
  int32_t radius = 0;
};
struct enForestKind {
  enForestEntry entries[5];
  int32_t count = 0;
};
struct enForestSet {
  enForestKind kinds[10];
  int32_t count = 0;
};

// Terrain kinds that carry forest.
inline constexpr uint32_t kForestTerrainA = 8;
inline constexpr uint32_t kForestTerrainB = 6;
// Hexes at this distance or nearer join one group.
inline constexpr int kForestGroupDistance = 3;
inline constexpr int kForestAttempts = 99999;
// Trees stay this far inside the land's edges.
inline constexpr int kForestMargin = 50;

// Set B for 3, C for 4, A for anything else.
const enForestSet& forestSet(int which);

// The trees of a random forest, drawn with the scene's random source: the
// forest hexes grouped by distance, one kind drawn per group, then 99,999
// attempts at a tree that keeps its distance from every tree planned so far.
// A land narrower or shallower than 100 plants nothing.
std::vector<LOGIC_FOREST_REC> planRandomForest(int which, const XLogicMap& logic, const enMap& map);

}  // namespace Windows
