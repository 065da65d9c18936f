// Fixtures of the turn-passing tests: a scratch resources folder holding a
// map and a scenario script, game states built from the script, and a plain
// scripted side that plays whole turns (move towards the enemy, fire).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lib/mapwriter.h"
#include "rules/board/country.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/data/hooks.h"
#include "rules/data/securefile.h"
#include "rules/game/firecmds.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/scenario.h"
#include "rules/script/scriptparser.h"
#include "rules_hooks.h"
#include "scratch_dir.h"
#include "test_cmd_support.h"

namespace turntest {

using namespace Windows;

// The duel: RED (aliens, script player 1, a person) with two tanks in Aland
// against GREEN (humans, script player 2, the computer) with a light bot and
// a tank in Bland. Each side wins by destroying the other's units.
inline std::string DuelScript() {
  const std::string tankA = _units_data[U_TANK_A].name, tank = _units_data[U_TANK].name,
                    bot = _units_data[U_LBOT].name;
  return "; a duel of two small armies\n"
         "TYPE, SCENARIO\n"
         "TITLE, \"Duel\"\n"
         "MAP, \"duel.map\"\n"
         "PLAYER, 1, PLAYER, ALIENS, COMBAT\n"
         "PLAYER, 2, AI, HUMANS, WAIT FOR TURN\n"
         "COUNTRY, 1, ALLY OF REDS\n"
         "COUNTRY, 2, ALLY OF GREENS\n"
         "UNIT, 1, " +
         tankA +
         ", ALIENS, 4, 4\n"
         "UNIT, 2, " +
         tankA +
         ", ALIENS, 4, 6\n"
         "UNIT, 4097, " +
         bot +
         ", HUMANS, 10, 4\n"
         "UNIT, 4098, " +
         tank +
         ", HUMANS, 12, 6\n"
         "VICTORY, 1, UNIT, SPECIFIC, 4097\n"
         "VICTORY, 1, UNIT, SPECIFIC, 4098\n"
         "VICTORY, 2, UNIT, SPECIFIC, 1\n"
         "VICTORY, 2, UNIT, SPECIFIC, 2\n";
}

// A scratch resources folder, made the working directory, with the map
// "maps/duel.map" (the two-country map) and scripts written on demand.
class ResourcesDir {
 public:
  ResourcesDir() {
    mOld = std::filesystem::current_path();
    std::filesystem::current_path(mDir.path());
    std::filesystem::create_directory("maps");
    Tools::MapDesc desc;
    std::string error;
    EXPECT_TRUE(Tools::ParseMapText(cmdtest::kTwoCountries, &desc, &error)) << error;
    EXPECT_TRUE(Tools::WriteMapFile(desc, "maps/duel.map", &error)) << error;
  }
  ~ResourcesDir() { std::filesystem::current_path(mOld); }

  // Writes the script in the scrambled container; the file name.
  std::string Script(const std::string& name, const std::string& text) const {
    XMemoryStream plain;
    plain.Write(text.data(), static_cast<int>(text.size()));
    plain.Seek(0, XSEEK_BEGIN);
    EXPECT_EQ(XSecureFile::Encode(&plain, name.c_str()), 1);
    return name;
  }
  const ScratchDir& dir() const { return mDir; }

 private:
  ScratchDir mDir;
  std::filesystem::path mOld;
};

// The countries as the scenario menu sets them up for both game states: the
// map's list through the script's COUNTRY lines.
class ScenarioCountries {
 public:
  explicit ScenarioCountries(const char* script, const char* map = "duel.map") {
    EXPECT_EQ(mMapHolder.LoadMap(map, nullptr, false), 1);
    XScriptParser parser(DIFF_EASY);
    EXPECT_EQ(parser.OpenScript(script), 1);
    parser.SetupScenarioCountries(mMapHolder.country_list);
  }
  XCountryList* get() { return mMapHolder.country_list; }

 private:
  XGameData mMapHolder;
};

// The script game state of a side.
inline std::unique_ptr<XGameData> FromScript(const char* script, int side, GAME_TYPE type,
                                             PLAYER_TYP kind, XCountryList* countries,
                                             int gameId = 0) {
  return std::make_unique<XGameData>(side, script, type, gameId, kind, countries, true, side == 0);
}

inline void Add(XGameData& game, XBasicCmd* cmd) {
  game.turn_history->Add(cmd, false, true);
}

// Fires at the first enemy (by id) the unit can hit; whether it fired.
inline bool Shoot(XGameData& game, XUnit* unit) {
  myList<XUnit*> enemies;
  game.GetAliveEnUnits(enemies);
  enemies.sort([](const XUnit* a, const XUnit* b) { return a->id < b->id; });
  for (XUnit* e : enemies) {
    if (game.CanOneShootAnother(unit, e) > 0) {
      Add(game, new XFireCmd(e->id, unit->id));
      return true;
    }
  }
  return false;
}

// Moves the unit to the reachable hex nearest to any living enemy, when that
// is nearer than where it stands.
inline void Advance(XGameData& game, XUnit* unit) {
  myList<XUnit*> enemies;
  game.GetAliveEnUnits(enemies);
  if (enemies.empty()) return;
  auto nearest = [&enemies](const XPOS& p) {
    int best = 1 << 30;
    for (const XUnit* e : enemies) best = std::min(best, XLogicMap::GetDistance(p, e->pos));
    return best;
  };
  myTable<bool> prohibited;
  game.BuildStdProhibitedTbl(prohibited, game.player->color);
  myList<PandR> reach;
  game.GetAvailMovement(reach, unit, prohibited, 0, false);
  XPOS best = unit->pos;
  int bestDistance = nearest(unit->pos);
  for (const PandR& h : reach) {
    const XPOS p = h.pos;
    if (game.GetUnit(p)) continue;
    const int d = nearest(p);
    if (d < bestDistance) best = p, bestDistance = d;
  }
  if (!(best == unit->pos)) Add(game, new XMoveCmd(unit->id, unit->pos, best));
}

// One whole turn of the side: guerrilla, combat (every unit fires or
// advances and then fires), deployment, end of turn. The commands stay in
// turn_history for SendTurn.
inline void PlayTurn(XGameData& game) {
  const COLOR c = game.player->color;
  Add(game, new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, c));
  game.game_phase = GPH_COMBAT;
  myList<XUnit*> mine;
  game.GetMyUnits(mine);
  mine.sort([](const XUnit* a, const XUnit* b) { return a->id < b->id; });
  for (XUnit* u : mine) {
    if (u->hp <= 0 || u->inside) continue;
    if (!Shoot(game, u)) {
      Advance(game, u);
      Shoot(game, u);
    }
  }
  Add(game, new XEndPhaseCmd(GPH_COMBAT, GPH_DEPLOYMENT, c));
  Add(game, new XEndPhaseCmd(GPH_DEPLOYMENT, GPH_END_TURN, c));
  game.game_phase = GPH_END_TURN;
  Add(game, new XEndTurnCmd(c));
}

// Replays a received turn (positioned at its beginning) and moves it into
// history, as the screen does in the show-movement phase: checked as a turn
// of the other side, except in hot seat, where both sides play here and the
// race-1 side's second hand-over carries two of its turns.
inline bool ShowReceived(XGameData& game) {
  XHistory& turn = *game.turn_history;
  bool ok = true;
  if (game.game_type & GT_HOTSEAT) {
    while (ok && !turn.IsAtEnd()) ok = turn.RedoNext(false);
  } else {
    ok = turn.RedoReceivedTillEnd(false, game.opponent->color);
  }
  game.history->TakeAll(turn);
  return ok;
}

inline int CountType(const XHistory& h, uint32_t type, COLOR c) {
  int n = 0;
  for (XBasicCmd* cmd : h.hlist)
    if (cmd->GetType() == type && cmd->GetColor() == c) ++n;
  return n;
}

// A game state's dump without its phase line: what both sides must agree on.
inline std::string Board(XGameData* game) {
  std::string s = cmdtest::Dump(game);
  return s.substr(0, s.rfind("phase "));
}

// A computer player that plays the plain scripted side on its own game
// state, as the opponents do: takes the person's turn, replays it, plays its
// own and sends it.
class ScriptedComputer : public XAITemplate {
 public:
  explicit ScriptedComputer(XGameData* game) : mGame(game) {}

  void MakeMove() override {
    ++moves;
    XGameData& g = *mGame;
    g.game_phase = GPH_SHOW_MOVEMENT;
    if (g.ReciveTurn() != 1) ADD_FAILURE() << "the computer side received no turn";
    g.turn_history->RedoFromBeginTillEndPhase(false, GPH_COMBAT);
    g.turn_history->RedoFromCurrentTillEnd(false);
    g.history->TakeAll(*g.turn_history);
    PlayTurn(g);
    g.SendTurn();
    g.EndTurn();
  }

  int moves = 0;

 private:
  XGameData* mGame;
  ScopedRulesHooks mHooks{rulestest::joinRulesHooks(
      [this](RulesHooks& hooks) { hooks.computerPlayer = Quarn::hookTo<XAITemplate>(this); })};
};

// The person's side plays against the computer's until the person's
// scenario decides the game or `maxTurns` have passed; each turn goes to the
// computer side through SendTurn and comes back through ReciveTurn, and
// after each round both sides must see the same board. `turns` gets the
// rounds played.
inline CHV_RESULT PlayAgainstComputer(XGameData& person, XGameData& computer, int maxTurns,
                                      int* turns) {
  ScriptedComputer ai(&computer);
  CHV_RESULT result = CHV_NONE;
  for (*turns = 0; *turns < maxTurns && result == CHV_NONE; ++*turns) {
    PlayTurn(person);
    EXPECT_EQ(person.SendTurn(), 1);
    EXPECT_EQ(person.EndTurn(), 1);
    EXPECT_TRUE(person.turn_history->hlist.empty());
    EXPECT_EQ(person.history->hlist.back()->GetType(), CMD_END_TURN);
    EXPECT_EQ(ai.moves, *turns + 1);
    EXPECT_EQ(XGameData::bTurnMade, 1);

    person.game_phase = GPH_END_TURN;
    if (person.ReciveTurn() != 1) {
      ADD_FAILURE() << "no computer turn after round " << *turns;
      return CHV_NONE;
    }
    EXPECT_EQ(XGameData::bTurnMade, 0);
    EXPECT_EQ(person.ReciveTurn(), 0) << "nothing waits any more";
    EXPECT_TRUE(person.turn_history->IsAtBegin());
    EXPECT_EQ(CountType(*person.turn_history, CMD_END_TURN, computer.player->color), 1);
    EXPECT_TRUE(ShowReceived(person)) << "round " << *turns;
    EXPECT_EQ(Board(&person), Board(&computer)) << "round " << *turns;
    EXPECT_EQ(computer.history->hlist.size(), person.history->hlist.size());
    result = person.scenario->CheckForVictory(false);
  }
  return result;
}

}  // namespace turntest
