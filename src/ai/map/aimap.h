// The first opponent's analysis of the sea: each country's border stretches
// toward its neighbours and its coastal waters, the sea divided into zones
// around the land and the map edges, the junctions where three zones meet
// (water nodes) and the routes between them (water ways). Built whole by
// its constructor, then only read. Nothing in the game builds one.
#pragma once

#include <memory>
#include <vector>

#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XCountryList;
class XGameData;
class XLogicMap;

// Connected border hexes of a country that touch one neighbour.
struct AIBorder {
  myList<XPOS> hexes;
  // Index of the neighbour in the map's countries; -1 when absent.
  int neighbor = -1;
};

// Connected sea hexes off a country's coast.
struct AIPort {
  myList<XPOS> hexes;
};

class AIWaterNode {
 public:
  virtual ~AIWaterNode() = default;
  XPOS center;
  // The sea around the junction (see the node areas in the .cpp).
  myList<XPOS> hexes;
  // The junction hexes themselves, x by x and y by y.
  std::vector<XPOS> junction;
};

class AIWaterWay {
 public:
  virtual ~AIWaterWay() = default;
  // Where the searches from the two nodes met, on the first node's side;
  // (-1, -1) when they never met.
  XPOS pos{-1, -1};
  // -1 when unknown.
  int length = -1;
};

class AICountry {
 public:
  explicit AICountry(XCountry* country) : pCountry(country) {}

  // One border per connected stretch of the country's own hexes toward each
  // neighbour, the latest first; `all` gives the neighbours' indices.
  void InitBorders(const std::vector<std::unique_ptr<AICountry>>& all, const XLogicMap* map);
  // One port per connected part of the sea off the coast, the latest first.
  void InitPorts(const XLogicMap* map);
  // Revenue brought in turns from..to: the revenue per turn for each turn
  // t with from <= t <= to, t below 20 and below the turns the remaining
  // revenue lasts. 0 without revenue per turn.
  int GetMoneyValue(int from, int to) const;

  XCountry* GetCountry() const { return pCountry; }
  const std::vector<std::unique_ptr<AIBorder>>& GetBorders() const { return mBorders; }
  const std::vector<std::unique_ptr<AIPort>>& GetPorts() const { return mPorts; }

 private:
  XCountry* pCountry = nullptr;
  std::vector<std::unique_ptr<AIBorder>> mBorders;
  std::vector<std::unique_ptr<AIPort>> mPorts;
};

class AIMap {
 public:
  // Zone numbers of the map edges; land zones count from LAND_ZONE.
  static constexpr int TOP_ZONE = 0;
  static constexpr int BOTTOM_ZONE = 1;
  static constexpr int RIGHT_ZONE = 2;
  static constexpr int LEFT_ZONE = 3;
  static constexpr int LAND_ZONE = 4;

  // Countries (with borders and ports) in the list's order, then the sea.
  // Neither argument is owned; both must outlive the map.
  AIMap(const XLogicMap* map, const XCountryList* countries);
  virtual ~AIMap();
  AIMap(const AIMap&) = delete;
  AIMap& operator=(const AIMap&) = delete;

  // Zones, frontier, water nodes, ways and node areas, made anew.
  void CalcSeaMap();
  // Appends the hexes of each valid node index, each index once.
  void GetForbiddenWaterList(myList<XPOS>& out, const myVector<int>& nodes) const;
  // Collects the units of both sides; estimates nothing.
  void CalcSeaForces(XGameData* game);

  const std::vector<std::unique_ptr<AICountry>>& GetCountries() const { return mCountries; }
  const std::vector<std::unique_ptr<AIWaterNode>>& GetNodes() const { return mNodes; }
  // Null unless both are node indices.
  const AIWaterWay* GetWay(int from, int to) const;
  // The tables at a hex; a hex off the map reports the table's range
  // assertion and reads -1 (no zone, not frontier, no node).
  int GetZone(XPOS p) const;
  int GetZoneDistance(XPOS p) const;
  bool IsFrontier(XPOS p) const;
  // -1 for none.
  int GetNodeOf(XPOS p) const;

 private:
  const XLogicMap* pMap = nullptr;
  const XCountryList* pCountryList = nullptr;
  std::vector<std::unique_ptr<AICountry>> mCountries;
  std::vector<std::unique_ptr<AIWaterNode>> mNodes;
  myTable<int> mZone;
  myTable<int> mZoneDistance;
  myTable<int> mFrontier;
  myTable<int> mNodeOfHex;
  // nodes x nodes, [from * count + to].
  std::vector<std::unique_ptr<AIWaterWay>> mWays;
};

}  // namespace Windows
