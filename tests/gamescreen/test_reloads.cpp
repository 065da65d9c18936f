// A game against the screen's computer opponent, saved and loaded through the
// screen at the start of every own turn, plays on as the game that never
// stopped.
#include "reload_play.h"

namespace gamescreentest {
namespace {

TEST_F(GameScreenReloads, AGameLoadedEveryTurnIsTheGameThatNeverStopped) {
  expectTheSameGame({.race = HUMANS, .level = 3, .seed = 7, .turns = 6});
}

}  // namespace
}  // namespace gamescreentest
