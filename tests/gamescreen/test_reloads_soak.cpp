// Many games against the screen's computer opponents, each side and level,
// saved and loaded through the screen at the start of every own turn: each
// plays on as the game that never stopped, with no assertion on the way.
#include "reload_play.h"

namespace gamescreentest {
namespace {

TEST_F(GameScreenReloads, ManyGamesLoadedEveryTurnAreTheGamesThatNeverStopped) {
  for (uint64_t seed = 1; seed <= 4; ++seed)
    for (RACE race : {HUMANS, ALIENS})
      for (int level = 1; level <= 3; ++level)
        expectTheSameGame({.race = race, .level = level, .seed = seed, .turns = 10});
}

TEST_F(GameScreenReloads, GamesAgainstTheSecondOpponentLoadedEveryTurnAreTheGamesThatNeverStopped) {
  for (uint64_t seed = 1; seed <= 2; ++seed)
    for (RACE race : {HUMANS, ALIENS})
      expectTheSameGame({.race = race, .seed = seed, .turns = 10, .newAi = true});
}

}  // namespace
}  // namespace gamescreentest
