// The strategic manager: plans, money records, the first distribution, the
// transports' distribution, the pass, the saved block and the invariants of
// a self-play game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ai2/strategy/ai2manager.h"
#include "ai2/xai2.h"
#include "lib/ai2blockcheck.h"
#include "lib/selfplay.h"
#include "plan_fixture.h"
#include "rules/board/unitlist.h"
#include "rules/data/hooks.h"
#include "rules/data/stream.h"

namespace ai2test {
namespace {

// Tests the strategic manager first in single steps on a small map of three countries, where the
// results can be worked out by hand, and then as a whole. ManagerGame puts a manager on top of the
// fixture's game and tables; tests either call its steps one by one, from creating plans through
// collecting money records to sharing them out, or run a full pass with Proceed. The saved-block
// tests send raw bytes through XAI2's own loading. The last test plays two computer players
// against each other and recomputes the plans' sums after each pass. Tests that call the steps
// themselves must free the plans and records they receive.
class Ai2PlansManager : public Ai2PrecalcTest {};

// The manager is a member of the derived struct, so it is built after the base's game and tables
// whose pointers it takes, and destroyed before them. Tests may change game_phase later, because
// the manager reads it when a step runs.
struct ManagerGame : PlanGame {
  explicit ManagerGame(const Tools::MapDesc& map = ThreeCountries()) : PlanGame(map) {
    game->game_phase = GPH_GUERILLA;
  }
  ai2Manager manager{game.get(), util.get(), typer.get(), pre.get()};

  // Records by (colour, phase, turn), each with the country's id.
  std::map<std::string, int> Count(const myList<ai2Resource*>& records) const {
    // Equal records share a key and are counted: "own c1 p1 t0 d1" with 5 means five of my records
    // from country 1, phase 1, turn 0, delay 1. In the expected keys p0 goes with guerrilla money,
    // p1 with bank and revenue, and p2 with disclosure money.
    std::map<std::string, int> n;
    for (const ai2Resource* r : records)
      ++n[std::string(r->color == Me() ? "own" : "en") + " c" + std::to_string(r->pCountry->id) +
          " p" + std::to_string(r->phase) + " t" + std::to_string(r->nTurn) + " d" +
          std::to_string(r->nDelay)];
    return n;
  }
};

// Keeps the list's order, so comparing the ids also checks the order of the plans.
std::vector<unsigned> Ids(const myList<ai2Plan*>& plans) {
  std::vector<unsigned> ids;
  for (const ai2Plan* p : plans) ids.push_back(p->GetID());
  return ids;
}

TEST_F(Ai2PlansManager, PlansForEveryEnabledCountry) {
  ManagerGame g;
  g.Country(2)->bDisabled = 1;
  g.Precalculate();
  myList<ai2Plan*> plans;
  g.manager.CreatePlans(plans);
  // A plan carries the id of its country, and the disabled country 2 leaves a gap instead of
  // shifting the ids.
  EXPECT_EQ(Ids(plans), (std::vector<unsigned>{1, 3}));
  delete_all_from_stlc(plans);
}

TEST_F(Ai2PlansManager, EnemyProhibitionTable) {
  ManagerGame g;
  g.Country(3)->colAttackedBy = g.Enemy();  // 3 is no longer virgin
  g.Country(1)->colAttackedBy = g.Enemy();
  XUnit* tower = Tools::PlaceUnit(*g.game, U_GTOWER, Hex(9));
  // The tank stands in the same country as the tower but its hex stays free, and so does the hex
  // of my own tower: of these three units only the enemy's tower prohibits.
  XUnit* tank = Tools::PlaceUnit(*g.game, U_TANK, Hex(10));
  XUnit* mine = Tools::PlaceUnit(*g.game, U_GTOWER_A, Hex(1));
  ASSERT_TRUE(tower && tank && mine);
  // Deliberately the wrong size: the builder has to resize the table to the map.
  myTable<bool> tbl(3, 3);
  g.manager.BuildEnProhibitionTable(tbl);
  ASSERT_EQ(tbl.GetWidth(), g.game->logic_map->GetWidth());
  std::vector<int> marked;
  for (int i = 0; i < 12; ++i)
    if (tbl[Hex(i)]) marked.push_back(i);
  // The virgin country 2 and the enemy's tower.
  EXPECT_EQ(marked, (std::vector<int>{4, 5, 6, 7, 9}));
}

TEST_F(Ai2PlansManager, MoneyRecords) {
  struct Case {
    const char* name;
    GAME_PHASE phase;
    std::function<void(ManagerGame&)> setUp;
    std::map<std::string, int> counts;
  };
  // The reserve of 6 pays 3 a turn. In the guerrilla phase the bank's 2 and this turn's 3 make
  // five records for turn 0, with 3 more for turn 1. In the deployment phase this turn's 3 is left
  // out, so turn 0 has just the bank's 2.
  const auto own = [](ManagerGame& g) {
    XCountry* c = HoldFor(*g.game, 1, g.Me());
    c->am.amTotalRevenue = 6;  // reserve 2V
    c->am.amRevenueDoze = 3;
    c->nBank = 2;
    g.Country(2)->bDisabled = 1;
    // A large bank in a disabled country: if it were counted, 50 extra records would show.
    g.Country(2)->nBank = 50;
  };
  // Guerrilla money belongs to the side that did not attack the country. Mine is recorded in the
  // guerrilla phase but no longer in the deployment phase, while the enemy's appears in both.
  const auto guerrillas = [](ManagerGame& g) {
    g.Country(2)->colAttackedBy = g.Enemy();  // my guerrillas
    g.Country(2)->am.amGuerilla = 2;
    g.Country(3)->colAttackedBy = g.Me();  // the enemy's
    g.Country(3)->am.amGuerilla = 3;
  };
  for (const Case& c : {
           Case{.name = "own, guerrilla phase",
          .phase = GPH_GUERILLA,
          .setUp = own,
          .counts = {{"own c1 p1 t0 d1", 5}, {"own c1 p1 t1 d2", 3}}},
           Case{.name = "own, deployment phase",
           .phase = GPH_DEPLOYMENT,
           .setUp = own,
           .counts = {{"own c1 p1 t0 d1", 2}, {"own c1 p1 t1 d2", 3}}},
           Case{.name = "guerrillas, guerrilla phase",
           .phase = GPH_GUERILLA,
           .setUp = guerrillas,
           .counts = {{"own c2 p0 t0 d0", 2}, {"en c3 p0 t0 d0", 3}}},
           Case{.name = "guerrillas, deployment phase",
           .phase = GPH_DEPLOYMENT,
           .setUp = guerrillas,
           .counts = {{"en c3 p0 t0 d0", 3}}},
       }) {
    ManagerGame g;
    c.setUp(g);
    g.game->game_phase = c.phase;
    myList<ai2Resource*> records;
    // A record already in the list must survive: the manager appends and does not clear. It is
    // taken off again before counting, so the counts cover the new records alone.
    auto* kept = new ai2Resource{.color = g.Me(), .pCountry = g.Country(1), .nTurn = 3};
    records.push_back(kept);
    g.manager.GetAllResources(records, {});
    EXPECT_EQ(records.front(), kept) << c.name;
    records.pop_front();
    delete kept;
    EXPECT_EQ(g.Count(records), c.counts) << c.name;
    delete_all_from_stlc(records);
  }

  // A country to disclose that was attacked: its disclosure money only; a
  // virgin one also its future revenue (from turn 1, one turn fewer).
  ManagerGame g;
  g.game->game_phase = GPH_DEPLOYMENT;
  XCountry* attacked = g.Country(2);
  attacked->am.amDisclosure = 2;
  // The same revenue figures as the virgin country below, so the attack alone accounts for the
  // missing revenue records.
  attacked->am.amTotalRevenue = 10;
  attacked->am.amRevenueDoze = 4;
  attacked->colAttackedBy = g.Enemy();
  attacked->am.amGuerilla = 0;
  XCountry* virgin = g.Country(3);
  virgin->colSecretAlly = g.Me();
  virgin->am.amDisclosure = 1;
  virgin->am.amTotalRevenue = 10;
  virgin->am.amRevenueDoze = 4;
  myList<ai2Resource*> records;
  g.manager.GetAllResources(records, {attacked, virgin});
  std::map<std::string, int> mine;
  for (const auto& [key, n] : g.Count(records))
    if (key.rfind("own", 0) == 0) mine[key] = n;
  // The virgin country's 10 is paid out in portions of 4: 4 on turn 1, 4 on turn 2 and the
  // remaining 2 on turn 3, each with a delay one above its turn.
  EXPECT_EQ(mine, (std::map<std::string, int>{{"own c2 p2 t0 d1", 2},
                                              {"own c3 p2 t0 d1", 1},
                                              {"own c3 p1 t1 d2", 4},
                                              {"own c3 p1 t2 d3", 4},
                                              {"own c3 p1 t3 d4", 2}}));
  delete_all_from_stlc(records);
}

TEST_F(Ai2PlansManager, FirstDistribution) {
  ManagerGame g;
  HoldFor(*g.game, 1, g.Me());
  HoldFor(*g.game, 3, g.Enemy());
  // Leaves each side one country of its own and one contested between them, with units of both
  // sides on the map.
  g.Country(2)->colAttackedBy = g.Me();  // contested, not virgin
  XUnit* bot = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(3));
  XUnit* truck = Tools::PlaceUnit(*g.game, U_LTRANSP_A, Hex(1));
  XUnit* rider = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(2));
  XUnit* emptyTruck = Tools::PlaceUnit(*g.game, U_LTRANSP_A, Hex(0));
  XUnit* enemy = Tools::PlaceUnit(*g.game, U_TANK, Hex(8));
  ASSERT_TRUE(bot && truck && rider && emptyTruck && enemy);
  ASSERT_TRUE(Tools::Board(*g.game, truck, rider));
  g.Precalculate();

  // Without plans nothing is handed out.
  myList<ai2Resource*> none;
  EXPECT_DOUBLE_EQ(g.manager.PreliminaryDistributeResources({}, none, {}), 0.0);

  myList<ai2Plan*> plans;
  g.manager.CreatePlans(plans);
  myList<ai2Resource*> money;
  for (int i = 0; i < 3; ++i)
    money.push_back(new ai2Resource{.color = g.Me(), .pCountry = g.Country(1), .nTurn = 0});
  const double total = g.manager.PreliminaryDistributeResources(plans, money, {});
  EXPECT_GT(total, 0.0);

  std::map<XUnit*, int> planOf;
  std::set<const ai2Resource*> held;
  for (const ai2Plan* p : plans) {
    // emplace reports false for a key already present, so a unit listed twice, in one plan or in
    // two, fails here.
    for (XUnit* u : p->GetMyUnits()) EXPECT_TRUE(planOf.emplace(u, p->GetID()).second);
    for (XUnit* u : p->GetEnUnits()) EXPECT_TRUE(planOf.emplace(u, p->GetID()).second);
    held.insert(p->GetMyResourceList().begin(), p->GetMyResourceList().end());
    // The stronger side's ratio lies in [1, k], the weaker's is its inverse.
    EXPECT_NEAR(p->GetMyRealizationRatio() * p->GetEnRealizationRatio(), 1.0, 1e-12);
  }
  // The rider goes with its transport; the empty transport stays out.
  ASSERT_TRUE(planOf.contains(truck));
  // Indexing the map with an absent rider would yield 0, which is no plan's id, so a rider left
  // behind fails the comparison too.
  EXPECT_EQ(planOf[rider], planOf[truck]);
  EXPECT_FALSE(planOf.contains(emptyTruck));
  EXPECT_TRUE(planOf.contains(bot));
  // Records held by a plan are left to that plan; just the ones nobody took are deleted here.
  for (ai2Resource* r : money)
    if (!held.contains(r)) delete r;
  delete_all_from_stlc(plans);
}

// k + (1 - k) / r^2: 1 for equal sides, rising towards the ceiling k.
TEST(Ai2RealizationRatio, FromOneTowardsTheCeiling) {
  // The defaults describe equal sides, so the empty case expects 1, and changing k alone must not
  // move it: k + (1 - k) is 1 for every k.
  struct Case {
    double r = 1.0;
    double k = 2.0;
    double ratio = 1.0;
  };
  // Twice the strength with k = 2 gives 2 - 1/4 = 1.75, and four times with k = 3 gives 3 - 2/16 =
  // 2.875. At 1e6 the second term vanishes and the ceiling itself is left.
  for (const Case& c :
       {Case{}, Case{.k = 3.0}, Case{.r = 2.0, .ratio = 1.75},
        Case{.r = 2.0, .k = 2.5, .ratio = 2.125}, Case{.r = 4.0, .k = 3.0, .ratio = 2.875},
        Case{.r = 1e6, .k = 2.5, .ratio = 2.5}}) {
    EXPECT_NEAR(ai2Manager::GetRealizationRatio(c.r, c.k), c.ratio, 1e-9) << c.r << " " << c.k;
  }
}

TEST_F(Ai2PlansManager, TransportsNobodyWantsGoToTheFirstPlan) {
  ManagerGame g;
  XUnit* truck = Tools::PlaceUnit(*g.game, U_LTRANSP_A, Hex(0));
  ASSERT_TRUE(truck);
  bUseTransports = 1;
  // The first distribution skips empty transports, so this truck can reach a plan only in a later
  // step of the full pass.
  g.manager.Proceed();
  ASSERT_FALSE(g.manager.GetPlans().empty());
  const ai2Plan* first = g.manager.GetPlans().front();
  EXPECT_EQ(first->GetMyUnits(), myList<XUnit*>{truck});
  EXPECT_EQ(Asserts(), 0);
}

TEST_F(Ai2PlansManager, PassRemembersMembersAndIsSilentInSimulation) {
  ManagerGame g;
  XUnit* bot = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(3));
  ASSERT_TRUE(bot);
  // Static, so that the hook's lambda can reach it without a capture.
  static std::vector<std::string> shown;
  // Optional, so that the hooks can be taken off before the passes further down.
  std::optional<ScopedRulesHooks> hooks;
  hooks.emplace(RulesHooks{.executeCommand = [](COMMAND_DATA* cmd) { shown.push_back(cmd->text); },
                           .showAI = [] { return true; }});
  for (int simulation : {0, 1}) {
    XGameData::ai_simulation = simulation;
    shown.clear();
    g.manager.Proceed();
    // The capital's label of plan 1, and the bot's plan id over it.
    const bool labels = std::any_of(shown.begin(), shown.end(),
                                    [](const std::string& l) { return l.rfind("C1(", 0) == 0; });
    // The prefix test looks for the label of country 1. The next check is stricter: in simulation
    // no command at all may be issued.
    EXPECT_EQ(labels, simulation == 0) << simulation;
    EXPECT_EQ(shown.empty(), simulation == 1) << simulation;
  }
  hooks.reset();
  // The flag is static and shared by every game in the process, so it has to be put back for the
  // tests that follow.
  XGameData::ai_simulation = 0;
  // Planned on the first pass; remembered when the next one began, also
  // after the unit died.
  unsigned served = 0;
  for (const ai2Plan* p : g.manager.GetPlans())
    for (XUnit* u : p->GetMyUnits())
      if (u == bot) served = p->GetID();
  ASSERT_NE(served, 0u);
  EXPECT_EQ(g.manager.GetRememberedPlan(bot->id), served);
  // The id is copied because the unit is deleted on the next line.
  const uint32_t id = bot->id;
  delete g.game->all_units->Remove(id);
  // Two passes on purpose: the second begins with plans made after the unit's death, so the
  // remembered id must last without being renewed.
  g.manager.Proceed();
  g.manager.Proceed();
  EXPECT_EQ(g.manager.GetRememberedPlan(id), served);
}

// ---- Saved block ---------------------------------------------------------------------

std::string Block(const std::vector<int32_t>& words) {
  // Each word is appended as its four bytes in the machine's own order.
  std::string s;
  for (int32_t w : words) s.append(reinterpret_cast<const char*>(&w), 4);
  return s;
}

// Loads the bytes through the computer player, as the fuzz target does.
struct Loaded {
  size_t plans = 0;
  int errors = 0;
};
Loaded LoadBlock(XAI2& ai, const std::string& bytes) {
  XMemoryStream s;
  if (!bytes.empty()) s.Write(bytes.data(), static_cast<int>(bytes.size()));
  s.Seek(0, XSEEK_BEGIN);
  // Drops lines logged earlier, so the error count belongs to this load alone.
  testenv::takeLines();
  ai.Load(s);
  Loaded out;
  out.plans = ai.GetManager()->GetPlans().size();
  for (const std::string& l : testenv::takeLines())
    out.errors += l.find("Computer player block") != std::string::npos;
  return out;
}

TEST_F(Ai2PlansManager, UntrustedBlocksAreRefusedWhole) {
  ManagerGame g;
  g.Country(3)->bDisabled = 1;
  XUnit* bot = Tools::PlaceUnit(*g.game, U_LBOT_A, Hex(1));
  ASSERT_TRUE(bot);
  const int32_t b = static_cast<int32_t>(bot->id);
  // One player takes all the blocks in turn, so a refused block must also leave no plans over from
  // the good one before it.
  XAI2 ai(g.game.get());
  struct Case {
    const char* name;
    std::vector<int32_t> words;
    size_t plans;
    int errors = 1;
  };
  // The good block reads: marker, 2 plans; plan 1 with 1 member, b, and a closing 0; plan 2 with
  // no members and a closing 0. The cut block lacks just the last word, yet its intact first plan
  // must not be kept either.
  for (const Case& c : {
           Case{.name = "good",
          .words = {kAI2BlockMarker, 2, 1, 1, b, 0, 2, 0, 0},
          .plans = 2,
          .errors = 0},
           Case{.name = "no plans", .words = {kAI2BlockMarker, 0}, .plans = 0, .errors = 0},
           Case{.name = "negative count", .words = {kAI2BlockMarker, -1}, .plans = 0},
           Case{.name = "too many plans", .words = {kAI2BlockMarker, 255}, .plans = 0},
           Case{.name = "id 0", .words = {kAI2BlockMarker, 1, 0, 0, 0}, .plans = 0},
           Case{.name = "id 255", .words = {kAI2BlockMarker, 1, 255, 0, 0}, .plans = 0},
           Case{.name = "no such country", .words = {kAI2BlockMarker, 1, 7, 0, 0}, .plans = 0},
           Case{.name = "disabled country", .words = {kAI2BlockMarker, 1, 3, 0, 0}, .plans = 0},
           Case{.name = "huge member count",
           .words = {kAI2BlockMarker, 1, 1, 2147483647, b},
           .plans = 0},
           Case{
               .name = "second plan cut", .words = {kAI2BlockMarker, 2, 1, 0, 0, 2, 0}, .plans = 0},
       }) {
    const Loaded l = LoadBlock(ai, Block(c.words));
    EXPECT_EQ(l.plans, c.plans) << c.name;
    EXPECT_EQ(l.errors, c.errors) << c.name;
  }
  // Cut after every field of the good block.
  const std::string good = Block({kAI2BlockMarker, 2, 1, 1, b, 0, 2, 0, 0});
  // Nine words are 36 bytes, and the cut moves byte by byte from 0 to 35, so it also falls inside
  // words. The empty block counts as an error like the rest.
  for (size_t n = 0; n < good.size(); ++n) {
    const Loaded l = LoadBlock(ai, good.substr(0, n));
    EXPECT_EQ(l.plans, 0u) << n;
    EXPECT_EQ(l.errors, 1) << n;
  }
  // What was loaded is saved again byte for byte.
  LoadBlock(ai, good);
  XMemoryStream out;
  ai.Save(out);
  std::string again(static_cast<size_t>(out.Size()), '\0');
  // Saving leaves the stream at its end; without going back there would be nothing to read.
  out.Seek(0, XSEEK_BEGIN);
  out.Read(again.data(), static_cast<int>(again.size()));
  EXPECT_EQ(again, good);
}

// The fuzz target's seed files load through the same entry, on the same
// small game; a block that was taken saves back to itself.
TEST_F(Ai2PlansManager, FuzzSeedsLoad) {
  const std::filesystem::path dir = TESSARCH_AI2_CORPUS;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  int files = 0, took = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string bytes = testenv::readFile(entry.path());
    const Tools::Ai2BlockCheck c =
        Tools::CheckAi2Block(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_TRUE(c.stable) << entry.path();
    ++files;
    took += c.tookPlans;
  }
  // Guards against a loop that proves nothing: an almost empty directory, or seeds that are nearly
  // all refused, would otherwise pass.
  EXPECT_GT(files, 10);
  EXPECT_GT(took, 2);
}

// ---- Self-play invariants --------------------------------------------------------------

// Estimates equal their defining sums; every unit, money record and
// planned unit is held by one plan at most.
void CheckInvariants(const ai2Manager& m, const ai2Typer& typer, int turn) {
  // One set serves all plans and all sorts of objects, so an item held by two plans fails at its
  // second insertion. Addresses suffice as keys, since separate live objects never share one.
  std::set<const void*> seen;
  for (const ai2Plan* p : m.GetPlans()) {
    // Starts from the same small base as the plan's own estimate. Two units of price 3 and one
    // money record make 7.0001.
    double my = 0.0001, en = 0.0001;
    for (const XUnit* u : p->GetMyUnits()) {
      my += u->m_info->price;
      EXPECT_TRUE(seen.insert(u).second) << "unit " << u->id << " turn " << turn;
    }
    for (const XUnit* u : p->GetEnUnits()) {
      en += u->m_info->price;
      EXPECT_TRUE(seen.insert(u).second) << "unit " << u->id << " turn " << turn;
    }
    for (const ai2MyVirtualUnit* v : p->GetMyVUnitList()) {
      // A planned unit is priced through the typer by its kind, as there is no real unit to ask.
      my += typer.GetValue(v->kind);
      EXPECT_TRUE(seen.insert(v).second) << turn;
    }
    for (const ai2Resource* r : p->GetMyResourceList()) {
      my += 1.0;
      EXPECT_TRUE(seen.insert(r).second) << turn;
    }
    for (const ai2Resource* r : p->GetEnResourceList()) {
      en += 1.0;
      EXPECT_TRUE(seen.insert(r).second) << turn;
    }
    EXPECT_NEAR(p->GetEstMyForces(), my, 1e-6) << "plan " << p->GetID() << " turn " << turn;
    EXPECT_NEAR(p->GetEstEnForces(), en, 1e-6) << "plan " << p->GetID() << " turn " << turn;
  }
}

class Ai2PlansSelfPlay : public testenv::SettingsTest {};

TEST_F(Ai2PlansSelfPlay, InvariantsHoldAfterEveryPass) {
  Tools::SelfPlayParams p;
  p.map.width = p.map.height = 48;
  p.map.countries = 9;
  // A fixed seed gives the same map on each run, so a failure reported for a turn can be
  // reproduced.
  p.map.seed = 11;
  p.units = 20;
  p.transports = true;
  Tools::SelfPlayGame game;
  std::string error;
  ASSERT_TRUE(Tools::BuildSelfPlayGame(p, &game, &error)) << error;
  const int oldSimulation = XGameData::ai_simulation;
  // Keeps the passes from issuing display commands; the old value is restored at the end of the
  // test.
  XGameData::ai_simulation = 1;
  XGameData::pBuffer->Clear();
  XAI2 red(game.red.get()), green(game.green.get());
  for (int turn = 1; turn <= 10; ++turn) {
    for (auto [ai, state] :
         {std::pair{&red, game.red.get()}, std::pair{&green, game.green.get()}}) {
      ai->MakeMove();  // two passes; the deployment pass's plans stay
      CheckInvariants(*ai->GetManager(), *ai->GetTyper(), turn);
      // A guerrilla-phase pass on the state as the turn left it.
      const GAME_PHASE phase = state->game_phase;
      // The phase is forced for this extra pass and put back right after it, so the game goes on
      // from the phase the turn had left.
      state->game_phase = GPH_GUERILLA;
      ai->GetManager()->Proceed();
      state->game_phase = phase;
      CheckInvariants(*ai->GetManager(), *ai->GetTyper(), turn);
    }
  }
  XGameData::ai_simulation = oldSimulation;
}

}  // namespace
}  // namespace ai2test
