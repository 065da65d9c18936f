// The sea map: zones grown at one pace from the land regions with capitals
// and the four map edges, water nodes where three zones meet, the ways
// between nodes and each node's open water.
#include <algorithm>
#include <deque>
#include <vector>

#include "ai2/tactic/ai2map.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"

namespace Windows {

namespace {

// Zone labels of the edges; land regions count on from kFirstRegion.
constexpr int kTopEdge = 0;
constexpr int kBottomEdge = 1;
constexpr int kRightEdge = 2;
constexpr int kLeftEdge = 3;
constexpr int kFirstRegion = 4;
// tblNodeId of a junction hex not yet numbered.
constexpr int kJunction = -2;

// Every valid hex in scan order: columns by increasing x, each column by
// increasing y.
template <class F>
void ForEachHex(const XLogicMap& map, F f) {
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  for (int x = 0; x < w; ++x)
    for (int y = x & 1; y < h; y += 2) f(XPOS(x, y));
}

}  // namespace

void ai2Map::CalcSeaMap() {
  const XLogicMap& map = *logicMap;
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  myTable<int> label(w, h);
  label.fill(-1);
  std::deque<XPOS> queue;

  // Land regions around the capitals.
  int nextLabel = kFirstRegion;
  for (const ai2Country* c : countries) {
    if (!c->country || c->country->capital.capital_size <= 0) continue;
    const XPOS cap = c->country->capital.capital_position[0];
    if (!map.IsValid(cap) || label[cap] != -1) continue;
    const int l = nextLabel++;
    label[cap] = l;
    queue.assign(1, cap);
    while (!queue.empty()) {
      const XPOS q = queue.front();
      queue.pop_front();
      for (int s = 0; s < 6; ++s) {
        const XPOS n = XLogicMap::Neighbor(q, s);
        if (!map.IsValid(n) || map.GetTerrain(n.x, n.y) == T_SEA || label[n] != -1) continue;
        label[n] = l;
        queue.push_back(n);
      }
    }
  }

  // Sources.
  tblDistance.resize(w, h);
  tblDistance.fill(-1);
  tblIsBorder.resize(w, h);
  tblIsBorder.fill(-1);
  tblNodeId.resize(w, h);
  tblNodeId.fill(-1);
  ForEachHex(map, [&](const XPOS& p) {
    if (label[p] != -1) tblDistance[p] = 0;
  });
  const auto source = [&](const XPOS& p, int l, int d) {
    if (!map.IsValid(p)) return;
    label[p] = l;
    tblDistance[p] = d;
  };
  for (int x = 0; x < w; ++x) source(XPOS(x, 0), kTopEdge, 0);
  for (int x = 0; x < w; ++x) source(XPOS(x, h - 1), kBottomEdge, 1);
  for (int y = 0; y < h; ++y) source(XPOS(0, y), kLeftEdge, 1);
  for (int y = 0; y < h; ++y) source(XPOS(w - 1, y), kRightEdge, 1);

  // Growth, one step per level for every zone.
  for (int level = 0;; ++level) {
    bool grew = false;
    ForEachHex(map, [&](const XPOS& p) {
      if (tblDistance[p] != level) return;
      for (int s = 0; s < 6; ++s) {
        const XPOS n = XLogicMap::Neighbor(p, s);
        if (!map.IsValid(n)) continue;
        if (label[n] == -1) {
          label[n] = label[p];
          tblDistance[n] = level + 1;
          grew = true;
        } else if (label[n] != label[p]) {
          tblIsBorder[p] = 1;
        }
      }
    });
    if (!grew) break;
  }

  // Junctions: border hexes touching border hexes of two other zones.
  ForEachHex(map, [&](const XPOS& p) {
    if (tblIsBorder[p] != 1) return;
    int first = -1;
    for (int s = 0; s < 6; ++s) {
      const XPOS n = XLogicMap::Neighbor(p, s);
      if (!map.IsValid(n) || tblIsBorder[n] != 1 || label[n] == label[p]) continue;
      if (first == -1) {
        first = label[n];
      } else if (label[n] != first) {
        tblNodeId[p] = kJunction;
        return;
      }
    }
  });

  // Nodes: connected groups of junctions.
  int nodes = 0;
  std::vector<std::vector<XPOS>> nodeHexes;
  ForEachHex(map, [&](const XPOS& p) {
    if (tblNodeId[p] != kJunction) return;
    const int id = nodes++;
    nodeHexes.emplace_back();
    tblNodeId[p] = id;
    queue.assign(1, p);
    while (!queue.empty()) {
      const XPOS q = queue.front();
      queue.pop_front();
      for (int s = 0; s < 6; ++s) {
        const XPOS n = XLogicMap::Neighbor(q, s);
        if (!map.IsValid(n) || tblNodeId[n] != kJunction) continue;
        tblNodeId[n] = id;
        queue.push_back(n);
      }
    }
  });
  ForEachHex(map, [&](const XPOS& p) {
    if (tblNodeId[p] >= 0) nodeHexes[tblNodeId[p]].push_back(p);
  });

  // Centres: the hex with the smallest greatest distance within its node.
  waterNodes.resize(nodes);
  myTable<int> steps(w, h);
  steps.fill(-1);
  for (int i = 0; i < nodes; ++i) {
    ai2WaterNode* node = new ai2WaterNode;
    waterNodes[i] = node;
    int best = -1;
    for (const XPOS& start : nodeHexes[i]) {
      for (const XPOS& q : nodeHexes[i]) steps[q] = -1;
      steps[start] = 0;
      int farthest = 0;
      queue.assign(1, start);
      while (!queue.empty()) {
        const XPOS q = queue.front();
        queue.pop_front();
        farthest = std::max(farthest, steps[q]);
        for (int s = 0; s < 6; ++s) {
          const XPOS n = XLogicMap::Neighbor(q, s);
          if (!map.IsValid(n) || tblNodeId[n] != i || steps[n] != -1) continue;
          steps[n] = steps[q] + 1;
          queue.push_back(n);
        }
      }
      if (best == -1 || farthest < best) {
        best = farthest;
        node->center = start;
      }
    }
  }

  // Ways: waves from the centres along the zone edges.
  waterWays.resize(nodes, nodes);
  for (int a = 0; a < nodes; ++a)
    for (int b = 0; b < nodes; ++b) waterWays(a, b) = new ai2WaterWay;
  label.fill(-1);
  std::vector<XPOS> wave;
  std::vector<XPOS> nextWave;
  for (int i = 0; i < nodes; ++i) {
    label[waterNodes[i]->center] = i;
    wave.push_back(waterNodes[i]->center);
  }
  for (int value = 0; !wave.empty(); value += 2) {
    nextWave.clear();
    for (const XPOS& q : wave) {
      for (int s = 0; s < 6; ++s) {
        const XPOS n = XLogicMap::Neighbor(q, s);
        if (!map.IsValid(n) || tblIsBorder[n] != 1) continue;
        if (label[n] == -1) {
          label[n] = label[q];
          nextWave.push_back(n);
        } else {
          ai2WaterWay* way = waterWays(label[q], label[n]);
          way->length = value;
          way->meetHex = q;
        }
      }
    }
    wave.swap(nextWave);
  }

  // Water of the nodes: open water reached from the node's hexes, kept
  // while the budget (the hex's distance from its zone's source) lasts.
  myTable<int>& budget = steps;
  budget.fill(0);
  queue.clear();
  ForEachHex(map, [&](const XPOS& p) {
    if (tblNodeId[p] < 0) return;
    budget[p] = tblDistance[p];
    queue.push_back(p);
  });
  while (!queue.empty()) {
    const XPOS q = queue.front();
    queue.pop_front();
    for (int s = 0; s < 6; ++s) {
      const XPOS n = XLogicMap::Neighbor(q, s);
      if (!map.IsValid(n) || map.GetTerrain(n.x, n.y) != T_SEA || tblNodeId[n] != -1) continue;
      tblNodeId[n] = tblNodeId[q];
      budget[n] = budget[q] - 1;
      queue.push_back(n);
    }
  }
  ForEachHex(map, [&](const XPOS& p) {
    if (tblNodeId[p] >= 0 && budget[p] > 0) waterNodes[tblNodeId[p]]->hexes.push_front(p);
  });
}

}  // namespace Windows
