// The listing of stored online games: GetAvailGames plus RestoreGR over 1000
// game folders, against opening and reading the same 1000 info.bin files
// raw. Prints
//   ratio-store-scan R
// where R is the store's time divided by the raw reading's (best of runs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"
#include "online/base/session.h"
#include "online/store/clientstorage.h"

namespace {

using Store = Windows::Online::XClientStorage;
constexpr int kGames = 1000;

// 1000 game folders in a temporary working folder, made once.
struct World {
  std::filesystem::path folder;
  std::vector<std::string> infoFiles;

  // Moves the whole process into the new folder, because the paths used here are relative to the
  // working folder.
  World() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessarch-bench-XXXXXX").string();
    // mkdtemp creates the folder and replaces the X characters in place, so it needs the string's
    // own writable buffer.
    if (!mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    std::filesystem::current_path(folder);
    // The folder's name has to match the player set on the next line, and it must exist before the
    // games are created.
    std::filesystem::create_directories("save/bench/net");
    Windows::Online::SetCurrentPlayer("bench", "bench");
    for (int id = 1; id <= kGames; ++id) {
      Store::CreateGame(id);
      Windows::GAME_RECORD g;
      g.game_id = static_cast<uint32_t>(id);
      std::snprintf(g.player1, sizeof(g.player1), "bench");
      std::snprintf(g.player2, sizeof(g.player2), "rival%d", id);
      if (!Store::StoreGR(g.game_id, g)) std::abort();
      char path[64];
      // Repeats the store's folder layout, so the two must agree. The id is padded to nine digits:
      // 7 gives ./save/bench/net/000000007/info.bin.
      std::snprintf(path, sizeof(path), "./save/bench/net/%09d/info.bin", id);
      infoFiles.push_back(path);
    }
  }
  // Leaves the folder before deleting it. The error_code overloads report failures without
  // throwing, which a destructor must not do.
  ~World() {
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(folder, ec);
  }
};

World& GetWorld() {
  static World world;
  return world;
}

// Counts the records restored, each success adding 1. It works on the current folder and player,
// so GetWorld must have run before.
size_t RunOurs() {
  myList<int> games;
  Store::GetAvailGames(games, Windows::GAME_STATUS_ALL, false);
  size_t found = 0;
  for (int id : games) {
    Windows::GAME_RECORD g;
    found += Store::RestoreGR(static_cast<uint32_t>(id), g);
  }
  return found;
}

// The paths are known beforehand and the bytes are not interpreted, so this leaves out the listing
// and parsing. Only a file that yields a full record counts; one that does not open is skipped.
size_t RunReference(const World& w) {
  size_t found = 0;
  unsigned char bytes[Windows::GAME_RECORD::SIZE];
  for (const std::string& path : w.infoFiles) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) continue;
    found += std::fread(bytes, 1, sizeof(bytes), f) == sizeof(bytes);
    std::fclose(f);
  }
  return found;
}

void BM_StoreScan(benchmark::State& state) {
  // Called only for its effect: it makes the games and sets the working folder before the timing
  // starts.
  GetWorld();
  for (auto _ : state) benchmark::DoNotOptimize(RunOurs());
}
BENCHMARK(BM_StoreScan);

void BM_RawInfoRead(benchmark::State& state) {
  World& w = GetWorld();
  for (auto _ : state) benchmark::DoNotOptimize(RunReference(w));
}
BENCHMARK(BM_RawInfoRead);

int PrintRatio(bool quick) {
  World& w = GetWorld();
  const int runs = quick ? 1 : 15;
  size_t ours = 0, theirs = 0;
  const double a = benchutil::BestSeconds(runs, [&] { ours = RunOurs(); });
  const double b = benchutil::BestSeconds(runs, [&] { theirs = RunReference(w); });
  std::printf("ratio-store-scan %.3f\n", a / b);
  std::printf("store-games %zu of %d\n", ours, kGames);
  std::fflush(stdout);
  // Succeeds only if both sides found all 1000 games; otherwise a scan that skipped games could
  // pass with a good ratio.
  return ours == static_cast<size_t>(kGames) && theirs == ours ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}
