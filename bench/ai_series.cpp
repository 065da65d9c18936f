// The AI-against-AI series on the demo scenario twinisles, played headless
// in a copy of the build's resources folder as the aiseries command plays
// it (replays and per-turn saves included). Prints
//   aiseries-games-per-min G
// the games finished per minute of the process's processor time (target 10
// at least). A smoke run plays one game of two turns.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ai/core/hooks.h"
#include "ai/turn/xgamemaker.h"
#include "ai_tactics.h"
#include "bench_util.h"
#include "lib/selfplay.h"
#include "platform/settings/profile.h"
#include "rules/game/gamedata.h"

namespace aibench {
namespace {

namespace fs = std::filesystem;

// Runs in a copy of the resources folder; the old working folder comes back
// and the copy goes at the end.
class ResourcesCopy {
 public:
  ResourcesCopy() : mOld(fs::current_path()) {
    mDir = fs::temp_directory_path() / ("tessarch-aiseries-" + std::to_string(::getpid()));
    fs::remove_all(mDir);
    fs::copy(TESSARCH_RESOURCES_DIR, mDir, fs::copy_options::recursive);
    fs::create_directories(mDir / "replays");
    fs::create_directories(mDir / "savegame");
    fs::current_path(mDir);
  }
  ~ResourcesCopy() {
    std::error_code ignored;
    fs::current_path(mOld, ignored);
    fs::remove_all(mDir, ignored);
  }
  ResourcesCopy(const ResourcesCopy&) = delete;
  ResourcesCopy& operator=(const ResourcesCopy&) = delete;

 private:
  fs::path mOld, mDir;
};

}  // namespace

void PrintAiSeries(bool quick) {
  using namespace Windows;
  const bool smoke = benchutil::SmokeRun();
  const int games = smoke ? 1 : (quick ? 2 : 10);
  ResourcesCopy copy;
  enVelkorProfile::WriteInt("misc", "AiSimulationTotalGames", games);
  enVelkorProfile::WriteInt("misc", "AIvsAI_MaxTurns", smoke ? 2 : 100);
  enVelkorProfile::WriteInt("misc", "AILevel", 3);
  int played = 0;
  ScopedAiHooks hooks({.gameEnded = [&](const AIGameResult&) { ++played; }});
  XGameMaker::seed = 0;
  XGameData::ai_simulation = 1;
  XGameData* first = nullptr;
  XGameData* second = nullptr;
  const double start = Tools::ProcessCpuSeconds();
  XGameMaker::CreateGame(first, second, GT_SCENARIO, "scenarios/twinisles.scn", HUMANS, true,
                         nullptr);
  const double took = Tools::ProcessCpuSeconds() - start;
  XGameData::ai_simulation = 0;
  std::printf("aiseries-games %d cpu-seconds %.1f\n", played, took);
  std::printf("aiseries-games-per-min %.2f\n", took > 0 ? played * 60.0 / took : 0.0);
  std::fflush(stdout);
}

}  // namespace aibench
