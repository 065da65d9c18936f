// The land plan's members, spending and saved block; its transports, turns
// to the target aboard them, and the acceptance and invasion flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "plan_fixture.h"
#include "rules/board/unitlist.h"
#include "rules/data/stream.h"

namespace ai2test {
namespace {

class Ai2PlansMembers : public Ai2PrecalcTest {};
class Ai2PlansTransports : public Ai2PrecalcTest {};

std::vector<int32_t> Words(XMemoryStream& s) {
  std::vector<int32_t> w(static_cast<size_t>(s.Size()) / 4);
  s.Seek(0, XSEEK_BEGIN);
  for (int32_t& x : w) ReadLE(&s, &x);
  return w;
}

void Put(XMemoryStream& s, const std::vector<int32_t>& words) {
  for (int32_t w : words) WriteLE(&s, w);
  s.Seek(0, XSEEK_BEGIN);
}

// ---- Money ---------------------------------------------------------------------------

TEST_F(Ai2PlansMembers, SpendingTakesMatchingMoneyInOrder) {
  struct Case {
    const char* name;
    int spending;
    int maxTurn;
    std::vector<int> spent;  // counters per turn offset after the call
    int left;                // records left in the plan
    int asserts;
  };
  // The plan holds, in order: turns 0, 2, 1, 3 of country 1 (deployment),
  // one of country 3, one of country 1 for the guerrilla phase.
  for (const Case& c : {
           Case{.name = "nothing",
          .spending = 0,
          .maxTurn = 3,
          .spent = {0, 0, 0, 0},
          .left = 6,
          .asserts = 0},
           Case{.name = "first two",
           .spending = 2,
           .maxTurn = 3,
           .spent = {1, 0, 1, 0},
           .left = 4,
           .asserts = 0},
           Case{.name = "later turns wait",
           .spending = 2,
           .maxTurn = 1,
           .spent = {1, 1, 0, 0},
           .left = 4,
           .asserts = 0},
           Case{.name = "too little",
           .spending = 5,
           .maxTurn = 3,
           .spent = {1, 1, 1, 1},
           .left = 2,
           .asserts = 1},
       }) {
    PlanGame g;
    g.Precalculate();
    auto plan = g.Plan(2);
    for (int t : {0, 2, 1, 3})
      plan->Add(new ai2Resource{.color = g.Me(), .pCountry = g.Country(1), .nTurn = t});
    plan->Add(new ai2Resource{.color = g.Me(), .pCountry = g.Country(3), .nTurn = 0});
    plan->Add(new ai2Resource{
        .color = g.Me(), .pCountry = g.Country(1), .phase = AMP_GUERILLA, .nTurn = 0});
    const double before = plan->GetEstMyForces();
    // A copy of the country (another game state's) matches by id.
    XCountry copy;
    copy.id = 1;
    int32_t spent[4] = {};
    plan->SpendResources(spent, c.spending, &copy, c.maxTurn, AMP_DEPLOYMENT);
    EXPECT_EQ(std::vector<int>(spent, spent + 4), c.spent) << c.name;
    EXPECT_EQ(static_cast<int>(plan->GetMyResourceList().size()), c.left) << c.name;
    EXPECT_DOUBLE_EQ(plan->GetEstMyForces(), before - c.spending) << c.name;
    EXPECT_EQ(Asserts(), c.asserts) << c.name;
    EXPECT_EQ(plan->GetMyResources(&copy, 3, AMP_DEPLOYMENT), c.left - 2) << c.name;
  }
}

// Money of no turn (-1) is paid, but it has no counter to go to.
TEST_F(Ai2PlansMembers, MoneyOfNoTurnIsNotCounted) {
  PlanGame g;
  g.Precalculate();
  auto plan = g.Plan(2);
  plan->Add(new ai2Resource{.color = g.Me(), .pCountry = g.Country(2), .nTurn = -1});
  int32_t spent[4] = {};
  plan->SpendResources(spent, 1, g.Country(2), 3, AMP_DEPLOYMENT);
  EXPECT_EQ(std::vector<int>(spent, spent + 4), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(plan->GetMyResourceList().empty());
  EXPECT_EQ(Asserts(), 1);
}

TEST_F(Ai2PlansMembers, RemovingAndListingPlannedUnitsAndMoney) {
  PlanGame g;
  g.Precalculate();
  auto plan = g.Plan(2);
  ai2MyVirtualUnit* tank = g.Planned(UK_TANK);
  ai2MyVirtualUnit* truck = g.Planned(UK_LTRANSP);
  ai2MyVirtualUnit* bot = g.Planned(UK_LBOT);
  bot->phase = AMP_GUERILLA;
  for (ai2MyVirtualUnit* v : {tank, truck, bot}) plan->Add(v);
  myList<ai2MyVirtualUnit*> all;
  plan->GetMyVUnits(all, AMP_ALL);
  EXPECT_EQ(all, (myList<ai2MyVirtualUnit*>{tank, truck, bot}));
  const double full = plan->GetEstMyForces();
  plan->RemoveMyVUnits(AMP_ALL);  // no planned unit has that phase
  EXPECT_EQ(plan->GetMyVUnitList().size(), 3u);
  plan->RemoveMyVUnits(AMP_GUERILLA);
  EXPECT_EQ(plan->GetMyVUnitList().size(), 2u);
  EXPECT_DOUBLE_EQ(plan->GetEstMyForces(), full - g.typer->GetValue(UK_LBOT));
  delete bot;
  plan->Remove(truck);
  delete truck;
  ai2MyVirtualUnit stranger;
  plan->Remove(&stranger);
  EXPECT_EQ(Asserts(), 1);
  EXPECT_EQ(plan->GetMyVUnitList(), myList<ai2MyVirtualUnit*>{tank});

  // Least usable paid combat unit: transports and unpaid ones do not count.
  ai2MyVirtualUnit* mortar = g.Planned(UK_MORTAR);
  ai2MyVirtualUnit* paidTruck = g.Planned(UK_LTRANSP);
  plan->Add(mortar);
  plan->Add(paidTruck);
  paidTruck->spent[0] = 1;
  plan->SetGuaranteedAbsUsability(tank, 5.0);
  plan->SetGuaranteedAbsUsability(mortar, 3.0);
  ai2MyVirtualUnit* least = nullptr;
  EXPECT_DOUBLE_EQ(plan->GetLeastUsableVCmbUnit(least, g.Country(1), 3, AMP_DEPLOYMENT), 10000.0);
  EXPECT_EQ(least, nullptr);
  tank->spent[2] = 1;
  mortar->spent[3] = 2;
  EXPECT_DOUBLE_EQ(plan->GetLeastUsableVCmbUnit(least, g.Country(1), 2, AMP_DEPLOYMENT), 5.0);
  EXPECT_EQ(least, tank);
  EXPECT_DOUBLE_EQ(plan->GetLeastUsableVCmbUnit(least, g.Country(1), 3, AMP_DEPLOYMENT), 3.0);
  EXPECT_EQ(least, mortar);
  EXPECT_DOUBLE_EQ(plan->GetLeastUsableVCmbUnit(least, g.Country(1), -1, AMP_DEPLOYMENT), 10000.0);

  // Money leaves the side it was counted for.
  auto* mine = new ai2Resource{.color = g.Me(), .pCountry = g.Country(1)};
  auto* theirs = new ai2Resource{.color = g.Enemy(), .pCountry = g.Country(1)};
  plan->Add(mine);
  plan->Add(theirs);
  const double en = plan->GetEstEnForces();
  plan->Remove(theirs);
  EXPECT_DOUBLE_EQ(plan->GetEstEnForces(), en - 1.0);
  plan->Remove(theirs);
  EXPECT_EQ(Asserts(), 1);
  delete theirs;
}

// ---- Saved block ---------------------------------------------------------------------

TEST_F(Ai2PlansMembers, SaveAndLoadMembers) {
  PlanGame g;
  XUnit* a = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(0));
  XUnit* b = Tools::PlaceUnit(*g.game, U_TANK_A, Hex(1));
  XUnit* c = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(2));
  XUnit* e = Tools::PlaceUnit(*g.game, U_TANK, Hex(9));
  ASSERT_TRUE(a && b && c && e);
  g.Precalculate();
  {
    auto empty = g.Plan(2);
    XMemoryStream s;
    ASSERT_TRUE(empty->Save(s));
    EXPECT_EQ(Words(s), (std::vector<int32_t>{0, 0}));
  }
  auto plan = g.Plan(2);
  for (XUnit* u : {c, a, b, e}) plan->Add(u);
  XMemoryStream s;
  ASSERT_TRUE(plan->Save(s));
  const std::vector<int32_t> saved = Words(s);
  EXPECT_EQ(saved,
            (std::vector<int32_t>{3, static_cast<int32_t>(c->id), static_cast<int32_t>(a->id),
                                  static_cast<int32_t>(b->id), 1, static_cast<int32_t>(e->id)}));
  // a dies before the load; the others come back in their order, and the
  // estimates are not touched.
  delete g.game->all_units->Remove(a->id);
  s.Seek(0, XSEEK_BEGIN);
  auto loaded = g.Plan(2);
  const char* error = nullptr;
  ASSERT_TRUE(loaded->Load(s, &error));
  EXPECT_EQ(loaded->GetMyUnits(), (myList<XUnit*>{c, b}));
  EXPECT_EQ(loaded->GetEnUnits(), myList<XUnit*>{e});
  EXPECT_DOUBLE_EQ(loaded->GetEstMyForces(), 0.0001);

  // Untrusted blocks.
  const int32_t cid = static_cast<int32_t>(c->id), eid = static_cast<int32_t>(e->id);
  struct Case {
    const char* name;
    std::vector<int32_t> words;
    bool ok;
    myList<XUnit*> mine;
    int asserts;
  };
  for (const Case& k : {
           Case{.name = "repeated id once",
          .words = {2, cid, cid, 0},
          .ok = true,
          .mine = {c},
          .asserts = 0},
           Case{.name = "own id naming an enemy unit",
           .words = {1, eid, 0},
           .ok = true,
           .mine = {},
           .asserts = 0},
           Case{.name = "unknown enemy id",
           .words = {0, 1, 9999},
           .ok = true,
           .mine = {},
           .asserts = 1},
           Case{.name = "negative count", .words = {-1}, .ok = false, .mine = {}, .asserts = 0},
           Case{.name = "count beyond the bytes",
           .words = {2147483647, cid},
           .ok = false,
           .mine = {c},
           .asserts = 0},
           Case{.name = "cut after the own ids",
           .words = {1, cid},
           .ok = false,
           .mine = {c},
           .asserts = 0},
           Case{.name = "empty", .words = {}, .ok = false, .mine = {}, .asserts = 0},
       }) {
    XMemoryStream in;
    Put(in, k.words);
    auto p = g.Plan(2);
    const char* why = nullptr;
    EXPECT_EQ(p->Load(in, &why), k.ok) << k.name;
    if (!k.ok) {
      EXPECT_NE(why, nullptr) << k.name;
    }
    EXPECT_EQ(p->GetMyUnits(), k.mine) << k.name;
    EXPECT_EQ(Asserts(), k.asserts) << k.name;
  }
}

// ---- Transports ----------------------------------------------------------------------

// My transport and bots in country 1, the target 3 at the east end.
struct TransportGame : PlanGame {
  explicit TransportGame(const Tools::MapDesc& map = ThreeCountries()) : PlanGame(map) {
    game->game_phase = GPH_DEPLOYMENT;
  }
  void Ready() {
    Precalculate();
    pre->PrecalculateMPsForMyTransports();
    pre->PrecalculateMPsToLoadForMyUnits();
  }
};

TEST_F(Ai2PlansTransports, TurnsAboardAndGuarantees) {
  TransportGame g;
  XUnit* truck = Tools::PlaceUnit(*g.game, U_LTRANSP_A, Hex(0));
  XUnit* a = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(1));
  XUnit* b = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(2));
  ASSERT_TRUE(truck && a && b);
  g.Ready();
  auto plan = g.Plan(3);
  plan->BuildTblsMPsToTarget();
  for (XUnit* u : {truck, a, b}) plan->Add(u);

  // Two real passengers, one entry each (estimate + 0.5); a planned one is
  // never carried.
  ai2MyVirtualUnit planned;
  planned.kind = UK_LBOT;
  const myList<double> turns = plan->GetMyTurnsToTarget(truck, {a, b}, {&planned});
  ASSERT_EQ(turns.size(), 3u);
  for (auto it = turns.begin(); it != std::prev(turns.end()); ++it) {
    EXPECT_GT(*it, 0.5);
    EXPECT_LT(*it, 20.0);
    EXPECT_DOUBLE_EQ(*it - std::floor(*it), 0.5);
  }
  EXPECT_DOUBLE_EQ(turns.back(), kFar);

  // Guarantees: at least the efficiency of arriving ten turns later.
  plan->UpdateGuaranteedAbsUsabilityWithoutTransports();
  for (XUnit* u : {a, b})
    EXPECT_GE(plan->GetGuaranteedAbsUsability(u),
              plan->GetMyPriority() * u->m_info->price * _GetEfficiency(11.0) - 1e-12);

  // The truck takes the bots if they gain from it, and the plan records it.
  myList<XUnit*> chosen;
  myList<ai2MyVirtualUnit*> vchosen;
  const double total = plan->GetBestPassangers(chosen, vchosen, truck);
  EXPECT_LE(chosen.size(), 2u);
  EXPECT_TRUE(vchosen.empty());
  double gain = total;
  for (XUnit* p : chosen) gain -= plan->GetGuaranteedAbsUsability(p);
  EXPECT_DOUBLE_EQ(plan->GetMyTransportUsability(truck), gain);
  plan->UpdateGuaranteedAbsUsabilityForBestPassangers(truck);
  myList<ai2TransportGroup> groups;
  plan->GetMyTransportGroups(groups);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups.front().pTransport, truck);
  EXPECT_EQ(groups.front().lstPassengers.size(), chosen.size());
  for (XUnit* p : groups.front().lstPassengers)
    EXPECT_NE(std::find(chosen.begin(), chosen.end(), p), chosen.end());
  EXPECT_EQ(Asserts(), 0);
}

// A planned transport's gain asked with a floor: exact whenever it may pass
// the floor, else a most that it never exceeds.
TEST_F(Ai2PlansTransports, PlannedTransportGainWithAFloor) {
  TransportGame g;
  XUnit* a = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(1));
  XUnit* b = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(2));
  XUnit* c = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(3));
  ASSERT_TRUE(a && b && c);
  g.Ready();
  auto plan = g.Plan(3);
  plan->BuildTblsMPsToTarget();
  for (XUnit* u : {a, b, c}) plan->Add(u);
  plan->UpdateGuaranteedAbsUsabilityWithoutTransports();
  ai2MyVirtualUnit truck;
  truck.kind = UK_LTRANSP;
  truck.pCountry = g.game->GetCountry(Hex(0));
  truck.places = {Hex(0), Hex(4)};
  const double exact = plan->GetMyTransportUsability(&truck);
  ASSERT_GT(exact, 0.0);  // the bots gain from the truck

  bool bounded = true;
  const double most = plan->GetMyTransportUsability(&truck, 1e9, &bounded);
  ASSERT_TRUE(bounded);
  EXPECT_GE(most, exact);
  struct Case {
    double floor;
    bool bounded;
  };
  const Case cases[] = {
      {ai2Plan::kNoFloor, false},
      {exact - 1e-6, false},  // the most is at least the gain: never below this floor
      {most, true},           // at the floor counts as not above it
      {std::nextafter(most, 0.0), false},
  };
  for (const Case& k : cases) {
    const double answer = plan->GetMyTransportUsability(&truck, k.floor, &bounded);
    EXPECT_EQ(bounded, k.bounded) << k.floor;
    EXPECT_DOUBLE_EQ(answer, k.bounded ? most : exact) << k.floor;
  }
  EXPECT_DOUBLE_EQ(plan->GetMyTransportUsability(&truck), exact);
  EXPECT_EQ(Asserts(), 0);
}

// The passengers an empty transport takes, asking about every candidate in
// turn: each round the first candidate (in list order) of the greatest gain
// above the total joins; one that gains nothing from the transport is
// dropped. Returns the total.
double AskingEveryone(ai2Plan& plan, const XUnit* transport, GAME_PHASE phase,
                      myList<XUnit*>& chosen) {
  myList<XUnit*> candidates;
  plan.GetSlowCombatUnits(candidates,
                          _GetEfficiency(GetGamePhase(phase) == AMP_GUERILLA ? 1.0 : 2.0));
  double total = 0.0;
  while (chosen.size() < static_cast<size_t>(transport->m_info->slots)) {
    XUnit* best = nullptr;
    for (auto it = candidates.begin(); it != candidates.end();) {
      myList<XUnit*> trial(chosen);
      trial.push_back(*it);
      const myList<double> turns = plan.GetMyTurnsToTarget(transport, trial, {});
      const double guarantee = plan.GetGuaranteedAbsUsability(*it);
      if (guarantee >= plan.GetMyAbsUsability(*it, turns.back())) {
        it = candidates.erase(it);
        continue;
      }
      double sum = 0.0;
      auto t = turns.begin();
      for (const XUnit* u : trial) sum += plan.GetMyAbsUsability(u, *t++);
      if (sum - guarantee > total) {
        best = *it;
        total = sum - guarantee;
      }
      ++it;
    }
    if (!best) break;
    chosen.push_back(best);
    total += plan.GetGuaranteedAbsUsability(best);
    candidates.remove(best);
  }
  return total;
}

// Bots strewn over the west, two trucks: each truck's passengers and total
// are those of asking about every candidate, also after the first truck's
// passengers got their guarantees and after the plan gained a bot (what the
// plan remembers between questions never goes stale).
TEST_F(Ai2PlansTransports, PassengersAreThoseOfAskingEveryone) {
  const std::vector<std::string> land(5, std::string(24, '.'));
  const std::vector<std::string> owners(5, "111111111111222222333333");
  TransportGame g(GridMap(land, owners));
  XUnit* first = Tools::PlaceUnit(*g.game, U_LTRANSP_A, {0, 0});
  XUnit* second = Tools::PlaceUnit(*g.game, U_LTRANSP_A, {6, 4});
  ASSERT_TRUE(first && second);
  std::vector<XUnit*> bots;
  for (const XPOS at : {XPOS{1, 1}, XPOS{3, 3}, XPOS{2, 4}, XPOS{5, 1}, XPOS{8, 2}, XPOS{10, 0},
                        XPOS{11, 3}, XPOS{4, 0}})
    bots.push_back(Tools::PlaceUnit(*g.game, U_LBOT_A, at));
  XUnit* late = Tools::PlaceUnit(*g.game, U_LBOT_A, {7, 3});
  ASSERT_TRUE(late);
  for (XUnit* b : bots) ASSERT_TRUE(b);
  g.Ready();
  auto plan = g.Plan(3);
  plan->BuildTblsMPsToTarget();
  for (XUnit* u : {first, second}) plan->Add(u);
  for (XUnit* b : bots) plan->Add(b);
  plan->UpdateGuaranteedAbsUsabilityWithoutTransports();

  const auto same = [&](const XUnit* truck, const char* when) {
    myList<XUnit*> chosen, model;
    myList<ai2MyVirtualUnit*> vchosen;
    const double total = plan->GetBestPassangers(chosen, vchosen, truck);
    const double expected = AskingEveryone(*plan, truck, g.game->game_phase, model);
    EXPECT_EQ(chosen, model) << when;
    EXPECT_EQ(total, expected) << when;
    return chosen.size();
  };
  EXPECT_GT(same(first, "first truck"), 0u);
  same(second, "second truck");
  plan->UpdateGuaranteedAbsUsabilityForBestPassangers(first);
  same(second, "after the first truck's passengers got their guarantees");
  plan->Add(late);
  same(second, "after the plan gained a bot");
  same(first, "first truck again");
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PlansTransports, FullTransportAndNoCandidates) {
  TransportGame g;
  XUnit* truck = Tools::PlaceUnit(*g.game, U_LTRANSP_A, Hex(0));
  XUnit* a = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(1));
  XUnit* b = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(2));
  XUnit* c = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(3));
  XUnit* empty = Tools::PlaceUnit(*g.game, U_LTRANSP_A, Hex(4));
  ASSERT_TRUE(truck && a && b && c && empty);
  ASSERT_TRUE(Tools::Board(*g.game, truck, a));
  ASSERT_TRUE(Tools::Board(*g.game, truck, b));
  g.Ready();
  auto plan = g.Plan(3);
  plan->BuildTblsMPsToTarget();
  for (XUnit* u : {truck, a, b, c}) plan->Add(u);
  plan->UpdateGuaranteedAbsUsabilityWithoutTransports();
  // No free place: the present passengers and their usability, nobody else.
  myList<XUnit*> chosen;
  myList<ai2MyVirtualUnit*> vchosen;
  const double total = plan->GetBestPassangers(chosen, vchosen, truck);
  EXPECT_EQ(chosen, (myList<XUnit*>{a, b}));
  const myList<double> turns = plan->GetMyTurnsToTarget(truck, {a, b}, {});
  EXPECT_DOUBLE_EQ(
      total, plan->GetMyAbsUsability(a, turns.front()) + plan->GetMyAbsUsability(b, turns.back()));
  // Units inside a transport are no candidates.
  myList<XUnit*> combat;
  plan->GetMyCombatUnits(combat);
  EXPECT_EQ(combat, myList<XUnit*>{c});

  // An empty transport of a plan with nobody to carry gains nothing.
  auto lonely = g.Plan(3);
  lonely->BuildTblsMPsToTarget();
  lonely->Add(empty);
  EXPECT_DOUBLE_EQ(lonely->GetMyTransportUsability(empty), 0.0);
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PlansTransports, AcceptanceAndInvasion) {
  struct Case {
    const char* name;
    bool disclosedAlly;
    bool virgin;
    double myForces;  // added as money
    int nearHp;       // bots next to the target
    bool accept;
    bool invade;
  };
  // Guerrilla money 2, enemy forces 4: a virgin target needs more than 9.
  for (const Case& c : {
           Case{.name = "ally",
          .disclosedAlly = true,
          .virgin = false,
          .myForces = 20,
          .nearHp = 0,
          .accept = false,
          .invade = true},
           Case{.name = "virgin weak",
           .disclosedAlly = false,
           .virgin = true,
           .myForces = 8,
           .nearHp = 8,
           .accept = false,
           .invade = false},
           Case{.name = "virgin strong",
           .disclosedAlly = false,
           .virgin = true,
           .myForces = 10,
           .nearHp = 8,
           .accept = true,
           .invade = true},
           Case{.name = "virgin strong, nobody near",
           .disclosedAlly = false,
           .virgin = true,
           .myForces = 10,
           .nearHp = 0,
           .accept = true,
           .invade = false},
           Case{.name = "contested",
           .disclosedAlly = false,
           .virgin = false,
           .myForces = 2,
           .nearHp = 0,
           .accept = true,
           .invade = true},
       }) {
    PlanGame g;
    g.game->game_phase = GPH_GUERILLA;  // a turn's own movement still to come
    XCountry* t = g.Country(2);
    t->am.amGuerilla = 2;
    if (c.disclosedAlly) HoldFor(*g.game, 2, g.Me());
    if (!c.virgin && !c.disclosedAlly) t->colAttackedBy = g.Me();
    std::vector<XUnit*> near;
    // Next to the target and on its land (own units block each other).
    for (int i = 0; i < c.nearHp / 4; ++i)
      near.push_back(Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(3 + i)));
    g.Precalculate();
    auto plan = g.Plan(2);
    g.Money(*plan, g.Enemy(), 4);
    double money = c.myForces;
    for (XUnit* u : near) {
      plan->Add(u);
      money -= u->m_info->price;
    }
    g.Money(*plan, g.Me(), static_cast<int>(money));
    plan->UpdateTransportAcceptance();
    plan->UpdateInvasionPermission();
    EXPECT_EQ(plan->GetTransportAcceptance(), c.accept) << c.name;
    EXPECT_EQ(plan->GetInvasionPermission(), c.invade) << c.name;
  }
}

}  // namespace
}  // namespace ai2test
