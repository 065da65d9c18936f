// The check of a map description.
#include "lib/mapdesc.h"

#include <set>

#include "lib/writers.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"

namespace Tools {

namespace {

using Windows::XLogicMap;

// Checks a map description before it is written, returning at the first fault with a message that
// names it. Only half the cells are hexes, those with x and y both even or both odd: (3, 5) is a
// hex, (3, 4) is not. ValidateMap first ties the array sizes to the map size, since its later
// reads by coordinates rely on that. It then collects the country ids while checking each country,
// and last holds the owner of each cell against that set.
bool IsHex(int x, int y) {
  return ((x ^ y) & 1) == 0;
}

}  // namespace

bool ValidateMap(const MapDesc& d, std::string* error) {
  if (d.width < 1 || d.height < 1 || d.width > XLogicMap::MAX_SIDE ||
      d.height > XLogicMap::MAX_SIDE)
    return Fail(error, "map size " + std::to_string(d.width) + " x " + std::to_string(d.height) +
                           " out of range (1 to " + std::to_string(XLogicMap::MAX_SIDE) + ")");
  // The cast comes before the product, so it is computed in size_t. Both arrays need an entry for
  // each cell, including those that are not hexes.
  const size_t cells = static_cast<size_t>(d.width) * d.height;
  if (d.terrain.size() != cells || d.country.size() != cells)
    return Fail(error, "cell arrays do not match the map size");

  std::set<uint32_t> ids;
  for (const MapCountryDesc& c : d.countries) {
    constexpr uint32_t kLastId = Windows::XCountryList::SLOTS - 1;
    if (c.id < 1 || c.id > kLastId)
      return Fail(error, "country id " + std::to_string(c.id) + " out of range (1 to " +
                             std::to_string(kLastId) + ")");
    // insert reports false in second when the id is already in the set.
    if (!ids.insert(c.id).second)
      return Fail(error, "country id " + std::to_string(c.id) + " given twice");
    if (c.name.empty() || c.name.size() > Windows::XCountry::NAME_SIZE - 1)
      return Fail(error, "country " + std::to_string(c.id) + ": name must be 1 to " +
                             std::to_string(Windows::XCountry::NAME_SIZE - 1) + " bytes");
    if (c.econ < Windows::ECON_LOW || c.econ > Windows::ECON_HIGH)
      return Fail(error, "country " + std::to_string(c.id) + ": economy class out of range");
    const XPOS& cap = c.capital;
    if (cap.x < 0 || cap.y < 0 || cap.x >= d.width || cap.y >= d.height || !IsHex(cap.x, cap.y))
      return Fail(error, "country " + std::to_string(c.id) + ": capital hex (" +
                             std::to_string(cap.x) + ", " + std::to_string(cap.y) +
                             ") is not a hex of the map");
    // Reads the cell only after the range test above has passed.
    if (d.Country(cap.x, cap.y) != c.id)
      return Fail(error, "country " + std::to_string(c.id) + ": capital hex is not its own");
  }
  // Visits the cells that are not hexes too, so a map maker must fill them with valid terrain as
  // well.
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      const uint32_t t = d.Terrain(x, y);
      const uint32_t c = d.Country(x, y);
      // T_UNKNOWN is let through although it is no regular terrain number.
      if (t >= Windows::T_COUNT && t != Windows::T_UNKNOWN)
        return Fail(error, "cell (" + std::to_string(x) + ", " + std::to_string(y) + "): terrain " +
                               std::to_string(t) + " out of range");
      if (c != 0 && !ids.count(c))
        return Fail(error, "cell (" + std::to_string(x) + ", " + std::to_string(y) + "): country " +
                               std::to_string(c) + " is not declared");
      if (c != 0 && (t == 5 || t == 11))
        return Fail(error, "cell (" + std::to_string(x) + ", " + std::to_string(y) +
                               "): terrains 5 and 11 belong to no country");
    }
  }
  return true;
}

}  // namespace Tools
