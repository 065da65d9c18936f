// aiseries: two computer players play a series of games on a scenario, in
// the current folder as the resources folder; prints one line per game.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ai/core/hooks.h"
#include "ai/turn/xgamemaker.h"
#include "lib/privatesettings.h"
#include "lib/selfplay.h"
#include "lib/toolcommand.h"
#include "lib/xaiplay.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"

namespace {

// Declared early because kAiseries stores its address, while the function itself needs kAiseries
// to print the usage.
int RunAiseries(int argc, char** argv);

const Tools::Command kAiseries{
    "aiseries", "aiseries [--games N] [--max-turns T] [--level L] [--seed S] [--rss] SCENARIO",
    "computer players play a series of games on a scenario (replays, saves, aires.txt)",
    RunAiseries};

const char* WinnerName(Windows::COLOR c) {
  return c == Windows::RED ? "RED" : (c == Windows::GREEN ? "GREEN" : "DRAW");
}

// Counts, while it lives, the log lines of commands the rules refused and of
// assertions, and passes every line on.
class RefusalCount {
 public:
  // The old sink is saved and gCount set before Sink is installed, since Sink uses both on the
  // first line it receives.
  RefusalCount() : mOld(Quarn::logSink()) {
    gCount = this;
    Quarn::setLogSink(&Sink);
  }
  // Undone in the opposite order, so that no line reaches Sink after gCount is null.
  ~RefusalCount() {
    Quarn::setLogSink(mOld);
    gCount = nullptr;
  }
  RefusalCount(const RefusalCount&) = delete;
  RefusalCount& operator=(const RefusalCount&) = delete;

  int refused = 0;
  int asserts = 0;

 private:
  // A line that holds several of the refusal phrases still counts once, though it can count as an
  // assertion as well.
  static void Sink(const char* line) {
    if (std::strstr(line, "Can't add a command") || std::strstr(line, "Can't Apply") ||
        std::strstr(line, "cannot be executed"))
      ++gCount->refused;
    if (std::strstr(line, "[assert]")) ++gCount->asserts;
    gCount->mOld(line);
  }
  // Sink is a plain function without an object, so it finds the counter here. Only one
  // RefusalCount may therefore live at a time.
  static inline RefusalCount* gCount = nullptr;
  Quarn::LogSink mOld;
};

// Moves, fires and set-ups (codes 1, 2, 3 and 33) of a history.
void CountCommands(Windows::XHistory& history, int* moves, int* fires, int* setups) {
  Windows::XMemoryStream stored;
  history.Store(&stored);
  // Storing leaves the position behind the written data, so reading the records needs a rewind
  // first.
  stored.Seek(0, Windows::XSEEK_BEGIN);
  std::vector<uint32_t> types;
  Tools::ListRecordTypes(stored, &types);
  // Adds to the caller's totals without clearing them, so they must start at 0.
  for (uint32_t t : types) {
    *moves += t == 1;
    *fires += t == 2;
    *setups += t == 3 || t == 33;
  }
}

int RunAiseries(int argc, char** argv) {
  long games = 1000, maxTurns = 100, level = 3, seed = 0;
  std::string scenario;
  bool rss = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rss") {
      rss = true;
      continue;
    }
    const bool hasValue = i + 1 < argc;
    struct Option {
      const char* name;
      long* value;
      long min, max;
    };
    // Each upper limit fits in an int, which the casts for WriteInt below depend on.
    const Option options[] = {{"--games", &games, 1, 1000000},
                              {"--max-turns", &maxTurns, 1, 100000},
                              {"--level", &level, 1, 3},
                              {"--seed", &seed, 0, 2147483647}};
    const Option* option = nullptr;
    for (const Option& o : options)
      if (a == o.name) option = &o;
    if (option && hasValue) {
      // Steps over the value so the loop does not take it for the scenario; a is a copy and still
      // names the option in the error text.
      if (!Tools::ParseNumber(argv[++i], option->min, option->max, option->value))
        return Tools::ToolError("aiseries", a + " takes " + std::to_string(option->min) + " to " +
                                                std::to_string(option->max));
    } else if (!option && scenario.empty() && !a.empty() && a[0] != '-') {
      scenario = a;
    } else {
      // Reached by an unknown option, an option without a value, an empty argument or a second
      // scenario.
      return Tools::ToolUsage(kAiseries);
    }
  }
  if (scenario.empty()) return Tools::ToolUsage(kAiseries);

  // The run's overrides go to a copy of the user's settings.
  Tools::PrivateSettings settings(true);
  if (!settings.Ok()) return Tools::ToolError("aiseries", "no folder for the run's settings");
  using Windows::enVelkorProfile;
  // These writes must come after PrivateSettings is set up, or they would not land in the run's
  // copy.
  enVelkorProfile::WriteInt("misc", "AiSimulationTotalGames", static_cast<int>(games));
  enVelkorProfile::WriteInt("misc", "AIvsAI_MaxTurns", static_cast<int>(maxTurns));
  enVelkorProfile::WriteInt("misc", "AILevel", static_cast<int>(level));

  int played = 0;
  Windows::XGameMaker::seed = static_cast<uint64_t>(seed);
  // The callback runs for each finished game and captures locals by reference, which is sound
  // because hooks is destroyed before them.
  Windows::ScopedAiHooks hooks({.gameEnded = [&](const Windows::AIGameResult& r) {
    int moves = 0, fires = 0, setups = 0;
    if (r.history) CountCommands(*r.history, &moves, &fires, &setups);
    std::printf("aigame %d %s turns %d moves %d fires %d setups %d\n", r.game, WinnerName(r.winner),
                r.turns, moves, fires, setups);
    if (rss) std::printf("aigame-rss %d %ld\n", r.game, Tools::ResidentKb());
    // Output to a pipe or file is buffered in blocks, so the flush makes each game's line visible
    // during a long series.
    std::fflush(stdout);
    ++played;
  }});
  Windows::XGameData::ai_simulation = 1;
  Windows::XGameData* first = nullptr;
  Windows::XGameData* second = nullptr;
  // Created just before the games start, so it counts refusals over the whole series and not lines
  // logged during setup.
  RefusalCount count;
  Windows::XGameMaker::CreateGame(first, second, Windows::GT_SCENARIO, scenario.c_str(),
                                  Windows::HUMANS, true, nullptr);
  // Reset before the check for an empty series, so the error path leaves the flag cleared too.
  Windows::XGameData::ai_simulation = 0;
  // Success is judged by the games the callback reported.
  if (played == 0) return Tools::ToolError("aiseries", "no game was played from " + scenario);
  std::printf("aiseries games %d refused %d asserts %d\n", played, count.refused, count.asserts);
  return 0;
}

// Must stay below kAiseries, as objects in one file are initialized from top to bottom.
Tools::CommandRegistrar registerAiseries(kAiseries);

}  // namespace
