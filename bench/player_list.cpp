// The challenge dialog's player list: 10 000 generated players sorted by
// name (SortPlayers), passed through the filters the dialog starts with
// (every country, recent logins only) and cut to the rows a list of the
// dialog's height shows, against a copy of the same players put in order
// by name with std::stable_sort. Making the unsorted list or copy is not
// timed. main ends with
//   ratio-player-list R
// our time over std::stable_sort's (best of runs; target 3.0 at most).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bench_util.h"
#include "online/dialogs/playerlist.h"
#include "online/store/sorting.h"
#include "platform/win32/strings.h"
#include "ui/controls/scrollbar.h"

namespace {

using Windows::PLAYER6_RECORD;
using Windows::PLAYER_FILTER;

constexpr int kPlayers = 10000;
// The dialog's list is 320 pixels high.
constexpr int kListHeight = 320;

// Players with distinct names in no order, logged in over the last 30 days
// of a fixed clock, every fourth in another country.
struct Players {
  std::vector<PLAYER6_RECORD> all;
  PLAYER_FILTER filter;

  Players() {
    std::mt19937 rng(7);
    filter.recentOnly = true;
    filter.now = 1'800'000'000;  // 2027-01-15
    for (int i = 0; i < kPlayers; ++i) {
      PLAYER6_RECORD p;
      std::snprintf(p.alias, sizeof p.alias, "%c%c%c_player%05d",
                    'a' + static_cast<int>(rng() % 26), 'A' + static_cast<int>(rng() % 26),
                    'a' + static_cast<int>(rng() % 26), i);
      p.wins = static_cast<int32_t>(rng() % 500);
      p.rank = static_cast<int32_t>(rng() % 10);
      std::snprintf(p.country, sizeof p.country, "%s", i % 4 ? "Arcadia" : "Borduria");
      p.last_login.year = 2027;  // January 1 to 14 (months and days count from 0)
      p.last_login.month = 0;
      p.last_login.day = static_cast<int32_t>(rng() % 14);
      p.last_login.hour = static_cast<int32_t>(rng() % 24);
      all.push_back(p);
    }
    PLAYER6_RECORD::sort_type = 0;  // by name, A to Z
    PLAYER6_RECORD::direction = 1;
  }
};

Players& Shared() {
  static Players players;
  return players;
}

// The dialog's way over its list of players: sort, filter, the rows that
// fit. The aliases shown, in order, go to shown when it is given.
size_t SortFilterShow(myList<PLAYER6_RECORD>& list, const PLAYER_FILTER& filter,
                      std::vector<std::string>* shown = nullptr) {
  Windows::SortPlayers(list);
  std::vector<PLAYER6_RECORD> passed;
  for (const PLAYER6_RECORD& p : list)
    if (Windows::PassesPlayerFilter(p, filter)) passed.push_back(p);
  const size_t rows = std::min(passed.size(), size_t{kListHeight / Windows::XSuperList::ROW_STEP});
  if (shown)
    for (const PLAYER6_RECORD& p : passed) shown->emplace_back(p.alias);
  return passed.size() + rows;
}

void SortByName(std::vector<PLAYER6_RECORD>& copy) {
  std::stable_sort(copy.begin(), copy.end(), [](const PLAYER6_RECORD& a, const PLAYER6_RECORD& b) {
    return stricmp(a.alias, b.alias) < 0;
  });
}

// Seconds of the dialog's work on a fresh unsorted list; making the list is
// not counted.
double TimeOurs(const Players& w) {
  myList<PLAYER6_RECORD> list;
  list.assign(w.all.begin(), w.all.end());
  const auto t0 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(SortFilterShow(list, w.filter));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Seconds of std::stable_sort by name on a fresh unsorted copy; making the
// copy is not counted.
double TimeReference(const Players& w) {
  std::vector<PLAYER6_RECORD> copy = w.all;
  const auto t0 = std::chrono::steady_clock::now();
  SortByName(copy);
  benchmark::DoNotOptimize(copy.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Best(int runs, double (*time)(const Players&)) {
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < runs; ++i) best = std::min(best, time(Shared()));
  return best;
}

void BM_PlayerList(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(TimeOurs(Shared()));
}
BENCHMARK(BM_PlayerList)->UseManualTime();

void BM_StableSortByName(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(TimeReference(Shared()));
}
BENCHMARK(BM_StableSortByName)->UseManualTime();

int PrintRatio(bool quick) {
  Players& w = Shared();
  const int runs = quick ? 5 : 25;
  const double a = Best(runs, TimeOurs);
  const double b = Best(runs, TimeReference);
  std::vector<std::string> ours, theirs;
  myList<PLAYER6_RECORD> list;
  list.assign(w.all.begin(), w.all.end());
  SortFilterShow(list, w.filter, &ours);
  std::vector<PLAYER6_RECORD> copy = w.all;
  SortByName(copy);
  for (const PLAYER6_RECORD& p : copy)
    if (Windows::PassesPlayerFilter(p, w.filter)) theirs.emplace_back(p.alias);
  std::printf("ratio-player-list %.3f\n", a / b);
  std::printf("player-list-shown %zu of %d\n", ours.size(), kPlayers);
  std::fflush(stdout);
  // The same players in the same order, and the filter let some through and
  // held some back.
  return ours == theirs && !ours.empty() && ours.size() < w.all.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}
