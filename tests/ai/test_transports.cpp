// Transport groups and their maneuvers, the assignment of passengers, the
// estimates of what a ride saves, and the positions for new transports.
#include <cmath>

#include "ai/core/aimove.h"
#include "ai/plans/aimobilemanager.h"
#include "ai/turn/aiexecutor.h"
#include "ai_fixture.h"
#include "rules/board/logicmap.h"
#include "rules/game/history.h"

namespace aitest {
namespace {

// 40 x 12 plain land, country 1 west of x = 20, country 2 east of it; the
// plan's target is country 2, whose guerrilla money makes its land (and a
// ring around it) the goal of every passenger.
class AiTransports : public AiForcesGame {
 protected:
  // The order matters: the static pData pointers copy game.get(), so the game has to be built
  // first. C(2) is also looked up in it when the plan is made.
  void SetUp() override {
    AiForcesGame::SetUp();
    game = BuildGame(Field(40, 12));
    ASSERT_TRUE(game);
    aiUnit::pData = game.get();
    aiMyGroup::pData = aiMyForces::pData = aiPlan::pData = game.get();
    aiEnGroup::pData = aiEnForces::pData = game.get();
    // A pointer to a member of this fixture, so TearDown has to clear it before the fixture goes
    // away.
    aiTyper::theTyper = &typer;
    C(2)->am.amGuerilla = 1;
    const XLogicMap* map = game->logic_map;
    none.resize(map->GetWidth(), map->GetHeight());
    danger.resize(map->GetWidth(), map->GetHeight());
    danger.fill(0);
    forces = std::make_unique<aiMyForces>();
    plan = std::make_unique<aiPlan>(PLN_OFFENSIVE, C(2));
    executor = std::make_unique<aiExecutor>(game->turn_history, game.get());
  }
  void TearDown() override {
    // The plan is dropped before the forces, because it refers to groups that the forces created.
    // Collect then reclaims the moves a test has left behind.
    plan.reset();
    forces.reset();
    aiMoveArena::Collect();
    aiTyper::theTyper = nullptr;
    AiForcesGame::TearDown();
  }

  aiMyMobileGroup* Transport(XPOS at) {
    // CreateGroup returns the general group type, so the cast also checks that TSK_MOBILE produces
    // a mobile group. The transport is added before the group joins the plan.
    auto* g = dynamic_cast<aiMyMobileGroup*>(forces->CreateGroup(TSK_MOBILE, C(2), C(1)));
    EXPECT_TRUE(g);
    g->Add(Place(U_LTRANSP_A, at));
    plan->Add(g);
    return g;
  }
  // A member of a new plain group of the plan: a candidate.
  aiMyUnit* Candidate(UNIT_TYPE t, XPOS at) {
    aiMyGroup* g = forces->CreateGroup(TSK_READY, C(2), C(1));
    g->Add(Place(t, at));
    plan->Add(g);
    // The group was created just above with one unit, so its front member is the unit placed here.
    return g->GetMembers().front();
  }
  aiMyUnit* Passenger(aiMyMobileGroup* g, UNIT_TYPE t, XPOS at) {
    // The wrapper is made here rather than by the group, so a test can keep following the
    // passenger by this pointer after it has left the group.
    aiMyUnit* u = new aiMyUnit(Place(t, at));
    g->Add(u);
    return u;
  }
  // The next maneuver's moving members (ids of the members as they stood
  // before it) with their hexes; frees the pair.
  std::vector<std::pair<uint32_t, XPOS>> Step(aiMyMobileGroup* g) {
    // The ids are taken before the maneuver is computed, because GetManeuver can itself take a
    // dropped passenger out of the member list. Index i of vPos still refers to the old order.
    std::vector<uint32_t> ids;
    for (const aiMyUnit* u : g->GetMembers()) ids.push_back(u->GetID());
    aiMove* m = Next(g);
    std::vector<std::pair<uint32_t, XPOS>> out;
    // No maneuver gives an empty list, the same result as a maneuver in which nobody changes hex.
    if (!m) return out;
    EXPECT_TRUE(m->pParent);
    // A member counts as moving when its hex differs from the one in the parent move. A passenger
    // riding along keeps its old entry and is therefore left out.
    for (size_t i = 0; i < ids.size(); ++i)
      if (!(m->vPos[i] == m->pParent->vPos[i])) out.push_back({ids[i], m->vPos[i]});
    // The parent is reached through the move, so it has to be deleted first.
    delete m->pParent;
    delete m;
    return out;
  }
  void Execute(aiMyMobileGroup* g, aiMove* m) {
    myVector<aiMyUnit*> members;
    // The executor wants a vector, in the member order that the positions of the move follow.
    ListToVector(members, g->GetMembers());
    executor->Execute(members, m);
    delete m->pParent;
    delete m;
  }
  // Only computes a move, so the board stays as it is. The caller has to delete both the move and
  // its parent, as Step and Execute do.
  aiMove* Next(aiMyMobileGroup* g) { return g->GetManeuver(none, none, danger); }

  aiTyper typer{ALIENS};
  std::unique_ptr<aiMyForces> forces;
  std::unique_ptr<aiPlan> plan;
  std::unique_ptr<aiExecutor> executor;
  myTable<bool> none;
  myTable<int> danger;
};

TEST_F(AiTransports, MembershipAndItsAssertions) {
  aiMyMobileGroup* g = Transport({4, 4});
  aiMyUnit* t = g->GetTransport();
  ASSERT_TRUE(t);
  EXPECT_EQ(g->GetTask(), TSK_MOBILE);
  // The capacity is read from the unit's own data, so the loop fills the transport exactly,
  // whatever its number of slots.
  const int places = t->pUnit->m_info->slots;
  ASSERT_GE(places, 1);
  // Drains lines logged so far, so that the counts below come from this test's own calls.
  testenv::takeLines();
  for (int i = 0; i < places; ++i) {
    EXPECT_FALSE(g->IsComplete());
    Passenger(g, U_LBOT_A, {2, 2 * i});
  }
  EXPECT_TRUE(g->IsComplete());
  EXPECT_EQ(g->GetMembers().front()->GetID(), t->GetID()) << "the transport comes first";
  myList<aiMyUnit*> passengers;
  g->GetPassangers(passengers);
  EXPECT_EQ(static_cast<int>(passengers.size()), places);
  EXPECT_EQ(Assertions("! IsComplete()"), 0);
  // One passenger more than there are slots: the group reports it but does not refuse it.
  Passenger(g, U_LBOT_A, {2, 10});
  EXPECT_EQ(Assertions("! IsComplete()"), 1) << "added all the same";
  Passenger(g, U_LTRANSP_A, {6, 6});
  EXPECT_EQ(Assertions("! pTransport"), 1);
  EXPECT_EQ(g->GetTransport()->GetPos(), XPOS(6, 6)) << "set all the same";
}

// A passenger next to the transport boards; aboard, it is driven towards
// the target; a transport in danger drops it, and a group with a free unit
// makes no further maneuver.
TEST_F(AiTransports, ManeuversFromLoadToAlarmDrop) {
  aiMyMobileGroup* g = Transport({4, 4});
  aiMyUnit* t = g->GetTransport();
  aiMyUnit* bot = Passenger(g, U_LBOT_A, {3, 5});
  // Index 0 is the transport and index 1 the passenger, since the transport stands first in the
  // group. Hex (3, 5) touches (4, 4), so boarding takes a single step.
  aiMove* load = Next(g);
  ASSERT_TRUE(load);
  EXPECT_EQ(load->vPos[1], t->GetPos()) << "the passenger goes onto the transport";
  EXPECT_EQ(load->vPos[0], t->GetPos());
  Execute(g, load);
  ASSERT_TRUE(g->IsAboard(bot));

  aiMove* drive = Next(g);
  ASSERT_TRUE(drive);
  EXPECT_GT(drive->vPos[0].x, 4) << "the transport drives east";
  // The bound reckons 10 points a step and is taken before the drive is executed: 95 points, for
  // example, would allow at most 9 hexes.
  EXPECT_LE(HexDistance(drive->vPos[0], {4, 4}), t->GetMP(0) / 10);
  // The entry of a passenger aboard does not change. It reaches the new hex as cargo when the
  // transport's move is executed, which the position check below confirms.
  EXPECT_EQ(drive->vPos[1], drive->pParent->vPos[1]) << "the passenger rides";
  Execute(g, drive);
  EXPECT_EQ(bot->GetPos(), t->GetPos());

  // A later turn: the transport has driven, its passenger can walk.
  t->pUnit->mp = 0;
  // The passenger now has the points to step out, so the missing maneuver shows that it is kept
  // aboard for want of danger, not for want of points.
  bot->pUnit->mp = bot->GetMaxMP();
  EXPECT_EQ(Next(g), nullptr) << "out of danger the transport waits";
  // Half the transport's hit points, rounded up: 9 gives 5 and 10 gives 5. That much danger is
  // enough to make it drop its passenger.
  danger[t->GetPos()] = (t->GetHP() + 1) / 2;
  auto drop = Step(g);
  ASSERT_EQ(drop.size(), 1u);
  EXPECT_EQ(drop[0].first, bot->GetID());
  EXPECT_EQ(HexDistance(drop[0].second, t->GetPos()), 1);
  EXPECT_EQ(g->GetFreeUnits().size(), 1u);
  // Computing the drop has already moved the passenger from the members to the free units,
  // although the move was never executed.
  EXPECT_EQ(g->GetMembers().size(), 1u);
  EXPECT_EQ(Next(g), nullptr) << "a free unit waits for the plan";
  // Turns the free unit into a member of a new invasion group of the same plan, which empties the
  // list that was blocking further maneuvers.
  plan->SeparateMobileGroups();
  EXPECT_TRUE(g->GetFreeUnits().empty());
  ASSERT_TRUE(bot->GetGroup());
  EXPECT_EQ(bot->GetGroup()->GetTask(), TSK_INVASION);
  EXPECT_EQ(bot->GetGroup()->GetPlan(), plan.get());
}

// Aboard and one step from its goal, the passenger leaves the transport.
TEST_F(AiTransports, UnloadNextToTheGoal) {
  // Country 2 starts at x = 20 and the ring around it adds x = 19, so the transport at x = 18 is
  // one step short of the goal.
  aiMyMobileGroup* g = Transport({18, 4});
  aiMyUnit* bot = Passenger(g, U_LBOT_A, {17, 5});
  Execute(g, Next(g));
  ASSERT_TRUE(g->IsAboard(bot));
  // Restores the points spent on boarding, so that a lack of them cannot keep the passenger
  // aboard.
  bot->pUnit->mp = bot->GetMaxMP();
  auto unload = Step(g);
  ASSERT_EQ(unload.size(), 1u);
  EXPECT_EQ(unload[0].first, bot->GetID());
  EXPECT_EQ(HexDistance(unload[0].second, {18, 4}), 1);
  EXPECT_GE(unload[0].second.x, 19) << "into the goal area";
  EXPECT_EQ(g->GetFreeUnits().size(), 1u);
}

TEST_F(AiTransports, WhoIsPickedUp) {
  aiMyMobileGroup* g = Transport({10, 4});
  aiMyUnit* far = Passenger(g, U_LBOT_A, {2, 8});
  aiMyUnit* near = Passenger(g, U_LBOT_A, {11, 5});
  EXPECT_EQ(g->GetUnitToLoad(none, none, danger), near) << "next to the transport";
  // A danger of 1 on the passenger's hex already rules it out, and the choice falls to the distant
  // unit.
  danger[near->GetPos()] = 1;
  EXPECT_EQ(g->GetUnitToLoad(none, none, danger), far) << "not from a hex in danger";
  auto close = Step(g);
  ASSERT_FALSE(close.empty()) << "the transport closes up";
  // Step lists the moves in member order, so the transport comes first whenever it moves.
  EXPECT_EQ(close[0].first, g->GetTransport()->GetID());
  // The near unit is still in danger, so with the far one below 10 points nobody is left to load.
  far->pUnit->mp = 9;
  EXPECT_EQ(g->GetUnitToLoad(none, none, danger), nullptr) << "fewer than 10 points left";
}

// The loop of a transport group's maneuvers ends by itself; when the
// caller's refill undoes every step, the cap of 10 per member ends it.
TEST_F(AiTransports, ManeuverLoopEndsAndIsCapped) {
  aiMyMobileGroup* g = Transport({4, 4});
  Passenger(g, U_LBOT_A, {3, 5});
  int refills = 0;
  // The callback runs once after each maneuver made, hence the equal counts. Two members would
  // allow 20 maneuvers, and staying below that shows the loop ran out of moves by itself.
  const int made = executor->ExecuteManeuvers(
      g[0], [&] { ++refills; }, none, none, danger);
  EXPECT_EQ(made, refills);
  EXPECT_GE(made, 2) << "load, then drive";
  EXPECT_LT(made, 20);
  EXPECT_EQ(Next(g), nullptr) << "nothing left this turn";

  aiMyMobileGroup* h = Transport({4, 10});
  aiMyUnit* t = h->GetTransport();
  Passenger(h, U_LBOT_A, {14, 10});
  // The cap is reported as a warning, so the log level has to let warnings through before the loop
  // starts.
  ASSERT_EQ(Quarn::Prefs::instance()->set("logging", "game", "3"), 1);  // warnings
  XSmartLog::logger().reset();
  testenv::takeLines();
  const int capped = executor->ExecuteManeuvers(
      h[0],
      [&] {
        // Puts the transport back and refills it, so every pass finds the same work again. The old
        // hex must be cleared while the unit's position still names it, or the board would show
        // the transport in two places.
        game->logic_map->SetUnit(t->GetPos().x, t->GetPos().y, nullptr);
        t->pUnit->pos = {4, 10};
        game->logic_map->SetUnit(4, 10, t->pUnit);
        t->pUnit->mp = t->GetMaxMP();
      },
      none, none, danger);
  EXPECT_EQ(capped, 20) << "10 x 2 members";
  EXPECT_EQ(Assertions("maneuvers end"), 1);
}

TEST_F(AiTransports, GroupEstimates) {
  aiMobileManager manager(game->logic_map, none, none);
  aiMyMobileGroup* g = Transport({4, 4});
  EXPECT_EQ(manager.GetEst(g, nullptr), 0.0) << "no passenger";
  EXPECT_EQ(manager.GetEst(plan.get(), g), 0.0) << "no candidate";
  EXPECT_TRUE(manager.IsMobileSaturated(plan.get(), 3.0));
  EXPECT_EQ(manager.GetPosForNewTransport(plan.get(), {C(1)}, nullptr, none), NO_XPOS);

  aiMyUnit* walker = Candidate(U_LBOT_A, {2, 6});
  // This unit already stands in the ring at x = 19, so a ride can save it nothing. The walker at x
  // = 2 has 17 columns to go.
  aiMyUnit* there = Candidate(U_LBOT_A, {19, 7});
  const double gain = manager.GetEst(g, walker);
  EXPECT_GT(gain, 0.0) << "a long walk saved";
  EXPECT_EQ(manager.GetEst(g, there), 0.0) << "within two steps of its goal";
  // The estimate for a whole plan equals that of its best candidate, here the walker, since the
  // other one counts 0.
  EXPECT_EQ(manager.GetEst(plan.get(), g), gain);
  // The worthless candidate is listed first, so the choice has to follow the estimate and not the
  // order.
  EXPECT_EQ(manager.GetBestPassanger(g, {there, walker}), walker);
  EXPECT_FALSE(manager.IsMobileSaturated(plan.get(), 3.0)) << "the walker would ride";

  aiMyMobileGroup* far = Transport({38, 10});
  // Works on a copy, because the manager above was built with the open table and is used again
  // below. All six neighbours of the walker are closed, though its own hex is not.
  myTable<bool> walled = none;
  for (int side = 0; side < 6; ++side) walled[walker->GetPos() + XLogicMap::pShifts[side]] = true;
  EXPECT_EQ(aiMobileManager(game->logic_map, walled, none).GetEst(g, walker), 0.0)
      << "the transport cannot reach the passenger: above 500 points";

  manager.RemanMobileGroups(plan.get(), 0.0);
  // Both transports have room, but the walker joins the one on its own side of the map.
  EXPECT_EQ(walker->GetGroup(), g);
  EXPECT_NE(there->GetGroup(), g) << "it would gain nothing";
  EXPECT_NE(there->GetGroup(), far);
}

TEST(AiChooseAboveBar, TheBarIsTheIntegerPartOfTheLastChoice) {
  struct Case {
    const char* name;
    std::vector<double> estimates;
    double bar;
    int chosen;  // -1: none
  };
  const Case cases[] = {
      {.name = "3.2 beats 3.7, whose bar is 3", .estimates = {3.7, 3.2}, .bar = 0.0, .chosen = 1},
      {.name = "3.0 does not", .estimates = {3.7, 3.0}, .bar = 0.0, .chosen = 0},
      {.name = "none above twice a price", .estimates = {4.0, 3.9}, .bar = 4.0, .chosen = -1},
      {.name = "nothing saved", .estimates = {0.0, -1.0}, .bar = 0.0, .chosen = -1},
  };
  for (const Case& c : cases) {
    // Sized once before addresses are taken, because growing the vector later would leave the list
    // with dangling pointers.
    std::vector<int> ids(c.estimates.size());
    myList<int*> list;
    for (size_t i = 0; i < ids.size(); ++i) {
      ids[i] = static_cast<int>(i);
      list.push_back(&ids[i]);
    }
    const int* best = ChooseAboveBar(list, c.bar, [&](int* i) { return c.estimates[*i]; });
    EXPECT_EQ(best ? *best : -1, c.chosen) << c.name;
  }
}

TEST_F(AiTransports, PositionsForNewTransports) {
  aiMobileManager manager(game->logic_map, none, none);
  aiMyUnit* walker = Candidate(U_LBOT_A, {2, 6});
  myTable<bool> west;
  MarkLand(west, *game->logic_map, {C(1)});
  // Guards the next check: a lone candidate at or below the price of two transports must yield no
  // position.
  ASSERT_LE(manager.GetEst(plan.get(), west, walker, 7.0), 2.0 * typer.GetValue(UK_LTRN));
  EXPECT_EQ(manager.GetPosForNewTransport(plan.get(), {C(1)}, nullptr, none), NO_XPOS)
      << "no candidate gains more than two transports cost";
  aiMyUnit* heavy = Candidate(U_HBOT_A, {0, 2});
  aiMyUnit* gun = Candidate(U_ARTILLERY_A, {0, 6});
  const double first = manager.GetEst(plan.get(), west, heavy, 7.0);
  const double second = manager.GetEst(plan.get(), west, gun, 7.0);
  // These two conditions make the later unit the choice. With a first estimate of 45.6, for
  // example, the second would only need to exceed 45, so it may even be the smaller one.
  ASSERT_GT(first, 2.0 * typer.GetValue(UK_LTRN));
  ASSERT_GT(second, std::trunc(first));
  const XPOS p = manager.GetPosForNewTransport(plan.get(), {C(1)}, nullptr, none);
  EXPECT_EQ(HexDistance(p, gun->GetPos()), 1) << "the supporting hex nearest the later unit";
  EXPECT_EQ(game->GetCountry(p), C(1));

  aiTransportManager older(game->logic_map);
  myList<aiMyUnit*> units{walker};
  // A position must lie in a supporting country, so an empty list leaves nothing to choose from.
  EXPECT_EQ(older.GetTransportPos(C(2), {}, units, none), NO_XPOS) << "no supporters";
  const XPOS q = older.GetTransportPos(C(2), {C(1)}, units, none);
  EXPECT_EQ(HexDistance(q, walker->GetPos()), 1);
  EXPECT_EQ(game->GetCountry(q), C(1));
  // From x = 18 the unit is almost at the border, so it walks there too soon to be worth a
  // transport, unlike the walker at x = 2.
  aiMyUnit* near = Candidate(U_LBOT_A, {18, 6});
  EXPECT_EQ(older.GetTransportPos(C(2), {C(1)}, myList<aiMyUnit*>{near}, none), NO_XPOS)
      << "less than 5 turns on foot";
}

}  // namespace
}  // namespace aitest
