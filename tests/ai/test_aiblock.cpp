// The first opponent's saved-game block: the documented example byte for
// byte, the empty block, round trips, simulation, and bad blocks, which
// fail with a log line and leave the parts as they were.
#include <cstring>
#include <vector>

#include "ai/core/aiblockio.h"
#include "ai/plans/aimanager.h"
#include "ai/turn/xai.h"
#include "ai2/core/hooks.h"
#include "ai2/xai2.h"
#include "ai_fixture.h"
#include "rules/board/unitlist.h"
#include "rules/data/stream.h"

namespace aitest {
namespace {

// One own group (id 4, base 12, target 17, task TSK_COMBAT, duty DT_LAND,
// position (20, 14), units 301 and 305), no enemy group, and one offensive
// plan against 17 holding the group without a victim, factor 1.5, base 12.
const uint8_t kExampleBlock[] = {
    0x01, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x14, 0x00,
    0x00, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x2D, 0x01, 0x00, 0x00, 0x31,
    0x01, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
    0x00, 0x04, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xF8, 0x3F, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00,
};

using Bytes = std::vector<uint8_t>;

// Rewinds before reading because a save leaves the position after the last byte it wrote, and
// again afterwards so that the caller can load from the same stream at once. An empty stream skips
// Read and gives an empty vector.
Bytes Contents(XMemoryStream& s) {
  Bytes out(static_cast<size_t>(s.Size()));
  s.Seek(0, XSEEK_BEGIN);
  if (!out.empty()) s.Read(out.data(), static_cast<int>(out.size()));
  s.Seek(0, XSEEK_BEGIN);
  return out;
}

// Clears first because the bad-block test reuses one stream: a short block written over a longer
// one must not keep the old tail. Leaves the position at 0, ready for loading.
void Fill(XMemoryStream& s, const Bytes& bytes) {
  s.Clear();
  if (!bytes.empty()) s.Write(bytes.data(), static_cast<int>(bytes.size()));
  s.Seek(0, XSEEK_BEGIN);
}

// Country 12 (x 0-2) under our total control, country 17 (x 3-5) beside it.
Tools::MapDesc TwelveAndSeventeen() {
  // The ids are the ones in the example block: 12 is the group's base and 17 its target. Both
  // countries must exist here, or the block's references could not be resolved. Each of them
  // covers 3 columns of 6 hexes.
  Tools::MapDesc d;
  d.width = 6;
  d.height = 6;
  d.terrain.assign(36, 2);
  d.country.assign(36, 0);
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 6; ++y) d.Country(x, y) = x < 3 ? 12 : 17;
  d.countries.push_back({.id = 12, .name = "Twelve", .econ = 1, .capital = {0, 0}});
  d.countries.push_back({.id = 17, .name = "Seventeen", .econ = 1, .capital = {3, 1}});
  return d;
}

// Holds up to two opponents over one game: `ai` builds and saves the state, and `second`, made by
// Fresh, loads it. The id counters are static and shared by both, so tests set or record them
// around a load.
class AiBlock : public AiForcesGame {
 protected:
  void SetUp() override {
    AiForcesGame::SetUp();
    // Replaces the game of the base fixture; Place and C read the `game` member, so from here on
    // they act on this map. The country's state is set before the opponent is built over it.
    game = BuildGame(TwelveAndSeventeen());
    ASSERT_TRUE(game);
    C(12)->colCapitalColor = RED;
    C(12)->bDisclosed = 1;
    ai = std::make_unique<XAI>(game.get());
  }
  void TearDown() override {
    // Both opponents were built over the raw game pointer, so they go before the base class frees
    // the game.
    second.reset();
    ai.reset();
    // The flag is static: left at 1 by the simulation test, it would make later tests in the same
    // process save and load nothing.
    XGameData::ai_simulation = 0;
    AiForcesGame::TearDown();
  }
  // XAI hands out its parts as const; the tests cast that away to create groups and plans by hand
  // instead of playing a turn.
  aiMyForces& Mine() { return const_cast<aiMyForces&>(*ai->GetMyForces()); }
  aiManager& Manager() { return const_cast<aiManager&>(*ai->GetManager()); }

  // The opponent of the example, its units numbered 301 and 305.
  void Example() {
    // Setting the counter to 4 gives the group id 4 and leaves the counter at 5, which is the
    // value saved after the groups. The position (20, 14) lies outside the 6 x 6 map, so a loaded
    // group can only have it from the block, not from where its members stand.
    XUnit* a = Place(U_LBOT_A, {0, 2});
    XUnit* b = Place(U_LBOT_A, {0, 4});
    a->id = 301;
    b->id = 305;
    aiMyGroup::next_id = 4;
    aiEnGroup::next_id = 0;
    aiMyGroup* g = Mine().CreateGroup(TSK_COMBAT, C(17), C(12));
    g->Add(a);
    g->Add(b);
    g->SetPosition({20, 14});
    Manager().CreatePlan(PLN_OFFENSIVE, C(17))->Add(g);
  }
  // A second opponent over the same game, as a loaded game builds it.
  XAI& Fresh() {
    second.reset();  // its parts' pointers go before the new ones are set
    second = std::make_unique<XAI>(game.get());
    // The reference is good until the next call of Fresh or the end of the test.
    return *second;
  }

  std::unique_ptr<XAI> ai;
  std::unique_ptr<XAI> second;
};

// Comparing whole vectors also checks the length: 25 words of 4 bytes, 100 bytes in all.
TEST_F(AiBlock, TheExampleBlockByteForByte) {
  Example();
  XMemoryStream s;
  ai->Save(s);
  EXPECT_EQ(Contents(s), Bytes(std::begin(kExampleBlock), std::end(kExampleBlock)));
}

// The five words are the own group count, the next own group id (7), the enemy group count, the
// next enemy group id (3) and the plan count.
TEST_F(AiBlock, NoGroupsAndNoPlansAreTwentyBytes) {
  aiMyGroup::next_id = 7;
  aiEnGroup::next_id = 3;
  XMemoryStream s;
  ai->Save(s);
  const Bytes expected = {0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(s.Size(), kAiBlockEmptyBytes);
  EXPECT_EQ(Contents(s), expected);
  // It starts with 0, not with the second opponent's marker: the second
  // opponent hands it to this one's reader.
  ScopedAi2Hooks hooks({.skipFirstGenerationBlock = &XAI::ReadBlockOfFirstGeneration});
  XAI2 other(game.get());
  // Called only to take the lines logged so far, so that the count below covers the load alone.
  // Contents has already rewound the stream.
  Assertions("");
  other.Load(s);
  EXPECT_EQ(Assertions("cannot be read"), 0);
}

TEST_F(AiBlock, ARoundTripRestoresGroupsPlansAndIdCounters) {
  Example();
  XMemoryStream s;
  ai->Save(s);
  // Values that differ from the saved ones: 5 and 0 after the load can only come from the block,
  // whatever ids the construction of the second opponent used up.
  aiMyGroup::next_id = 100;
  aiEnGroup::next_id = 100;
  s.Seek(0, XSEEK_BEGIN);
  XAI& loaded = Fresh();
  ASSERT_TRUE(loaded.LoadBlock(s, false));
  EXPECT_EQ(aiMyGroup::next_id, 5);
  EXPECT_EQ(aiEnGroup::next_id, 0);
  ASSERT_EQ(loaded.GetMyForces()->GetGroups().size(), 1u);
  const aiMyGroup* g = loaded.GetMyForces()->GetGroups().front();
  EXPECT_EQ(g->GetID(), 4);
  EXPECT_EQ(g->GetTask(), TSK_COMBAT);
  EXPECT_EQ(g->GetDuty(), DT_LAND);
  EXPECT_TRUE(g->GetPosition() == XPOS(20, 14));
  EXPECT_EQ(g->GetBase()->id, 12);
  EXPECT_EQ(g->GetTarget()->id, 17);
  ASSERT_EQ(g->GetMembers().size(), 2u);
  EXPECT_EQ(g->GetMembers().front()->GetID(), 301u);
  EXPECT_EQ(g->GetMembers().back()->GetID(), 305u);
  ASSERT_EQ(loaded.GetManager()->GetPlans().size(), 1u);
  const aiPlan* plan = loaded.GetManager()->GetPlans().front();
  EXPECT_EQ(plan->GetPlanType(), PLN_OFFENSIVE);
  EXPECT_EQ(plan->GetStoredFactor(), 1.5);
  ASSERT_EQ(plan->GetGroups().size(), 1u);
  // The same object, not a copy: the plan's part of the block holds only the id 4, which the load
  // resolves to the group it has just read.
  EXPECT_EQ(plan->GetGroups().front(), g);
  // Computed and read, base 12 is listed once.
  ASSERT_EQ(plan->GetBases().size(), 1u);
  EXPECT_EQ(plan->GetBases().front()->id, 12);
  // Saved again, the same bytes.
  XMemoryStream again;
  loaded.Save(again);
  EXPECT_EQ(Contents(again), Contents(s));
}

TEST_F(AiBlock, ATransportGroupLoadsAsOneAndADeadMemberIsDropped) {
  XUnit* transport = Place(U_LTRANSP_A, {0, 2});
  XUnit* rider = Place(U_LBOT_A, {0, 4});
  XUnit* dies = Place(U_TANK_A, {2, 2});
  aiMyGroup* mobile = Mine().CreateGroup(TSK_MOBILE, C(17), C(12));
  mobile->Add(transport);
  mobile->Add(rider);
  aiMyGroup* plain = Mine().CreateGroup(TSK_READY, C(17), C(12));
  plain->Add(dies);
  const int mobileId = mobile->GetID();
  XMemoryStream s;
  ai->Save(s);
  // Dies after the save, so the block still names it. The load must leave out the member yet keep
  // its group, now empty.
  dies->hp = 0;
  s.Seek(0, XSEEK_BEGIN);
  XAI& loaded = Fresh();
  ASSERT_TRUE(loaded.LoadBlock(s, false));
  const auto& groups = loaded.GetMyForces()->GetGroups();
  ASSERT_EQ(groups.size(), 2u);
  // The task alone is not enough: the load has to create the derived class, which knows its
  // transport.
  auto* m = dynamic_cast<const aiMyMobileGroup*>(groups.front());
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetID(), mobileId);
  EXPECT_EQ(m->GetTask(), TSK_MOBILE);
  ASSERT_TRUE(m->GetTransport());
  EXPECT_EQ(m->GetTransport()->GetID(), transport->id);
  EXPECT_EQ(m->GetMembers().size(), 2u);
  EXPECT_TRUE(groups.back()->GetMembers().empty()) << "the dead tank is dropped";
}

TEST_F(AiBlock, InSimulationNothingIsWrittenOrRead) {
  Example();
  XMemoryStream s;
  ai->Save(s);
  // `ai` was built before the flag was set and `sim` after it; neither may write. The load reports
  // success without reading, which the position still at 0 shows.
  XGameData::ai_simulation = 1;
  XAI sim(game.get());
  XMemoryStream out;
  sim.Save(out);
  ai->Save(out);
  EXPECT_EQ(out.Size(), 0);
  s.Seek(0, XSEEK_BEGIN);
  EXPECT_TRUE(sim.LoadBlock(s, false));
  EXPECT_EQ(s.Position(), 0);
}

// Each bad block fails with a log line; the fresh parts and the id
// counters stay as the construction left them.
TEST_F(AiBlock, ABadBlockFailsAndKeepsTheFreshParts) {
  Example();
  XMemoryStream s;
  ai->Save(s);
  const Bytes good = Contents(s);
  // Overwrites one little-endian word of the good block: word(0, 1000) puts E8 03 00 00 at byte 0.
  // Words used below: 0 own group count, 3 task, 4 group id, 9 member count, 15 plan count, 16 the
  // plan's country, 17 plan type, 23 base count.
  auto word = [&](size_t index, uint32_t value) {
    Bytes b = good;
    for (int k = 0; k < 4; ++k) b[index * 4 + k] = static_cast<uint8_t>(value >> (8 * k));
    return b;
  };
  struct Case {
    const char* name;
    Bytes block;
    const char* log;
  };
  // Cuts off the last two words, the base count and base 12, so the block stops in the middle of
  // its plan.
  Bytes shorter(good.begin(), good.end() - 8);
  Bytes longer = good;
  longer.insert(longer.end(), {0, 0, 0, 0});
  Bytes ragged = good;
  ragged.push_back(0);
  const Case cases[] = {
      {"ends early", shorter, "ends early"},
      {"a word after the plans", longer, "bytes after its plans"},
      {"not whole words", ragged, "whole word"},
      {"empty", {}, "ends early"},
      {"more groups than units", word(0, 1000), "own groups, more than"},
      {"more members than bytes", word(9, 200000), "members"},
      {"a plan count above 254", word(15, 255), "plans, more than 254"},
      {"a task out of range", word(3, 9), "task 9 is out of range"},
      {"a group id at the top of the range", word(4, 0x7FFFFFFF), "group id 2147483647"},
      {"a transport task once", word(3, 4), "transport task only once"},
      {"a plan against no country", word(16, 99), "does not exist"},
      {"a plan type out of range", word(17, 7), "plan type 7"},
      {"more bases than bytes", word(23, 200), "bases in 4 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XAI& loaded = Fresh();
    const aiMyForces* forces = loaded.GetMyForces();
    const aiManager* manager = loaded.GetManager();
    const size_t groups = forces->GetGroups().size();
    // Recorded after Fresh, since building the opponent may itself hand out ids.
    const int myNext = aiMyGroup::next_id;
    const int enNext = aiEnGroup::next_id;
    Fill(s, c.block);
    Assertions("");
    EXPECT_FALSE(loaded.LoadBlock(s, false));
    EXPECT_EQ(Assertions(c.log), 1);
    EXPECT_EQ(loaded.GetMyForces(), forces);
    EXPECT_EQ(loaded.GetManager(), manager);
    EXPECT_EQ(forces->GetGroups().size(), groups);
    EXPECT_EQ(aiMyGroup::next_id, myNext);
    EXPECT_EQ(aiEnGroup::next_id, enNext);
  }
}

}  // namespace
}  // namespace aitest
