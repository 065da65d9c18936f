// What the small map reads of the game and of the planet's 3D map. The game's
// objects reach the renderer as opaque pointers and are read only through this
// source, which the scene answers (EngineHooks::smallMap); without one nothing
// but the preview picture is drawn.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "dx8/core/d3dx8math.h"

namespace Windows {

class XCountry;
class XCountryList;
class XLogicMap;
class XUnitList;
class enMap;

// The three small-map textures; the mini map uses the first.
using EN_SMALL_MAP_TEX_TYPE = uint32_t;
inline constexpr int kSmallMapTextures = 3;
inline constexpr unsigned kSmallMapSide = 128;
inline constexpr uint32_t kSmallMapTextureType = 3;
// Corner number that closes a run of border points.
inline constexpr int32_t kBorderRunEnd = 6;

struct enSmallMapHex {
  int32_t x = 0;
  int32_t y = 0;
};

struct enSmallMapBorderPoint {
  int32_t x = 0;
  int32_t y = 0;
  int32_t corner = 0;  // 0 to 5; kBorderRunEnd closes a run
};

struct enSmallMapUnit {
  enSmallMapHex hex;
  int32_t side = 0;  // 0 none, 1 red, 2 green
};

class enSmallMapSource {
 public:
  virtual ~enSmallMapSource() = default;
  // The logic map's cells across and down; false without a map.
  virtual bool logicMapSize(XLogicMap* map, int* width, int* height) = 0;
  // The 3D map's cells across and down; false without a map.
  virtual bool mapCells(enMap* map, int* width, int* height) = 0;
  // The country of an id, null where there is none.
  virtual XCountry* country(XCountryList* countries, int id) = 0;
  // A country's land hexes, then its sea hexes.
  virtual void countryHexes(XCountry* country, std::vector<enSmallMapHex>* out) = 0;
  // -1 contested, 0 never taken, else the controlling side.
  virtual int borderColor(XCountry* country, XLogicMap* map) = 0;
  // The country's border runs, each closed by a kBorderRunEnd point.
  virtual void borderPoints(XLogicMap* map, XCountry* country,
                            std::vector<enSmallMapBorderPoint>* out) = 0;
  virtual enSmallMapHex capital(XCountry* country) = 0;
  virtual int side(XCountry* country) = 0;
  // Every unit in list order.
  virtual void units(XUnitList* units, std::vector<enSmallMapUnit>* out) = 0;
  // Where the ray from origin meets the land, and the hex of a point.
  virtual D3DXVECTOR3 landIntersection(enMap* map, const D3DXVECTOR3& direction,
                                       const D3DXVECTOR3& origin) = 0;
  virtual enSmallMapHex worldToLogic(enMap* map, const D3DXVECTOR3& point) = 0;
};

// The highlighted countries as the mini map keeps them.
using enSmallMapCountries = std::list<XCountry*>;

}  // namespace Windows
