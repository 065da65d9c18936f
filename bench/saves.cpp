// Undo and saved games on the game screen, on a written scenario of 1000
// units (500 a side) on plain land:
//   ratio-undo R  (target: at most 1.5)
// 50 undos in a row after 500 moves, against 50 restores of the turn's
// snapshot with a silent replay of the remaining moves each;
//   ratio-load R  (target: at most 3.0)
// LoadGame of a save of 100 turns of 200 commands, against one replay of that
// history through the rules on a game state fresh from the script.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ai/turn/xgamemaker.h"
#include "bench_util.h"
#include "gamescreen/gamemain.h"
#include "lib/mapwriter.h"
#include "lib/writers.h"
#include "platform/base/logging.h"
#include "rules/board/country.h"
#include "rules/board/logicmap.h"
#include "rules/board/unitlist.h"
#include "rules/data/stream.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "testsupport/uitoolkit.h"

namespace {

using namespace Windows;

constexpr int kWidth = 80;
constexpr int kHeight = 52;  // the capitals stand on the last row
constexpr int kUnitsASide = 500;
constexpr int kMoves = 500;
constexpr int kUndos = 50;
constexpr int kTurns = 100;
constexpr int kTurnCommands = 200;  // moves and the two ends of turn
constexpr const char* kScript = "./scenarios/bench.scn";

void QuietLog(const char*) {}

// The hexes of the units: every valid hex of the even rows, west for the
// humans, east for the aliens; the odd rows stay free for the moves.
std::vector<XPOS> Homes(bool west) {
  std::vector<XPOS> out;
  for (int y = 0; y + 1 < kHeight; y += 2)
    for (int x = west ? 0 : kWidth / 2; x + 1 < (west ? kWidth / 2 : kWidth); x += 2)
      out.emplace_back(x, y);
  out.resize(kUnitsASide);
  return out;
}

// The map and the script in a temporary working folder, written once.
struct World {
  World() {
    Quarn::setLogSink(&QuietLog);
    benchutil::EnterTempFolder({"maps", "scenarios", "savegame"});
    Tools::MapDesc map;
    map.width = kWidth;
    map.height = kHeight;
    map.terrain.assign(kWidth * kHeight, 2);
    map.country.assign(kWidth * kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) map.Country(x, y) = x < kWidth / 2 ? 1 : 2;
    map.countries = {
        {.id = 1, .name = "West", .econ = 1, .capital = {XPOS(11, 51)}, .symbol = 'W'},
        {.id = 2, .name = "East", .econ = 1, .capital = {XPOS(71, 51)}, .symbol = 'E'}};
    std::string error;
    if (!Tools::WriteMapFile(map, "maps/bench.map", &error)) {
      std::fprintf(stderr, "saves bench: %s\n", error.c_str());
      std::abort();
    }
    std::string text =
        "TYPE, SCENARIO\nMAP, \"bench.map\"\nTITLE, \"Bench\"\n"
        "PLAYER, 1, PLAYER, HUMANS, COMBAT\nPLAYER, 2, AI, ALIENS, WAIT FOR TURN\n"
        "COUNTRY, 1, ALLY OF GREENS\nCOUNTRY, 2, ALLY OF REDS\n";
    const std::vector<XPOS> west = Homes(true), east = Homes(false);
    for (int i = 0; i < kUnitsASide; ++i) {
      text += "UNIT, " + std::to_string(4097 + i) + ", TANK, HUMANS, " + std::to_string(west[i].x) +
              ", " + std::to_string(west[i].y) + "\n";
      text += "UNIT, " + std::to_string(1 + i) + ", TANKA, ALIENS, " + std::to_string(east[i].x) +
              ", " + std::to_string(east[i].y) + "\n";
    }
    if (!Tools::WriteFileBytes(kScript, Tools::SecureEncode(Tools::Bytes(text.begin(), text.end())),
                               nullptr))
      std::abort();
  }
  testsupport::FixedToolkit toolkit;
};

World& GetWorld() {
  static World world;
  return world;
}

// The person's unit i steps down-right on even turns and back on odd ones.
XMoveCmd* Step(int unit, int turn) {
  const XPOS home = Homes(true)[unit];
  const XPOS away(home.x + 1, home.y + 1);
  return turn % 2 == 0 ? new XMoveCmd(4097 + unit, home, away)
                       : new XMoveCmd(4097 + unit, away, home);
}

// The scenario on a new screen, in the person's combat phase.
XGameMain* NewScreen() {
  XGameData* person = nullptr;
  XGameData* computer = nullptr;
  XGameMaker::CreateGame(person, computer, GT_SCENARIO, kScript, HUMANS, true, nullptr);
  if (!person || !computer || person->all_units->GetCount() != 2 * kUnitsASide) std::abort();
  auto* screen = new XGameMain;
  screen->SetupGame(person, computer);
  person->game_phase = GPH_COMBAT;
  screen->SaveBeginOfTurnState();
  return screen;
}

// A screen after kMoves moves of this turn, and the turn's start as the
// screen's snapshot holds it.
XGameMain* Moved(XMemoryStream& start) {
  XGameMain* screen = NewScreen();
  XGameData& gd = *screen->pGameData;
  start.Clear();
  if (!gd.country_list->Store(&start) || !gd.all_units->Store(&start)) std::abort();
  XHistory& turn = *gd.turn_history;
  for (int i = 0; i < kMoves; ++i) turn.Add(Step(i, 0), false, true);
  if (!turn.result) std::abort();
  return screen;
}

size_t Done(const XHistory& turn) {
  return static_cast<size_t>(
      std::distance(turn.hlist.begin(), XHistory::List::const_iterator(turn.next)));
}

double TimeUndos() {
  XMemoryStream start;
  XGameMain* screen = Moved(start);
  const double t = benchutil::BestSeconds(1, [&] {
    for (int i = 0; i < kUndos; ++i) screen->Undo();
  });
  if (Done(*screen->pGameData->turn_history) != kMoves - kUndos) std::abort();
  screen->Invalidate();
  return t;
}

// What an undo must do at the least: the turn's start back, then a silent
// replay of the moves left.
double TimeRestores() {
  XMemoryStream start;
  XGameMain* screen = Moved(start);
  XGameData& gd = *screen->pGameData;
  XHistory& turn = *gd.turn_history;
  const double t = benchutil::BestSeconds(1, [&] {
    for (int i = 0; i < kUndos; ++i) {
      turn.Back();
      start.Seek(0, XSEEK_BEGIN);
      gd.country_list->Restore(&start);
      gd.country_list->Init(*gd.logic_map, [&gd](int x, int y) { return gd.GetTerritoryID(x, y); });
      gd.all_units->Destroy();
      for (int y = 0; y < gd.logic_map->GetHeight(); ++y)
        for (int x = 0; x < gd.logic_map->GetWidth(); ++x) gd.logic_map->SetUnit(x, y, nullptr);
      gd.all_units->Restore(&start);
      turn.RedoTillNext(false);
    }
  });
  if (Done(turn) != kMoves - kUndos) std::abort();
  screen->Invalidate();
  return t;
}

// The save of kTurns turns: every turn kTurnCommands - 2 moves of the person,
// then both ends of turn (which give the units their moves back).
void WriteLongSave() {
  XGameMain* screen = NewScreen();
  XGameData& gd = *screen->pGameData;
  XHistory& turn = *gd.turn_history;
  for (int t = 0; t < kTurns; ++t) {
    for (int i = 0; i < kTurnCommands - 2; ++i) turn.Add(Step(i, t), false, true);
    for (COLOR c : {GREEN, RED}) {
      auto* end = new XEndTurnCmd;
      end->color = c;
      turn.Add(end, false, true);
    }
    gd.history->TakeAll(turn);
  }
  if (!turn.result || gd.GetTurnNumber() != kTurns) std::abort();
  char name[] = "savegame/long.svg";
  if (!screen->SaveGame(name)) std::abort();
  screen->Invalidate();
}

double TimeLoad() {
  XGameMain* screen = NewScreen();
  char name[] = "savegame/long.svg";
  double t = benchutil::BestSeconds(1, [&] {
    if (screen->LoadGame(name) != 1) std::abort();
  });
  if (screen->pGameData->GetTurnNumber() != kTurns) std::abort();
  screen->Invalidate();
  return t;
}

// One replay of the same history through the rules, on a fresh game state.
double TimeReplay() {
  XMemoryStream history;
  {
    XGameMain* screen = NewScreen();
    char name[] = "savegame/long.svg";
    if (screen->LoadGame(name) != 1) std::abort();
    screen->pGameData->history->Store(&history);
    screen->Invalidate();
  }
  XGameData fresh(0, kScript, GT_SCENARIO, 0, PT_HUMAN, nullptr, false, true);
  if (!fresh.initialized) std::abort();
  const double t = benchutil::BestSeconds(1, [&] {
    history.Seek(0, XSEEK_BEGIN);
    XHistory& h = *fresh.turn_history;
    if (!h.Restore(&history)) std::abort();
    h.RedoAll(false);
  });
  if (fresh.turn_history->GetTurnNumber(GREEN) != kTurns) std::abort();
  return t;
}

void BM_Undos(benchmark::State& state) {
  GetWorld();
  for (auto _ : state) benchmark::DoNotOptimize(TimeUndos());
}
BENCHMARK(BM_Undos)->Iterations(1);

void BM_LoadGame(benchmark::State& state) {
  GetWorld();
  WriteLongSave();
  for (auto _ : state) benchmark::DoNotOptimize(TimeLoad());
}
BENCHMARK(BM_LoadGame)->Iterations(1);

int PrintRatios(bool quick) {
  GetWorld();
  const int runs = quick ? 1 : 5;
  double undo = 1e9, restore = 1e9, load = 1e9, replay = 1e9;
  for (int i = 0; i < runs; ++i) {
    undo = std::min(undo, TimeUndos());
    restore = std::min(restore, TimeRestores());
  }
  WriteLongSave();
  for (int i = 0; i < runs; ++i) {
    load = std::min(load, TimeLoad());
    replay = std::min(replay, TimeReplay());
  }
  std::printf("ratio-undo %.3f\n", undo / restore);
  std::printf("ratio-load %.3f\n", load / replay);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintRatios);
}
