// A long self-play soak: whole games of two computer players with
// transports, saved and reloaded along the way, must stay clean, alike on
// both sides and free of stale keyed entries.
#include <gtest/gtest.h>

#include <set>

#include "ai2/precalc/ai2precalculator.h"
#include "ai2/strategy/ai2manager.h"
#include "ai2/xai2.h"
#include "ai2_fixture.h"
#include "lib/selfplay.h"
#include "platform/settings_env.h"
#include "rules/board/unit.h"
#include "rules/board/unitlist.h"
#include "rules/game/command.h"
#include "rules/game/gamedata.h"

namespace ai2test {
namespace {

class Ai2CombatSoak : public testenv::SettingsTest {};

TEST_F(Ai2CombatSoak, ThirtyTurnsASideStayClean) {
  struct Case {
    uint64_t seed;
    bool deathmatch = false;
  };
  for (const Case c : {Case{.seed = 11}, Case{.seed = 12}, Case{.seed = 13, .deathmatch = true}}) {
    Tools::SelfPlayParams p;
    p.map.width = p.map.height = 64;
    p.map.countries = 12;
    p.map.seed = c.seed;
    p.units = 30;
    p.transports = true;
    p.deathmatch = c.deathmatch;
    Tools::SelfPlayGame game;
    std::string error;
    ASSERT_TRUE(Tools::BuildSelfPlayGame(p, &game, &error)) << error;

    int stale = 0;
    std::set<unsigned int> seen;  // every unit id that stood at a turn's end
    Tools::SelfPlayOptions options;
    options.reloadEvery = 7;
    // At the end of a turn: the tables keyed by unit hold no unit that is
    // gone, and the manager remembers plans only of units that existed (a
    // dead unit keeps its entry by design). Those keyed by planned unit
    // still name the units bought in the turn; the next pass drops them
    // before it reads them.
    options.inspect = [&](XAI2& ai, XGameData& state) {
      for (const XUnit* u : state.all_units->units) seen.insert(u->id);
      const size_t units = static_cast<size_t>(state.all_units->GetCount());
      const size_t keyed = ai.GetPrecalculator()->GetUnitKeyedEntries();
      const size_t remembered = ai.GetManager()->GetRememberedUnitCount();
      if (keyed > units || remembered > seen.size()) {
        if (++stale <= 3)
          ADD_FAILURE() << "seed " << c.seed << ": units " << units << ", keyed by unit " << keyed
                        << ", remembered plans " << remembered << " of " << seen.size()
                        << " units seen";
      }
    };
    Tools::SelfPlayReport report;
    Tools::RunSelfPlay(game, 30, &report, {}, options);
    EXPECT_EQ(report.turns.size(), 60u) << c.seed;
    EXPECT_EQ(report.refused, 0) << c.seed;
    EXPECT_EQ(report.asserts, 0) << c.seed;
    EXPECT_EQ(report.diverged, 0) << c.seed;
    EXPECT_EQ(report.reloads, 8) << c.seed;
    EXPECT_EQ(stale, 0) << c.seed;
    EXPECT_GT(report.commandsByType[CMD_MOVE], 0) << c.seed;
    EXPECT_TRUE(report.error.empty()) << report.error;
  }
}

// Each side's computer player saved, destroyed, rebuilt and loaded after
// every turn plays the game that never stopped: the same turns, byte for
// byte.
TEST_F(Ai2CombatSoak, AGameReloadedAfterEveryTurnIsTheGameThatNeverStopped) {
  struct Case {
    uint64_t seed;
    bool transports = false;
  };
  for (const Case c : {Case{.seed = 1}, Case{.seed = 2}, Case{.seed = 3, .transports = true}}) {
    Tools::SelfPlayParams p;
    p.map.width = p.map.height = 32;
    p.map.countries = 6;
    p.map.seed = c.seed;
    p.units = 8;
    p.transports = c.transports;
    Tools::SelfPlayReport reports[2];
    for (int reloadEvery : {0, 1}) {
      Tools::SelfPlayGame game;
      std::string error;
      ASSERT_TRUE(Tools::BuildSelfPlayGame(p, &game, &error)) << error;
      Tools::SelfPlayOptions options;
      options.reloadEvery = reloadEvery;
      Tools::RunSelfPlay(game, 20, &reports[reloadEvery], {}, options);
    }
    EXPECT_EQ(reports[1].reloads, 40) << c.seed;
    EXPECT_EQ(reports[1].diverged, 0) << c.seed;
    EXPECT_EQ(reports[1].turns.size(), reports[0].turns.size()) << c.seed;
    EXPECT_EQ(reports[1].commandsByType, reports[0].commandsByType) << c.seed;
    EXPECT_EQ(reports[1].digest, reports[0].digest) << c.seed;
  }
}

}  // namespace
}  // namespace ai2test
