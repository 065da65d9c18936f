// The opponent's strategic map: per country its land borders toward each
// neighbour and its ports, and a sea map of zones, water nodes where three
// zones meet and ways between the nodes. Built whole by the constructor.
#pragma once

#include "rules/data/helpers.h"
#include "rules/data/xpos.h"

namespace Windows {

class XCountry;
class XCountryList;
class XGameData;
class XLogicMap;
class ai2Country;

// One connected stretch of a country's land border toward one neighbour.
struct ai2Border {
  myList<XPOS> hexes;  // the country's own land hexes along the stretch
  int neighbour = -1;  // index in the map's countries of the country across
};

// One connected group of water hexes along a country's coast.
struct ai2Port {
  myList<XPOS> hexes;
};

// A working pair of the border computation.
struct BorderCountryHex {
  XPOS hex = NO_XPOS;
  int neighbour = -1;
};

// Where three zones of the sea map meet.
class ai2WaterNode {
 public:
  virtual ~ai2WaterNode() = default;
  XPOS center = NO_XPOS;
  myList<XPOS> hexes;  // the node's open water
};

// The way from one water node to another: where their searches met and
// after how many steps; -1 and NO_XPOS when no search reached it.
class ai2WaterWay {
 public:
  virtual ~ai2WaterWay() = default;
  XPOS meetHex = NO_XPOS;
  int length = -1;
};

class ai2Country {
 public:
  explicit ai2Country(XCountry* c) : country(c) {}
  ~ai2Country();
  ai2Country(const ai2Country&) = delete;
  ai2Country& operator=(const ai2Country&) = delete;

  // Rebuilds the borders: one per connected stretch toward one neighbour.
  void InitBorders(myVector<ai2Country*>& countries, XLogicMap* map);
  // Rebuilds the ports: connected groups of water hexes along the coast.
  void InitPorts(XLogicMap* map);
  // Revenue the country still yields over turns first..last (at most turn
  // 19).
  double GetMoneyValue(int first, int last) const;

  XCountry* country = nullptr;
  myList<ai2Border*> borders;  // owned
  myList<ai2Port*> ports;      // owned
};

class ai2Map {
 public:
  // Builds the country records with their borders and ports, and the sea
  // map, from the map and the countries as they stand.
  ai2Map(XLogicMap* logicMap, XCountryList* countryList);
  virtual ~ai2Map();
  ai2Map(const ai2Map&) = delete;
  ai2Map& operator=(const ai2Map&) = delete;

  // The sea map: zones, junction nodes, ways and the nodes' water.
  void CalcSeaMap();
  // Appends the water of the listed nodes (numbers outside the nodes and
  // repeats skipped). The output is not emptied.
  void GetForbiddenWaterList(myList<XPOS>& out, myVector<int>& nodes) const;
  // Computes nothing.
  void CalcSeaForces(XGameData* gameData);

  myVector<ai2Country*> countries;     // by increasing id; owned
  myVector<ai2WaterNode*> waterNodes;  // owned
  myTable<int> tblDistance;            // step at which the hex joined its zone; -1 none
  myTable<int> tblIsBorder;            // 1 at a zone's edge, else -1
  myTable<int> tblNodeId;              // water node of the hex; -1 none
  myTable<ai2WaterWay*> waterWays;     // node x node; owned
  XLogicMap* logicMap = nullptr;
  XCountryList* countryList = nullptr;
};

}  // namespace Windows
