// The sorted scenario list: GetSortedList over 500 scripts with a
// 500-record complete.bin, against opening the same 500 scripts alone.
// Prints
//   ratio-scenario-list R
// where R is the listing's time divided by the bare opening's (best of runs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "bench_util.h"
#include "frontend/scenarios/scenariolist.h"
#include "lib/writers.h"
#include "platform/base/logging.h"
#include "rules/script/scriptparser.h"

namespace {

constexpr int kScripts = 500;

void QuietLog(const char*) {}

// 500 scripts and complete.bin in a temporary working folder, made once.
struct World {
  std::vector<std::string> paths;

  // Enters the temporary folder before writing, since the script paths are relative to it. Any
  // write that fails aborts the program, so no benchmark runs on a partial set.
  World() {
    Quarn::setLogSink(&QuietLog);
    benchutil::EnterTempFolder({"scenarios"});
    std::vector<Windows::COMPLETE_SCENARIO> records(kScripts);
    for (int i = 0; i < kScripts; ++i) {
      // 7919 shares no factor with 500, so each number from 0 to 499 is used once, out of order: i
      // = 1 gives 419, i = 2 gives 338. The listing therefore has real sorting to do.
      const std::string title = "Scenario " + std::to_string((i * 7919) % kScripts);
      const std::string text = "TYPE, SCENARIO\nTITLE, \"" + title + "\"\nDIFFICULTY, " +
                               std::to_string(i % 4 + 1) + "\nDURATION, " +
                               std::to_string(i % 3 + 1) + "\nDESCRIPTION, \"A field.\"\n";
      const std::string path = "./scenarios/s" + std::to_string(i) + ".scn";
      if (!Tools::WriteFileBytes(path, Tools::SecureEncode(Tools::Bytes(text.begin(), text.end())),
                                 nullptr))
        std::abort();
      paths.push_back(path);
      // The records carry even numbers from 0 to 998. The first 250 match the titles with even
      // numbers, and the other 250 name no script here.
      std::snprintf(records[size_t(i)].name, sizeof records[0].name, "Scenario %d", i * 2);
      records[size_t(i)].score = i % 120;
    }
    if (!Windows::WriteCompleteRecords(records, nullptr)) std::abort();
  }
};

World& GetWorld() {
  static World world;
  return world;
}

// Needs GetWorld to have run, because the folder it lists is found from the working folder. Making
// and freeing the list are part of the time.
size_t RunOurs() {
  std::list<Windows::SORTED_SCENARIO> list;
  Windows::XScenarioList::GetSortedList(Windows::kScenarioFolder, &list, false);
  return list.size();
}

// Opens each script with a fresh parser and counts the successes, so that PrintRatio can tell
// whether all of them opened.
size_t RunReference(const World& w) {
  size_t opened = 0;
  for (const std::string& path : w.paths) {
    Windows::XScriptParser script;
    opened += script.OpenScript(path.c_str()) ? 1 : 0;
  }
  return opened;
}

void BM_SortedList(benchmark::State& state) {
  GetWorld();
  for (auto _ : state) benchmark::DoNotOptimize(RunOurs());
}
BENCHMARK(BM_SortedList);

void BM_OpenScriptsAlone(benchmark::State& state) {
  World& w = GetWorld();
  for (auto _ : state) benchmark::DoNotOptimize(RunReference(w));
}
BENCHMARK(BM_OpenScriptsAlone);

int PrintRatio(bool quick) {
  World& w = GetWorld();
  const int runs = quick ? 1 : 9;
  size_t ours = 0, theirs = 0;
  const double a = benchutil::BestSeconds(runs, [&] { ours = RunOurs(); });
  const double b = benchutil::BestSeconds(runs, [&] { theirs = RunReference(w); });
  std::printf("ratio-scenario-list %.3f\n", a / b);
  std::printf("scenario-list %zu of %d\n", ours, kScripts);
  std::fflush(stdout);
  // Fails unless the listing holds all 500 scripts and all 500 opened, since a ratio over less
  // work would mean nothing.
  return ours == static_cast<size_t>(kScripts) && theirs == ours ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}
