// A seeded map generator for tests, benchmarks and demo data: continents and
// seas, regional terrain mixes, countries grown from capitals. The same
// parameters always give the same map.
#pragma once

#include <cstdint>
#include <string>

#include "lib/mapwriter.h"

namespace Tools {

struct MapGenParams {
  int width = 64;        // 16..512
  int height = 64;       // 16..512
  int countries = 8;     // 2..60
  int landPercent = 45;  // share of the hexes that is land, 10..90
  uint64_t seed = 1;
};

bool GenerateMap(const MapGenParams& params, MapDesc* out, std::string* error);

}  // namespace Tools
