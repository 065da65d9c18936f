// Fixtures of the precalculator's tests: maps drawn as text rows, a game
// with its relations, typer and precalculator, and the test base that counts
// assertion lines.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai2/core/ai2defs.h"
#include "ai2/core/ai2util.h"
#include "ai2/precalc/ai2precalculator.h"
#include "ai2_fixture.h"
#include "platform/settings_env.h"

namespace ai2test {

inline constexpr double kFar = 16843009.0;
inline constexpr int kNoPath = 16843009;

// A map from full rows (every cell, the cells of wrong parity ignored):
// terrain '.' land (2), '~' sea, '#' the wall only flying crosses, a digit
// that terrain, 'A' to 'C' terrains 10 to 12; owners a digit country id or
// '.' for none. Each country's capital is its first hex that is not sea, in
// map order (x outer, y inner).
inline Tools::MapDesc GridMap(const std::vector<std::string>& terrain,
                              const std::vector<std::string>& owners) {
  Tools::MapDesc d;
  d.height = static_cast<int>(terrain.size());
  d.width = static_cast<int>(terrain[0].size());
  d.terrain.assign(static_cast<size_t>(d.width) * d.height, 1);
  d.country.assign(static_cast<size_t>(d.width) * d.height, 0);
  for (int x = 0; x < d.width; ++x)
    for (int y = 0; y < d.height; ++y) {
      if ((x + y) % 2) continue;
      const char t = terrain[y][x];
      d.Terrain(x, y) = t == '~'   ? 1
                        : t == '#' ? 5
                        : t == '.' ? 2
                        : t >= 'A' ? static_cast<uint32_t>(t - 'A' + 10)
                                   : static_cast<uint32_t>(t - '0');
      const char o = owners[y][x];
      if (o == '.') continue;
      const uint32_t id = static_cast<uint32_t>(o - '0');
      d.Country(x, y) = id;
      bool known = false;
      for (const auto& c : d.countries) known |= c.id == id;
      if (!known && t != '~')
        d.countries.push_back(
            {.id = id, .name = "Land" + std::to_string(id), .econ = 1, .capital = {x, y}});
    }
  return d;
}

// A line of hexes: hex i is (i, i % 2), and hexes i and j lie |i - j| apart.
// One character per hex for terrain and owner, as GridMap reads them.
inline Tools::MapDesc LineMap(const std::string& terrain, const std::string& owners) {
  std::vector<std::string> t(2, std::string(terrain.size(), '.'));
  std::vector<std::string> o(2, std::string(owners.size(), '.'));
  for (size_t i = 0; i < terrain.size(); ++i) {
    t[i % 2][i] = terrain[i];
    o[i % 2][i] = owners[i];
  }
  return GridMap(t, o);
}
inline XPOS Hex(int i) {
  return {i, i % 2};
}

// Land of country 1 at x 0-3, open sea (no country) to the east.
inline Tools::MapDesc CoastMap() {
  const std::vector<std::string> t(6, std::string("....~~~~~~~~~~"));
  const std::vector<std::string> o(6, std::string("1111.........."));
  return GridMap(t, o);
}

// Country 1 west, a neutral 2 in the middle (rows 0-7) with a corridor of
// country 1 below it, country 3 east. With `wall`, the neutral is the wall.
inline Tools::MapDesc NeutralMap(bool wall) {
  std::vector<std::string> t, o;
  for (int y = 0; y < 10; ++y) {
    const bool band = y < 8;
    t.push_back(band && wall ? "....####...." : "............");
    o.push_back(!band ? "111111113333" : wall ? "1111....3333" : "111122223333");
  }
  return GridMap(t, o);
}

struct PrecalcGame {
  explicit PrecalcGame(const Tools::MapDesc& map) : game(BuildGame(map)) {
    util = std::make_unique<ai2Util>(game.get());
    typer = std::make_unique<ai2Typer>(game->player->race);
    pre = std::make_unique<ai2Precalculator>(game.get(), util.get(), typer.get());
  }
  XCountry* Country(unsigned int id) const { return game->GetCountry(id); }
  COLOR Me() const { return game->player->color; }
  COLOR Enemy() const { return game->opponent->color; }

  std::unique_ptr<XGameData> game;
  std::unique_ptr<ai2Util> util;
  std::unique_ptr<ai2Typer> typer;
  std::unique_ptr<ai2Precalculator> pre;
  myTable<unsigned int> free;  // no limited country
};

class Ai2PrecalcTest : public testenv::SettingsTest {
 protected:
  void SetUp() override {
    testenv::SettingsTest::SetUp();
    bUseTransports = 0;
  }
  void TearDown() override {
    bUseTransports = 0;
    testenv::SettingsTest::TearDown();
  }
  int Asserts() {
    int n = 0;
    for (const std::string& l : testenv::takeLines()) n += l.find("[assert]") != std::string::npos;
    return n;
  }
};

}  // namespace ai2test
