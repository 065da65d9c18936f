// The game state: the builder, kinds of game, phases, loading a map and the histories.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "game_fixture.h"
#include "lib/mapwriter.h"
#include "rules/data/stream.h"
#include "scratch_dir.h"
#include "test_unit_support.h"

using namespace gametest;

namespace {

// RED goes with the aliens and GREEN with the humans whichever side the person takes. The two
// cases swap player and opponent while the units, their colours and their ids stay the same.
TEST(GameBuilder, MakesEitherSideWithUnitsPlacedInCode) {
  struct Case {
    RACE side;
    COLOR player, opponent;
  };
  for (const Case c : {Case{.side = ALIENS, .player = RED, .opponent = GREEN},
                       Case{.side = HUMANS, .player = GREEN, .opponent = RED}}) {
    auto game = Strait(c.side, GPH_DEPLOYMENT);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->player->race, c.side);
    EXPECT_EQ(game->player->color, c.player);
    EXPECT_EQ(game->opponent->color, c.opponent);
    EXPECT_EQ(game->game_phase, GPH_DEPLOYMENT);
    EXPECT_EQ(game->logic_map->GetWidth(), 16);
    EXPECT_EQ(game->country_list->GetCountryCount(), 3);

    XUnit* alien = Tools::PlaceUnit(*game, U_TANK_A, {2, 6});
    XUnit* human = Tools::PlaceUnit(*game, U_TANK, {2, 8});
    XUnit* second = Tools::PlaceUnit(*game, U_LBOT_A, {2, 10});
    // The pointers are read right below, so a failed placement has to end the test here.
    ASSERT_TRUE(alien && human && second);
    EXPECT_EQ(alien->color, RED);
    EXPECT_EQ(human->color, GREEN);
    // Ids are counted separately for each colour: RED starts at 1 and GREEN at 4097. The second
    // alien therefore gets 2 although a human unit was placed in between, and an id alone is
    // enough for GetUnit to find the unit.
    EXPECT_EQ(alien->id, 1u);
    EXPECT_EQ(second->id, 2u);
    EXPECT_EQ(human->id, 4097u);
    EXPECT_EQ(game->GetUnit(XPOS(2, 8)), human);
    EXPECT_EQ(game->GetUnit(4097u), human);
    EXPECT_EQ(Tools::PlaceUnit(*game, U_TANK, {2, 8}), nullptr) << "the hex is taken";
    // A hex needs x and y of equal parity. Here 3 is odd and 8 is even, so the position is refused
    // although it lies inside the map.
    EXPECT_EQ(Tools::PlaceUnit(*game, U_TANK, {3, 8}), nullptr) << "no hex";
  }
}

TEST(GameBuilder, TextMapGeneratedMapAndMoney) {
  std::string error;
  // A row of four cells holds two hexes, hence two characters per row for a width of 4. The letter
  // A is tied to id 7 in the country line. Bank then names the country by that id, and the owners
  // rows by the letter, so (1, 1) reads as 7.
  auto text = Tools::GameBuilder()
                  .TextMap(
                      "size 4 4\ncountry A 7 \"Ashore\" econ 1 capital 0 0\n"
                      "terrain\n22\n22\n22\n22\nowners\nAA\nAA\nAA\nAA\n")
                  .Bank(7, 33)
                  .Build(&error);
  ASSERT_TRUE(text) << error;
  EXPECT_EQ(text->GetCountry(7u)->nBank, 33);
  EXPECT_EQ(text->GetTerritoryID(1, 1), 7u);

  Tools::MapGenParams p;
  p.width = p.height = 48;
  auto generated = Tools::GameBuilder().GeneratedMap(p).Side(HUMANS, PT_AI).Build(&error);
  ASSERT_TRUE(generated) << error;
  EXPECT_EQ(generated->logic_map->GetHeight(), 48);
  EXPECT_STREQ(generated->player->player_name, "AI");

  // A builder without a map source has nothing to build from and returns null.
  EXPECT_FALSE(Tools::GameBuilder().Build(&error));
  // Bank takes the id when it is called, but an id the map lacks makes Build fail. The strait map
  // has three countries and no 9, and the error text names the id.
  EXPECT_FALSE(Tools::GameBuilder().Map(StraitMap()).Bank(9, 1).Build(&error));
  EXPECT_NE(error.find("no country 9"), std::string::npos);
}

TEST(GameTypes, BitsOfTheKindOfGame) {
  struct Case {
    GAME_TYPE type;
    bool online, computer;
  };
  const Case cases[] = {
      {.type = GT_TRAINING, .online = false, .computer = true},
      {.type = GT_SCENARIO, .online = false, .computer = true},
      {.type = GT_DEATHMATCH, .online = false, .computer = true},
      {.type = GT_CAMPAIGN, .online = false, .computer = true},
      {.type = GT_REPLAY, .online = false, .computer = false},
      {.type = GT_HOTSEAT, .online = false, .computer = false},
      {.type = GT_ONLINE, .online = true, .computer = false},
  };
  int bits = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(IsOnlineGame(c.type), c.online) << c.type;
    EXPECT_EQ(IsGameAgainstComputer(c.type), c.computer) << c.type;
    bits |= c.type;
  }
  // Seven kinds with a bit each give 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127. Were two kinds to share
  // one of these bits, another bit would be missing from the sum.
  EXPECT_EQ(bits, 127) << "one bit each";
}

TEST(GamePhases, NamesAndOpponents) {
  EXPECT_STREQ(XGameData::GetPhaseText(GPH_GUERILLA), "GUERILLA");
  EXPECT_STREQ(XGameData::GetPhaseText(GPH_CONTRIBUTION), "CONTRIBUTION");
  EXPECT_STREQ(XGameData::GetPhaseText(GPH_DISCLOSE), "DISCLOSE");
  EXPECT_STREQ(XGameData::GetPhaseText(GPH_SHOW_MOVEMENT), "SHOW MOVEMENT");
  EXPECT_STREQ(XGameData::GetPhaseText(GPH_SHOW_REPLAY), "SHOW REPLAY");
  // The capture has to be open before the bad race is set further down, because its log line is
  // checked at the end.
  unittest::LogCapture log;
  EXPECT_STREQ(XGameData::GetPhaseText(GPH_NONE), "");
  EXPECT_EQ(GetOpponentColor(RED), GREEN);
  EXPECT_EQ(GetOpponentColor(GREEN), RED);
  EXPECT_EQ(GetOpponentColor(COLOR_NONE), COLOR_NONE);

  XPlayer p;
  // A valid race comes first so that the colour has a known value, which the bad race must then
  // leave alone.
  p.SetRace(ALIENS);
  EXPECT_EQ(p.color, RED);
  p.SetRace(static_cast<RACE>(5));
  EXPECT_EQ(p.color, RED) << "a bad race leaves the colour";
  EXPECT_TRUE(log.Contains("player.cpp"));
}

TEST(GameState, AccessorsAtTheEdges) {
  auto game = Strait();
  ASSERT_TRUE(game);
  EXPECT_EQ(game->GetCountry(XPOS(-1, -1)), nullptr);
  EXPECT_EQ(game->GetCountry(XPOS(2, 2))->id, 1);
  EXPECT_EQ(game->GetCountry(XPOS(3, 2)), nullptr) << "not a hex";
  EXPECT_EQ(game->GetUnit(XPOS(99, 99)), nullptr);
  // The map is 16 wide, so 15 is the last column. Both refused points have x and y of equal
  // parity, which shows that the range check turns them down and not the parity check.
  EXPECT_EQ(game->IsValidXY(15, 11), 1);
  EXPECT_EQ(game->IsValidXY(16, 10), 0);
  EXPECT_EQ(game->IsValidXY(-2, 0), 0);
  EXPECT_EQ(game->GetTurnNumber(), 0);
  // RED ends two turns and GREEN one. The count without an argument is then 2, the count for GREEN
  // is 1, and RED is one turn ahead when the history is asked about waiting.
  EndTurn(*game, RED);
  EndTurn(*game, GREEN);
  EndTurn(*game, RED);
  EXPECT_EQ(game->GetTurnNumber(), 2);
  EXPECT_EQ(game->GetTurnNumber(GREEN), 1);
  EXPECT_TRUE(game->history->isWaitingForTurn(RED));
  // Countries know their hexes after loading, sea hexes inside one country too.
  const XCountry* arcadia = game->GetCountry(kArcadia);
  EXPECT_EQ(arcadia->land_hexes.size(), 6u * 6u + 2u);
  EXPECT_FALSE(arcadia->sea_hexes.empty());
}

TEST(DisabledUnits, HumanTypesBecomeTheAlienOnesOfTheComputer) {
  // Types 0 to 12 are the human ones and 13 to 25 the alien ones, in the same order. The
  // counterpart is 13 away, so applying GetAntipode twice gives the first type back.
  for (int t = 0; t < 13; ++t)
    EXPECT_EQ(XGameData::GetAntipode(static_cast<UNIT_TYPE>(t)), t + 13) << t;
  for (int t = 13; t < 26; ++t)
    EXPECT_EQ(XGameData::GetAntipode(static_cast<UNIT_TYPE>(t)), t - 13) << t;

  auto game = Strait(HUMANS);  // the person plays the humans, the computer the aliens
  ASSERT_TRUE(game);
  // With no list set the getter returns null, not an empty list, so callers have to test the
  // pointer.
  EXPECT_EQ(game->GetDisabledUnits(), nullptr);
  // U_TANK turns into U_TANK_A, which is in the list already, and the result holds it once. The
  // result also does not keep the order given here: U_LBOT_A comes before U_TANK_A.
  game->disabled_units = {U_TANK, U_LBOT, U_TANK_A, U_FIGHTER};
  game->has_disabled_units = 1;
  game->TreatDisabledUnitsList();
  EXPECT_EQ(*game->GetDisabledUnits(), (myList<int>{U_LBOT_A, U_TANK_A, U_FIGHTER_A}));

  // The computer plays this side: the humans.
  game->player->player_type = PT_AI;
  // The direction now turns round: U_CARRIER_A becomes U_CARRIER, while U_MORTAR is human already
  // and stays.
  game->disabled_units = {U_CARRIER_A, U_MORTAR};
  game->TreatDisabledUnitsList();
  EXPECT_EQ(game->disabled_units, (myList<int>{U_MORTAR, U_CARRIER}));
}

// Destroying either game state of a pair leaves the other a working turn
// buffer; the last one takes it along.
TEST(GameState, CopiesTheFrontEndsGodMode) {
  gGodMode = 1;
  XGameData god;
  // The flag is read when a game state is constructed, so clearing it here does not reach the
  // first object. It also leaves the global at 0 for the tests that follow.
  gGodMode = 0;
  XGameData plain;
  EXPECT_EQ(god.GOD_MODE, 1);
  EXPECT_EQ(plain.GOD_MODE, 0);
}

TEST(TurnBuffer, HasOneOwner) {
  auto person = Strait();
  auto computer = Strait(HUMANS);
  ASSERT_TRUE(person && computer);
  ASSERT_NE(XGameData::pBuffer, nullptr);
  person.reset();
  ASSERT_NE(XGameData::pBuffer, nullptr);
  // Write answers 1 for success, not the number of bytes. The size of 4 shows that the surviving
  // buffer was empty before and still takes data.
  EXPECT_EQ(XGameData::pBuffer->Write("turn", 4), 1);
  EXPECT_EQ(XGameData::pBuffer->Size(), 4);
  computer.reset();
  EXPECT_EQ(XGameData::pBuffer, nullptr);
  // A null buffer is not final: the next game state gets a buffer again.
  auto next = Strait();
  EXPECT_NE(XGameData::pBuffer, nullptr);
}

// Runs with a scratch folder as the resources folder.
class MapFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // LoadMap is given bare file names and finds them in the maps folder below the working folder,
    // so the fixture builds that layout and then moves into it.
    std::filesystem::create_directories(dir.file("maps"));
    std::string error;
    ASSERT_TRUE(Tools::WriteMapFile(StraitMap(), dir.file("maps/strait.map"), &error)) << error;
    old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  // This runs before the members are destroyed, so the process has left the scratch folder by the
  // time dir goes away.
  void TearDown() override { std::filesystem::current_path(old); }

  ScratchDir dir;
  std::filesystem::path old;
};

TEST_F(MapFiles, LoadMapShowsThePersonsMapOnce) {
  RecordingView view;
  XGameData game;
  game.player->SetRace(ALIENS);
  ASSERT_EQ(game.LoadMap("strait.map", nullptr, true), 1);
  EXPECT_STREQ(game.map_name, "strait.map");
  EXPECT_EQ(game.logic_map->GetWidth(), 16);
  EXPECT_EQ(game.country_list->GetCountryCount(), 3);
  EXPECT_EQ(game.start_country_list->GetCountryCount(), 0) << "no list given";
  // The order matters: the old map is unloaded first, and the view is connected only once the new
  // one is loaded.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"Unload", "Load strait.map", "Connect loaded",
                                                  "Highlight 0", "LandFollowing 0", "Camera",
                                                  "LandFollowing 1", "SmallMap strait.map"}));
  EXPECT_EQ(view.camera, (std::vector<float>{-0.645f, 0.96f, 0.0f, 80.0f, 450.0f, -120.0f}));

  view.calls.clear();
  ASSERT_EQ(game.LoadMap("strait.map", nullptr, true), 1);
  EXPECT_EQ(view.calls.front(), "Connect") << "the same map is only reconnected";

  // The computer's game state never touches the view.
  view.calls.clear();
  XGameData computer;
  // The player type decides this, since the last argument still asks for the map to be shown.
  computer.player->player_type = PT_AI;
  ASSERT_EQ(computer.LoadMap("strait.map", nullptr, true), 1);
  EXPECT_TRUE(view.calls.empty());
}

TEST_F(MapFiles, LoadMapWithACountryListKeepsTwoCopies) {
  auto source = Strait();
  ASSERT_TRUE(source);
  // The mark is set after the map file was written, so finding it in the loaded game proves that
  // the countries came from the list handed in.
  source->GetCountry(kCaledon)->colSecretAlly = RED;
  XGameData game;
  ASSERT_EQ(game.LoadMap("strait.map", source->country_list, false), 1);
  EXPECT_EQ(game.GetCountry(kCaledon)->colSecretAlly, RED);
  EXPECT_EQ(game.start_country_list->Get(kCaledon)->colSecretAlly, RED);
  // The source, the running game and the start list each hold an object of their own, so a change
  // to a country during play leaves the other two as they were.
  EXPECT_NE(game.GetCountry(kCaledon), source->GetCountry(kCaledon));
  EXPECT_NE(game.GetCountry(kCaledon), game.start_country_list->Get(kCaledon));
}

TEST_F(MapFiles, ABadMapChangesNothing) {
  XGameData game;
  ASSERT_EQ(game.LoadMap("strait.map", nullptr, false), 1);
  XUnit* tank = Tools::PlaceUnit(game, U_TANK_A, {2, 6});
  unittest::LogCapture log;
  EXPECT_EQ(game.LoadMap("missing.map", nullptr, false), 0);
  EXPECT_EQ(game.LoadMap("../strait.map", nullptr, false), 0);
  std::vector<unsigned char> cut = ScratchDir::ReadAll("maps/strait.map");
  // The file loses its last 40 bytes, which damages the country list. The load fails late, after
  // earlier parts could be read, and must still leave the current map, countries and units in
  // place.
  cut.resize(cut.size() - 40);
  ScratchDir::WriteAll("maps/cut.map", cut);
  EXPECT_EQ(game.LoadMap("cut.map", nullptr, false), 0);
  EXPECT_TRUE(log.Contains("country list cannot be read"));
  EXPECT_STREQ(game.map_name, "strait.map");
  EXPECT_EQ(game.country_list->GetCountryCount(), 3);
  EXPECT_EQ(game.GetUnit(XPOS(2, 6)), tank);

  // A good load carries the placed units over to the new map.
  ASSERT_EQ(game.LoadMap("strait.map", nullptr, false), 1);
  EXPECT_EQ(game.GetUnit(XPOS(2, 6)), tank);
  // A unit keeps its own pointer to the grid, which has to follow the game to the new map.
  EXPECT_EQ(tank->map, game.logic_map);
}

}  // namespace

namespace {

// Answers 0 whatever the state of the game, so the test reaches the refusal branch of Add without
// setting up an illegal move.
class Refused : public FakeCmd {
 public:
  Refused() : FakeCmd(CMD_MOVE, 5, 0) {}
  int CanBeMade() override { return 0; }
};

TEST(History, KeepsACommandThatCannotBeMadeAndDropsTheUndone) {
  auto game = Strait();
  ASSERT_TRUE(game);
  XHistory& h = *game->turn_history;
  h.Add(new FakeCmd(CMD_FIRE, 1, 4097), false, false);
  h.Add(new FakeCmd(CMD_FIRE, 1, 4098), false, false);
  EXPECT_EQ(h.HasFired(1), 4097u) << "the first fire command";
  EXPECT_EQ(h.HasFired(2), 0u);
  {
    unittest::LogCapture log;
    h.Add(new Refused(), false, false);
    EXPECT_TRUE(log.Contains("Can't add a command No. 1. It cannot be made"));
  }
  // The refusal shows in the result and the log only. The command is stored as the third entry and
  // gets its game pointer like any other.
  EXPECT_EQ(h.result, 0);
  EXPECT_EQ(h.hlist.size(), 3u);
  EXPECT_EQ(h.hlist.back()->game, game.get());
  // Step back over two commands, then add with the undone dropped.
  h.next = std::next(h.hlist.begin());
  EXPECT_EQ(h.HasFired(1), 4097u);
  // The last argument drops what lies from next onwards: 3 commands less 2 undone plus the new one
  // make 2, and next is at the end again.
  h.Add(new FakeCmd(CMD_BOMB, 13256, 4097, 2), false, true);
  EXPECT_EQ(h.hlist.size(), 2u);
  EXPECT_TRUE(h.next == h.hlist.end());
  EXPECT_EQ(h.HasBombedThisPlane(13256, 2), 4097u);
  // The second number has to match as well: the bomb command was added with 2, so asking for 1
  // finds nothing and gives 0.
  EXPECT_EQ(h.HasBombedThisPlane(13256, 1), 0u);
}

}  // namespace
