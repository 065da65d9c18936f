// The game of a self-play run, built from a seed.
#include "lib/selfplaygame.h"

#include <algorithm>
#include <vector>

#include "lib/gamebuilder.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unit.h"
#include "rules/game/scenario.h"

namespace Tools {

using namespace Windows;

namespace {

// Deterministic draws from the seed (splitmix64).
class Draw {
 public:
  explicit Draw(uint64_t seed) : mState(seed ^ 0x5eedf00dULL) {}
  uint64_t Next() {
    uint64_t z = (mState += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  template <class T>
  void Shuffle(std::vector<T>& v) {
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[Next() % i]);
  }

 private:
  uint64_t mState;
};

// What the deal gives each country: its ally colour, and whether it is a
// side's home (disclosed, capital held).
struct Deal {
  uint32_t id = 0;
  COLOR ally = COLOR_NONE;
  bool home = false;
};

// The unit types a side gets, in turn; the human type of each (the alien
// one is 13 higher).
std::vector<UNIT_TYPE> Mix(bool transports) {
  std::vector<UNIT_TYPE> mix{U_TANK,      U_LBOT, U_HBOT,     U_MORTAR,    U_LBOT,
                             U_ARTILLERY, U_TANK, U_AMPHIBIA, U_DESTROYER, U_BSHIP};
  if (transports) {
    mix.insert(mix.begin() + 4, U_LTRANSP);
    mix.push_back(U_NTRANSP);
  }
  return mix;
}

// The hexes of the home country, nearest to its capital first.
std::vector<XPOS> ByDistance(const myList<XPOS>& hexes, XPOS capital) {
  std::vector<XPOS> out(hexes.begin(), hexes.end());
  std::stable_sort(out.begin(), out.end(), [&](const XPOS& a, const XPOS& b) {
    return XLogicMap::GetDistance(a, capital) < XLogicMap::GetDistance(b, capital);
  });
  return out;
}

// Places the side's units in its home country; false when it has no room.
bool PlaceUnits(XGameData& game, const XCountry& home, RACE race, const SelfPlayParams& p,
                std::string* error) {
  const XPOS capital = home.capital.capital_position[0];
  std::vector<XPOS> land = ByDistance(home.land_hexes, capital);
  std::vector<XPOS> sea = ByDistance(home.sea_hexes, capital);
  size_t nextLand = 0, nextSea = 0;
  const std::vector<UNIT_TYPE> mix = Mix(p.transports);
  const int raceShift = race == ALIENS ? 13 : 0;
  for (int i = 0; i < p.units; ++i) {
    UNIT_TYPE type = mix[static_cast<size_t>(i) % mix.size()];
    const bool naval = XUnit::Get(type)->ability == UA_NAVAL;
    std::vector<XPOS>& hexes = naval && nextSea < sea.size() ? sea : land;
    size_t& next = &hexes == &sea ? nextSea : nextLand;
    if (&hexes == &land && naval) type = U_LBOT;  // no water left: a land unit instead
    XUnit* unit = nullptr;
    while (!unit && next < hexes.size()) {
      const XPOS at = hexes[next++];
      unit = PlaceUnit(game, static_cast<UNIT_TYPE>(type + raceShift), at);
    }
    if (!unit) {
      if (error)
        *error = "home country " + std::to_string(home.id) + " has no room for " +
                 std::to_string(p.units) + " units";
      return false;
    }
  }
  return true;
}

// Sets up one side's state with the deal and both sides' units.
bool Setup(XGameData& game, const std::vector<Deal>& deal, const SelfPlayParams& p,
           uint32_t redHome, uint32_t greenHome, std::string* error) {
  game.is_deathmatch = p.deathmatch ? 1 : 0;
  game.scenario->nDiscloseFirst = p.discloseFirst;
  game.scenario->nDiscloseFurther = p.discloseFurther;
  for (const Deal& d : deal) {
    XCountry* c = game.GetCountry(d.id);
    c->colSecretAlly = d.ally;
    if (d.home) {
      c->bDisclosed = 1;
      c->colCapitalColor = d.ally;
      c->colLastBorder = d.ally;
      c->nBank = p.homeBank;
    }
  }
  return PlaceUnits(game, *game.GetCountry(redHome), ALIENS, p, error) &&
         PlaceUnits(game, *game.GetCountry(greenHome), HUMANS, p, error);
}

}  // namespace

bool BuildSelfPlayGame(const SelfPlayParams& p, SelfPlayGame* out, std::string* error) {
  if (p.units < 0 || p.units > 500) {
    if (error) *error = "units a side must be 0 to 500";
    return false;
  }
  MapDesc map;
  if (!GenerateMap(p.map, &map, error)) return false;
  if (map.countries.size() < 2) {
    if (error) *error = "the map has fewer than two countries";
    return false;
  }

  // Homes: the two largest countries (most hexes; ties to the lower id), the
  // western one RED's.
  std::vector<MapCountryDesc> countries = map.countries;
  std::sort(countries.begin(), countries.end(),
            [](const MapCountryDesc& a, const MapCountryDesc& b) { return a.id < b.id; });
  std::vector<int> size(256, 0);
  for (uint32_t owner : map.country) ++size[owner];
  std::vector<MapCountryDesc> bySize = countries;
  std::stable_sort(
      bySize.begin(), bySize.end(),
      [&](const MapCountryDesc& a, const MapCountryDesc& b) { return size[a.id] > size[b.id]; });
  const MapCountryDesc* west = &bySize[0];
  const MapCountryDesc* east = &bySize[1];
  if (east->capital.x < west->capital.x) std::swap(west, east);

  // The rest, class by class in a seeded order: RED, GREEN, neutral, ...
  std::vector<Deal> deal;
  deal.push_back({.id = west->id, .ally = RED, .home = true});
  deal.push_back({.id = east->id, .ally = GREEN, .home = true});
  Draw draw(p.map.seed);
  for (int econ = 0; econ < 3; ++econ) {
    std::vector<uint32_t> ids;
    for (const MapCountryDesc& c : countries)
      if (c.econ == econ && c.id != west->id && c.id != east->id) ids.push_back(c.id);
    draw.Shuffle(ids);
    for (size_t i = 0; i < ids.size(); ++i) {
      static constexpr COLOR kTurn[3] = {RED, GREEN, COLOR_NONE};
      deal.push_back({.id = ids[i], .ally = kTurn[i % 3], .home = false});
    }
  }

  const GAME_TYPE type = p.deathmatch ? GT_DEATHMATCH : GT_SCENARIO;
  SelfPlayGame game;
  game.redHome = west->id;
  game.greenHome = east->id;
  for (auto [state, race] : {std::pair{&game.red, ALIENS}, std::pair{&game.green, HUMANS}}) {
    *state =
        GameBuilder().Map(map).Side(race, PT_AI).Type(type).Phase(GPH_SHOW_MOVEMENT).Build(error);
    if (!*state || !Setup(**state, deal, p, game.redHome, game.greenHome, error)) return false;
  }
  *out = std::move(game);
  return true;
}

}  // namespace Tools
