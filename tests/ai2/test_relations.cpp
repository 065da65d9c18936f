// Country relations: neighbours and boundaries across walls and map edges,
// the secret-ally estimate and the invasion tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ai2/core/ai2util.h"
#include "ai2_fixture.h"

namespace ai2test {
namespace {

bool Has(const myList<XPOS>& list, XPOS p) {
  return std::find(list.begin(), list.end(), p) != list.end();
}
int Count(const myList<XPOS>& list, XPOS p) {
  return static_cast<int>(std::count(list.begin(), list.end(), p));
}
std::vector<int> Ids(const myList<const XCountry*>& list) {
  std::vector<int> ids;
  for (const XCountry* c : list) ids.push_back(c->id);
  return ids;
}

TEST(Ai2DriverRelations, WallsSeparateAndEdgesBound) {
  auto game = BuildGame(kWalledMap);
  ASSERT_TRUE(game);
  const ai2Util util(game.get());
  const XCountry* ashore = game->GetCountry(1u);
  const XCountry* beyond = game->GetCountry(2u);
  const XCountry* coastia = game->GetCountry(3u);

  // Only the wall of terrain 5 lies between Ashore and Beyond.
  EXPECT_EQ(Ids(util.GetNeighborsOf(ashore)), std::vector<int>{3});
  EXPECT_EQ(Ids(util.GetNeighborsOf(beyond)), std::vector<int>{});
  EXPECT_TRUE(util.GetBoundary(ashore, beyond).empty());
  EXPECT_TRUE(util.GetBoundary(beyond, ashore).empty());
  EXPECT_FALSE(Has(util.GetBoundary(beyond), {4, 2})) << "it faces only the wall and Beyond";

  // The west edge: Ashore's hexes there bound "no country".
  EXPECT_TRUE(Has(util.GetBoundary(ashore), {0, 2}));
  EXPECT_EQ(Count(util.GetBoundary(ashore, nullptr), {0, 2}), 2)
      << "two of its neighbours lie off the map";

  // Beyond faces the open sea of no country, and the sea faces it back.
  EXPECT_TRUE(Has(util.GetBoundary(beyond), {5, 3}));
  EXPECT_EQ(Count(util.GetBoundary(beyond, nullptr), {5, 3}), 2);
  EXPECT_TRUE(Has(util.GetBoundary(nullptr), {6, 2}));
  EXPECT_EQ(Count(util.GetBoundary(nullptr, beyond), {6, 2}), 2);
  EXPECT_EQ(Ids(util.GetNeighborsOf(nullptr)), std::vector<int>{2});

  // (1, 3) of Ashore touches Coastia with three neighbours.
  EXPECT_EQ(Count(util.GetBoundary(ashore, coastia), {1, 3}), 3);
  EXPECT_EQ(Count(util.GetBoundary(coastia, ashore), {0, 4}), 2);
  EXPECT_EQ(Count(util.GetBoundary(coastia, ashore), {2, 4}), 2);
  EXPECT_EQ(Ids(util.GetNeighborsOf(coastia)), std::vector<int>{1});

  // Every listed pair hex is a boundary hex of its country.
  for (const XCountry* a : {ashore, beyond, coastia})
    for (const XCountry* b : {ashore, beyond, coastia, static_cast<const XCountry*>(nullptr)})
      for (const XPOS& p : util.GetBoundary(a, b)) EXPECT_TRUE(Has(util.GetBoundary(a), p));
}

TEST(Ai2DriverRelations, ProbabilityToBeTheEnemySecretAlly) {
  auto game = BuildGame(StripesMap(5));  // RED plays
  ASSERT_TRUE(game);
  const ai2Util util(game.get());
  auto k = [&](unsigned id) { return game->GetCountry(id); };
  k(1)->colSecretAlly = RED;                          // own hidden ally
  k(2)->colSecretAlly = RED, k(2)->bDisclosed = 1;    // own disclosed ally
  k(3)->colSecretAlly = GREEN, k(3)->bDisclosed = 1;  // disclosed enemy
  k(5)->econ = ECON_HIGH;                             // another class

  EXPECT_DOUBLE_EQ(util.GetProbabilityToBeEnSecretAlly(k(4)), (2.0 - 1.0) / 3.0);
  for (unsigned id : {1u, 2u, 3u}) EXPECT_EQ(util.GetProbabilityToBeEnSecretAlly(k(id)), 0.0);
  k(4)->colAttackedBy = GREEN;
  EXPECT_EQ(util.GetProbabilityToBeEnSecretAlly(k(4)), 0.0) << "the enemy attacked it";
  k(4)->colAttackedBy = RED;
  EXPECT_DOUBLE_EQ(util.GetProbabilityToBeEnSecretAlly(k(4)), 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(util.GetProbabilityToBeEnSecretAlly(k(5)), 0.0) << "alone in its class";
  k(1)->colSecretAlly = COLOR_NONE;
  k(2)->colSecretAlly = GREEN;
  EXPECT_DOUBLE_EQ(util.GetProbabilityToBeEnSecretAlly(k(4)), -2.0 / 2.0)
      << "negative values are passed on";
}

TEST(Ai2DriverRelations, InvasionTables) {
  auto game = BuildGame(StripesMap(5));  // RED plays
  ASSERT_TRUE(game);
  const ai2Util util(game.get());
  auto k = [&](unsigned id) { return game->GetCountry(id); };
  for (unsigned id = 1; id <= 5; ++id) k(id)->am.amGuerilla = 3;
  k(1)->colSecretAlly = RED, k(1)->bDisclosed = 1;    // own disclosed ally
  k(2)->colSecretAlly = RED;                          // own hidden ally
  k(3)->colSecretAlly = GREEN, k(3)->bDisclosed = 1;  // disclosed enemy
  k(5)->am.amGuerilla = 0;                            // no guerrillas left

  const int w = game->logic_map->GetWidth(), h = game->logic_map->GetHeight();
  // Which countries a table marks: every hex of a marked country, and no hex
  // outside a country.
  auto marked = [&](const myTable<bool>& t) {
    std::vector<int> ids;
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) {
        if (!t(x, y)) continue;
        EXPECT_TRUE(game->logic_map->IsValid(x, y));
        const int id = static_cast<int>(game->logic_map->GetCountry(x, y));
        EXPECT_NE(id, 0);
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
      }
    }
    std::sort(ids.begin(), ids.end());
    for (int id : ids)
      for (const XPOS& p : k(id)->land_hexes) EXPECT_TRUE(t[p]) << id;
    return ids;
  };
  auto fresh = [&] {
    myTable<bool> t(w, h);
    t.fill(false);
    return t;
  };

  myTable<bool> t = fresh();
  util.FillMyInvasionProhibitedTbl(t, k(4));
  EXPECT_EQ(marked(t), (std::vector<int>{2, 3})) << "target, disclosed ally, no money spared";

  t = fresh();
  myVector<bool> allowed(256);
  allowed[3] = true;
  util.FillMyInvasionProhibitedTbl(t, allowed);
  EXPECT_EQ(marked(t), (std::vector<int>{4})) << "allowed, every own ally, no money spared";

  t = fresh();
  util.FillEnInvasionProhibitedTbl(t, k(4));
  EXPECT_EQ(marked(t), (std::vector<int>{1, 2})) << "the enemy spares its disclosed allies";

  t = fresh();
  t(1, 1) = true;
  util.FillEnInvasionProhibitedTbl(t, k(1));
  EXPECT_TRUE(t(1, 1)) << "cells are only ever set";

  // A table of another size than the map's gets the same hexes.
  myTable<bool> wide(w + 2, h);
  wide.fill(false);
  util.FillMyInvasionProhibitedTbl(wide, k(4));
  EXPECT_EQ(marked(wide), (std::vector<int>{2, 3})) << "a table wider than the map";
  for (int y = 0; y < h; ++y) EXPECT_FALSE(wide(w, y) || wide(w + 1, y)) << y;
}

}  // namespace
}  // namespace ai2test
