// The worker threads of the computer player: every job runs once, nested
// calls finish before the job that made them goes on, and a game plays the
// same with any number of threads (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ai2/core/ai2parallel.h"
#include "ai2_fixture.h"
#include "lib/selfplay.h"
#include "platform/settings_env.h"

namespace ai2test {
namespace {

using Windows::ai2ParallelFor;
using Windows::ai2SetWorkerThreads;
using Windows::ai2WorkerThreads;

struct ThreadCount {
  explicit ThreadCount(int n) { ai2SetWorkerThreads(n); }
  ~ThreadCount() { ai2SetWorkerThreads(0); }
};

TEST(Ai2Parallel, EveryJobRunsOnceWithAnyThreadCount) {
  for (int threads : {1, 2, 3, 8}) {
    const ThreadCount count(threads);
    EXPECT_EQ(ai2WorkerThreads(), threads);
    for (size_t n : {0u, 1u, 2u, 7u, 1000u}) {
      std::vector<std::atomic<int>> runs(n);
      // A job that starts more jobs: they are all done when its call returns.
      ai2ParallelFor(n, [&](size_t i) {
        runs[i].fetch_add(1);
        if (i % 3 == 0) {
          std::vector<int> inner(4, 0);
          ai2ParallelFor(inner.size(), [&](size_t k) { inner[k] = static_cast<int>(k) + 1; });
          for (size_t k = 0; k < inner.size(); ++k)
            if (inner[k] != static_cast<int>(k) + 1) runs[i].fetch_add(100);
        }
      });
      for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(runs[i].load(), 1) << "threads " << threads << " jobs " << n << " job " << i;
    }
  }
}

TEST(Ai2Parallel, ThreadCountIsClampedAndResets) {
  {
    const ThreadCount count(64);
    EXPECT_EQ(ai2WorkerThreads(), 8);
  }
  const int fallback = ai2WorkerThreads();
  EXPECT_GE(fallback, 1);
  EXPECT_LE(fallback, 8);
}

class Ai2ParallelSelfPlay : public testenv::SettingsTest {};

// Transports and disclosures on: turn tables, usabilities, what-if runs,
// transport gains, movement and loading tables are worked out on the workers.
TEST_F(Ai2ParallelSelfPlay, TheGameIsTheSameWithOneAndFourThreads) {
  auto run = [](int threads) {
    const ThreadCount count(threads);
    Tools::SelfPlayParams p;
    p.map.width = p.map.height = 48;
    p.map.countries = 9;
    p.map.seed = 5;
    p.units = 24;
    p.transports = true;
    p.discloseFirst = 3;  // the disclosure what-if runs too
    p.discloseFurther = 2;
    Tools::SelfPlayGame game;
    std::string error;
    EXPECT_TRUE(Tools::BuildSelfPlayGame(p, &game, &error)) << error;
    Tools::SelfPlayReport report;
    if (game.red) Tools::RunSelfPlay(game, 3, &report);
    return report;
  };
  const Tools::SelfPlayReport one = run(1), four = run(4);
  ASSERT_EQ(one.turns.size(), 6u);
  EXPECT_EQ(four.turns.size(), one.turns.size());
  EXPECT_EQ(four.refused, 0);
  EXPECT_EQ(four.asserts, 0);
  EXPECT_NE(one.digest, 0u);
  EXPECT_EQ(four.digest, one.digest) << "the threads change nothing the game sees";
  for (size_t t = 0; t < one.turns.size() && t < four.turns.size(); ++t)
    EXPECT_EQ(four.turns[t].commands, one.turns[t].commands) << "turn " << t;
}

}  // namespace
}  // namespace ai2test
