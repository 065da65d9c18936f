// The first opponent's purchases: the clever test, the choice by duty and
// balance of forces, the saving flag, and the gap-filling infantry.
#include <algorithm>
#include <set>

#include "ai/core/ailevel.h"
#include "ai/core/airandom.h"
#include "ai/core/aiutil.h"
#include "ai/plans/aipurchaser.h"
#include "ai_fixture.h"
#include "rules/board/logicmap.h"

namespace aitest {
namespace {

// Columns of one country and terrain each ({country, terrain}), `height`
// rows; a country's capital in its first land column.
Tools::MapDesc Columns(int height, const std::vector<std::pair<uint32_t, uint32_t>>& columns) {
  Tools::MapDesc d;
  d.width = static_cast<int>(columns.size());
  d.height = height;
  d.terrain.assign(static_cast<size_t>(d.width) * height, 1);
  d.country.assign(static_cast<size_t>(d.width) * height, 0);
  std::set<uint32_t> seen;
  for (int x = 0; x < d.width; ++x) {
    const auto [country, terrain] = columns[static_cast<size_t>(x)];
    for (int y = 0; y < height; ++y) {
      d.Terrain(x, y) = terrain;
      d.Country(x, y) = country;
    }
    if (country && terrain != 1 && seen.insert(country).second)
      d.countries.push_back(
          {.id = country, .name = "C" + std::to_string(country), .econ = 1, .capital = {x, x % 2}});
  }
  return d;
}

class AiPurchases : public AiForcesGame {
 protected:
  // A new game on the map with fresh forces and plan.
  void Build(const Tools::MapDesc& map) {
    Clear();
    game = BuildGame(map);
    ASSERT_TRUE(game);
    aiUnit::pData = aiMyGroup::pData = aiMyForces::pData = aiPlan::pData = game.get();
    aiEnGroup::pData = aiEnForces::pData = game.get();
    aiTyper::theTyper = &typer;
    util = std::make_unique<aiUtil>(game.get());
    aiUtil::theUtil = util.get();
    util->BuildNeigborsVector();
    util->BuildBoundaries();
    mine = std::make_unique<aiMyForces>();
    enemies = std::make_unique<aiEnForces>();
    plan = std::make_unique<aiPlan>(PLN_OFFENSIVE, C(2));
    none.resize(game->logic_map->GetWidth(), game->logic_map->GetHeight());
    for (unsigned id : {1u, 2u}) C(id)->am.amGuerilla = 0;
    ailevel = 3;
    aiRandom::Seed(7);
  }
  void TearDown() override {
    Clear();
    aiTyper::theTyper = nullptr;
    ailevel = 0;
    AiForcesGame::TearDown();
  }
  void Clear() {
    plan.reset();
    mine.reset();
    enemies.reset();
    aiUtil::theUtil = nullptr;
    util.reset();
  }

  // A group of the plan with units of our side, target country 2.
  aiMyGroup* Own(std::initializer_list<std::pair<UNIT_TYPE, XPOS>> units, double turns) {
    aiMyGroup* g = mine->CreateGroup(TSK_READY, C(2), C(1));
    for (const auto& [t, p] : units) g->Add(Place(t, p));
    plan->Add(g);
    g->SetTurnsToTarget(turns);
    return g;
  }
  // An enemy group at home in country 2, one of the plan's enemies.
  void Enemy(std::initializer_list<std::pair<UNIT_TYPE, XPOS>> units) {
    aiEnGroup* e = enemies->CreateGroup(EGT_DEFENDER, C(2), nullptr);
    for (const auto& [t, p] : units) e->Add(Place(t, p));
    plan->UpdateEnemies(enemies->GetGroups());
  }
  static std::set<AI_UNIT_KIND> Kinds(const myList<AI_PURCHASE>& list) {
    std::set<AI_UNIT_KIND> kinds;
    for (const AI_PURCHASE& p : list) kinds.insert(p.kind);
    return kinds;
  }

  aiTyper typer{ALIENS};
  std::unique_ptr<aiUtil> util;
  std::unique_ptr<aiMyForces> mine;
  std::unique_ptr<aiEnForces> enemies;
  std::unique_ptr<aiPlan> plan;
  myTable<bool> none;
};

TEST(AiClever, IsThreeDrawsBelowTheLevelTimesTheMaximum) {
  for (int level : {1, 2, 3}) {
    ailevel = level;
    aiRandom::Seed(11);
    std::vector<uint32_t> draws;
    for (int i = 0; i < 3000; ++i) draws.push_back(aiRandom::Rand());
    aiRandom::Seed(11);
    int clever = 0;
    for (uint32_t r : draws) {
      const bool expected = 3 * static_cast<int64_t>(r) < int64_t{level} * aiRandom::kMax;
      EXPECT_EQ(IsClever(), expected) << "level " << level << " r " << r;
      clever += expected;
    }
    // About level / 3 of the draws.
    EXPECT_NEAR(clever / 3000.0, level / 3.0, 0.03) << level;
  }
  ailevel = 0;
}

// The choice by the group's duty and the balance of land forces, on 40 x 12
// plain land (country 1 west of x = 20, country 2, the target, east of it),
// at level 3 with a seeded source.
TEST_F(AiPurchases, BranchTable) {
  enum Setup { kTotalControl, kInvading, kWeakEnemy, kEvenEnemy };
  // Enough for the tanks that tip the balance and heavy robots after them.
  constexpr int kMoney = 40;
  struct Case {
    const char* name;
    Setup setup;
    AI_DUTY duty = DT_LAND;
    bool disclosing = false;
    std::set<AI_UNIT_KIND> bought;     // every one of these is bought
    std::set<AI_UNIT_KIND> forbidden;  // none of these
  };
  const Case cases[] = {
      {.name = "total control: infantry only",
       .setup = kTotalControl,
       .bought = {UK_INFA},
       .forbidden = {UK_TANK, UK_MORT, UK_STEP, UK_ARTI, UK_AMPH}},
      {.name = "invading: infantry on the boundary, then tanks",
       .setup = kInvading,
       .bought = {UK_INFA, UK_TANK},
       .forbidden = {UK_STEP, UK_AMPH}},
      {.name = "weak enemy: tanks, then heavy robots",
       .setup = kWeakEnemy,
       .bought = {UK_STEP},
       .forbidden = {UK_MORT, UK_ARTI, UK_INFA, UK_AMPH}},
      {.name = "even enemy: tanks only",
       .setup = kEvenEnemy,
       .bought = {UK_TANK},
       .forbidden = {UK_STEP, UK_MORT, UK_ARTI, UK_INFA, UK_AMPH}},
      {.name = "even enemy, disclosing: tanks, then infantry",
       .setup = kEvenEnemy,
       .disclosing = true,
       .bought = {UK_TANK},
       .forbidden = {UK_STEP, UK_MORT, UK_ARTI}},
      {.name = "amphibious duty: amphibians only",
       .setup = kInvading,
       .duty = DT_AMPH,
       .bought = {UK_AMPH},
       .forbidden = {UK_INFA, UK_TANK, UK_MORT, UK_STEP, UK_ARTI}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(Field(40, 12));
    aiMyGroup* g = nullptr;
    switch (c.setup) {
      case kTotalControl:
        C(2)->colCapitalColor = RED;
        C(2)->bDisclosed = 1;
        g = Own({{U_TANK_A, {30, 4}}}, 0.0);
        ASSERT_TRUE(game->IsMyTotalControl(C(2)));
        break;
      case kInvading:
        g = Own({{U_LBOT_A, {0, 0}}}, 10.0);
        Enemy({{U_TANK, {36, 2}}, {U_TANK, {36, 4}}, {U_TANK, {36, 6}}, {U_TANK, {36, 8}}});
        break;
      case kWeakEnemy:
        g = Own(
            {{U_HBOT_A, {38, 2}}, {U_HBOT_A, {38, 4}}, {U_HBOT_A, {38, 6}}, {U_HBOT_A, {38, 8}}},
            0.0);
        Enemy({{U_LBOT, {22, 2}}});
        break;
      case kEvenEnemy:
        g = Own({{U_HBOT_A, {38, 2}}, {U_HBOT_A, {38, 4}}}, 0.0);
        Enemy({{U_HBOT, {22, 2}}, {U_HBOT, {22, 4}}});
        break;
    }
    g->SetDuty(c.duty);
    if (c.setup != kTotalControl) {
      // The setup lands in the branch it stands for.
      const double ratio =
          0.5 * plan->GetEstEnToMyLandRatio(false) + 0.5 * plan->GetEstEnToMyLandRatio(true);
      const bool region = c.setup == kInvading    ? ratio > 1.5
                          : c.setup == kWeakEnemy ? ratio < 1.0
                                                  : ratio >= 1.0 && ratio <= 1.5;
      EXPECT_TRUE(region) << "ratio " << ratio;
      EXPECT_TRUE(c.setup == kInvading || !plan->IsInvasionPhase());
    }
    aiPurchaser purchaser(game.get(), enemies.get());
    const myList<AI_PURCHASE>& list =
        purchaser.Proceed(C(1), g, kMoney, c.disclosing, none, none, none);
    const std::set<AI_UNIT_KIND> kinds = Kinds(list);
    for (AI_UNIT_KIND k : c.bought) EXPECT_TRUE(kinds.count(k)) << "kind " << k;
    for (AI_UNIT_KIND k : c.forbidden) EXPECT_FALSE(kinds.count(k)) << "kind " << k;
    // Every unit stands in the purchase country, on a hex of its own, and
    // the money covers them all.
    std::set<std::pair<int, int>> hexes;
    for (const AI_PURCHASE& p : list) {
      EXPECT_EQ(game->GetTerritoryID(p.pos.x, p.pos.y), 1u);
      EXPECT_TRUE(hexes.insert({p.pos.x, p.pos.y}).second);
    }
    EXPECT_EQ(purchaser.GetMoney(), kMoney - purchaser.GetValueInPurchases(aiPurchaser::ALL_KINDS));
    EXPECT_GE(purchaser.GetMoney(), 0);
    EXPECT_TRUE(!c.disclosing || purchaser.GetMoney() < Price(U_LBOT_A)) << "spent to the last";
  }
}

// Country 1 has land and two columns of sea next to country 2, where an
// enemy tank stands: destroyers and battleships can fire on it from there.
TEST_F(AiPurchases, SavingForABattleshipBlocksTheDestroyers) {
  struct Case {
    int remaining;  // the country's remaining revenue
    size_t destroyers;
    bool saving;
  };
  for (const Case c : {Case{.remaining = 10, .destroyers = 0, .saving = true},
                       Case{.remaining = 0, .destroyers = 2, .saving = false}}) {
    SCOPED_TRACE(c.remaining);
    Build(Columns(6, {{1, 2},
                      {1, 2},
                      {1, 2},
                      {1, 2},
                      {1, 1},
                      {1, 1},
                      {2, 2},
                      {2, 2},
                      {2, 2},
                      {2, 2},
                      {2, 2},
                      {2, 2}}));
    C(1)->am.amResources = c.remaining;
    aiMyGroup* g = Own({}, 0.0);
    g->SetDuty(DT_NAVAL);
    Enemy({{U_TANK, {6, 2}}});
    aiPurchaser purchaser(game.get(), enemies.get());
    // Four is below the battleship's price and covers two destroyers.
    const myList<AI_PURCHASE>& list = purchaser.Proceed(C(1), g, 4, false, none, none, none);
    EXPECT_EQ(purchaser.IsSaving(), c.saving);
    EXPECT_EQ(list.size(), c.destroyers);
    for (const AI_PURCHASE& p : list) {
      EXPECT_EQ(p.kind, UK_DSTR);
      EXPECT_EQ(game->logic_map->GetTerrain(p.pos.x, p.pos.y), 1);
    }
  }
}

TEST_F(AiPurchases, GapsTheEnemyCanReachGetInfantryWhileTheMoneyLasts) {
  Build(Field(40, 12));
  // An enemy light robot on the border reaches three hexes of country 1.
  Enemy({{U_LBOT, {20, 4}}});
  myList<XPOS> reach;
  game->GetAvailMovement(reach, enemies->GetGroups().front()->GetMembers().front()->pUnit, none, 0,
                         false);
  size_t gaps = 0;
  for (const XPOS& h : reach) gaps += game->GetTerritoryID(h.x, h.y) == 1;
  ASSERT_GE(gaps, 2u);
  aiPurchaser purchaser(game.get(), enemies.get());
  for (int money : {0, 1, 100}) {
    SCOPED_TRACE(money);
    const myList<AI_PURCHASE>& list =
        purchaser.FillUpGaps(C(1), enemies->GetGroups(), money, none, none);
    EXPECT_EQ(list.size(), std::min(gaps, static_cast<size_t>(money)));
    for (const AI_PURCHASE& p : list) {
      EXPECT_EQ(p.kind, UK_INFA);
      EXPECT_EQ(game->GetTerritoryID(p.pos.x, p.pos.y), 1u) << "never a neighbour's hex";
    }
  }
}

TEST_F(AiPurchases, ValueInPurchasesSumsOneKindOrAll) {
  Build(Field(40, 12));
  aiPurchaser purchaser(game.get(), enemies.get());
  purchaser.FillUpGaps(C(1), {}, 20, none, none);
  EXPECT_EQ(purchaser.AddPurchase(UK_TANK, {2, 2}), Price(U_TANK_A));
  purchaser.AddPurchase(UK_TANK, {2, 4});
  purchaser.AddPurchase(UK_STEP, {2, 6});
  EXPECT_EQ(purchaser.GetValueInPurchases(UK_TANK), 2 * Price(U_TANK_A));
  EXPECT_EQ(purchaser.GetValueInPurchases(UK_INFA), 0);
  EXPECT_EQ(purchaser.GetValueInPurchases(aiPurchaser::ALL_KINDS),
            2 * Price(U_TANK_A) + Price(U_HBOT_A));
  EXPECT_EQ(purchaser.GetMoney(), 20 - purchaser.GetValueInPurchases(aiPurchaser::ALL_KINDS));
}

TEST_F(AiPurchases, NoPurchaseWhereEveryHexIsTaken) {
  Build(Field(40, 12));
  aiMyGroup* g = Own({{U_HBOT_A, {38, 2}}}, 0.0);
  myTable<bool> all = none;
  all.fill(true);
  aiPurchaser purchaser(game.get(), enemies.get());
  EXPECT_TRUE(purchaser.Proceed(C(1), g, 50, true, all, none, none).empty());
  EXPECT_EQ(purchaser.GetMoney(), 50);
}

}  // namespace
}  // namespace aitest
