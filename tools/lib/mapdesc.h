// A map as the map writers take it: the size, the terrain and owner of every
// cell, and the countries; and the check that it can be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rules/data/xpos.h"

namespace Tools {

struct MapCountryDesc {
  uint32_t id = 0;   // 1..254
  std::string name;  // at most 19 bytes
  int econ = 0;      // 0..2
  XPOS capital;      // the capital: one hex of the country
  char symbol = 0;   // owner character in a text description
};

struct MapDesc {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> terrain;  // width * height, cell (x, y) at x + width * y
  std::vector<uint32_t> country;  // same layout; 0 = no country
  std::vector<MapCountryDesc> countries;

  uint32_t& Terrain(int x, int y) { return terrain[x + static_cast<size_t>(width) * y]; }
  uint32_t& Country(int x, int y) { return country[x + static_cast<size_t>(width) * y]; }
  uint32_t Terrain(int x, int y) const { return terrain[x + static_cast<size_t>(width) * y]; }
  uint32_t Country(int x, int y) const { return country[x + static_cast<size_t>(width) * y]; }
};

// Checks sizes, terrains, country ids, names and capitals.
bool ValidateMap(const MapDesc& desc, std::string* error);

}  // namespace Tools
