// selfplay: two second-generation computer players play a generated game
// against each other; prints each turn and a summary that says whether the
// run was clean.
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "lib/privatesettings.h"
#include "lib/selfplay.h"
#include "lib/toolcommand.h"
#include "platform/settings/profile.h"

namespace {

// Reads the options into a map description, a turn count and run options, then switches to private
// settings, builds the game and plays it. A callback prints each turn as it ends, and the report
// gives the closing counts and the exit code. The private settings object must exist before the
// transport setting is written and stay alive through the run.
int RunSelfplay(int argc, char** argv);

const Tools::Command kSelfplay{
    "selfplay",
    "selfplay [--seed N] [--size WxH] [--countries N] [--land PERCENT] [--units N] [--turns N] "
    "[--transports 0|1] [--deathmatch] [--save-blocks DIR] [--reload-every K]",
    "two computer players play a generated game; exit 0 when the run was clean", RunSelfplay};

// Two sides play, so any colour other than RED prints as GREEN.
const char* SideName(Windows::COLOR c) {
  return c == Windows::RED ? "RED" : "GREEN";
}

int RunSelfplay(int argc, char** argv) {
  Tools::SelfPlayParams params;
  // A fixed seed is set before parsing, so runs without a seed option ask for the same map.
  params.map.seed = 1;
  int turns = 6;
  Tools::SelfPlayOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value but comes last, such as a closing "--units", fails this test
    // and falls through to the usage text.
    const bool hasValue = i + 1 < argc;
    long v = 0;
    std::string error;
    // The map options are tried first. A negative result is a bad value, zero means the word is
    // not a map option, and otherwise the parser has stored it and may have moved i past its
    // value.
    const int taken = Tools::ParseMapGenOption(argc, argv, &i, &params.map, &error);
    if (taken < 0) return Tools::ToolError("selfplay", error);
    if (taken) {
      continue;
    } else if (a == "--units" && hasValue) {
      // Stepping i here consumes the value, so the loop does not read it as an option.
      if (!Tools::ParseNumber(argv[++i], 0, 500, &v))
        return Tools::ToolError("selfplay", "--units takes 0 to 500");
      params.units = static_cast<int>(v);
    } else if (a == "--turns" && hasValue) {
      if (!Tools::ParseNumber(argv[++i], 1, 1000, &v))
        return Tools::ToolError("selfplay", "--turns takes 1 to 1000");
      turns = static_cast<int>(v);
    } else if (a == "--transports" && hasValue) {
      if (!Tools::ParseNumber(argv[++i], 0, 1, &v))
        return Tools::ToolError("selfplay", "--transports takes 0 or 1");
      params.transports = v != 0;
    } else if (a == "--save-blocks" && hasValue) {
      options.saveBlocks = argv[++i];
    } else if (a == "--reload-every" && hasValue) {
      if (!Tools::ParseNumber(argv[++i], 1, 1000, &v))
        return Tools::ToolError("selfplay", "--reload-every takes 1 to 1000");
      options.reloadEvery = static_cast<int>(v);
    } else if (a == "--deathmatch") {
      params.deathmatch = true;
    } else {
      return Tools::ToolUsage(kSelfplay);
    }
  }

  // The run's settings neither change nor are steered by the user's.
  Tools::PrivateSettings settings(false);
  if (!settings.Ok()) return Tools::ToolError("selfplay", "no folder for the run's settings");
  // Written after the settings became private and before the game is built, so the choice is in
  // place when play starts.
  Windows::enVelkorProfile::WriteInt("misc", "AI2UseTransports", params.transports ? 1 : 0);

  Tools::SelfPlayGame game;
  std::string error;
  if (!Tools::BuildSelfPlayGame(params, &game, &error)) return Tools::ToolError("selfplay", error);

  Tools::SelfPlayReport report;
  // Each turn line is flushed at once, so the turns already played stay visible if the run stops
  // midway.
  Tools::RunSelfPlay(
      game, turns, &report,
      [](const Tools::SelfPlayTurn& t) {
        std::printf("turn %d %s ms %u commands %d\n", t.turn, SideName(t.side), t.ms, t.commands);
        std::fflush(stdout);
      },
      options);
  if (!report.error.empty()) return Tools::ToolError("selfplay", report.error);

  std::printf("commands");
  // The list of types is fixed and an unused type prints 0, so the line has the same columns in
  // every run, for example " 1:12 2:0 3:4".
  for (uint32_t type : {1u, 2u, 3u, 16u, 17u, 32u, 33u, 34u, 64u}) {
    auto it = report.commandsByType.find(type);
    std::printf(" %u:%d", type, it == report.commandsByType.end() ? 0 : it->second);
  }
  std::printf("\n");
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "selfplay turns %d max-ms %u refused %d asserts %d diverged %d reloads %d digest %08x "
      "rss-kb %ld\n",
      turns, report.maxMs, report.refused, report.asserts, report.diverged, report.reloads,
      report.digest, usage.ru_maxrss);
  // Only refused commands, asserts and divergences decide the exit code; time, memory and reloads
  // are for information.
  return report.refused == 0 && report.asserts == 0 && report.diverged == 0 ? 0 : 1;
}

Tools::CommandRegistrar registerSelfplay(kSelfplay);

}  // namespace
