// Replays a generated history of 500 turns (both sides: phase ends, moves,
// fire, chat, turn ends) into a fresh game state without display, as a saved
// game or replay is rebuilt; restores the stream alone; and checks a received
// turn of 16,000 chat commands against applying it unchecked: the check walks
// the turn once, so both cost about the turn's length.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "rules/data/stream.h"
#include "rules/game/firecmds.h"
#include "rules/game/history.h"
#include "rules/game/movecmds.h"
#include "rules/game/phasecmds.h"
#include "rules/game/setupcmds.h"
#include "rules/test_cmd_support.h"

namespace {

using namespace Windows;

constexpr int kTurns = 500;

void Sides(cmdtest::Game& g) {
  cmdtest::Own(g, 1, RED);
  cmdtest::Own(g, 2, GREEN);
}

// Plays kTurns turns of each side and stores the game's history.
void Generate(XMemoryStream* out, size_t* commands) {
  cmdtest::Game g;
  Sides(g);
  XHistory& h = *g->history;
  auto add = [&h](XBasicCmd* cmd) { h.Add(cmd, false, true); };
  auto placed = [](UNIT_TYPE t, unsigned int cid, int x, int y, uint32_t uid) {
    auto* cmd = new XDumbSetupCmd(t, cid, x, y, -1);
    cmd->uid = uid;
    return cmd;
  };
  add(placed(U_TANK_A, 1, 2, 4, 11));
  add(placed(U_ARTILLERY_A, 1, 6, 6, 12));
  add(placed(U_GTOWER, 2, 10, 6, 4200));
  add(placed(U_TANK, 2, 10, 2, 4201));
  for (int turn = 0; turn < kTurns; ++turn) {
    const bool there = turn % 2 == 0;
    add(new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, RED));
    add(new XMoveCmd(11, there ? XPOS(2, 4) : XPOS(2, 8), there ? XPOS(2, 8) : XPOS(2, 4)));
    if (turn % 25 == 0 && turn < 50) add(new XFireCmd(4200, 12));
    add(new XEndPhaseCmd(GPH_COMBAT, GPH_DEPLOYMENT, RED));
    add(new XEndPhaseCmd(GPH_DEPLOYMENT, GPH_END_TURN, RED));
    add(new XEndTurnCmd(RED));
    add(new XEndPhaseCmd(GPH_GUERILLA, GPH_COMBAT, GREEN));
    add(new XMoveCmd(4201, there ? XPOS(10, 2) : XPOS(10, 4), there ? XPOS(10, 4) : XPOS(10, 2)));
    if (turn % 10 == 0) {
      auto* chat = new XMessageCmd2;
      chat->SetText("next");
      add(chat);
    }
    add(new XEndPhaseCmd(GPH_COMBAT, GPH_END_TURN, GREEN));
    add(new XEndTurnCmd(GREEN));
  }
  h.Store(out);
  *commands = h.hlist.size();
}

void BM_HistoryReplay500Turns(benchmark::State& state) {
  XMemoryStream saved;
  size_t commands = 0;
  Generate(&saved, &commands);
  for (auto _ : state) {
    state.PauseTiming();
    cmdtest::Game g;
    Sides(g);
    state.ResumeTiming();
    saved.Seek(0, XSEEK_BEGIN);
    g->history->Restore(&saved);
    if (!g->history->RedoAll(false)) state.SkipWithError("the generated history does not replay");
    state.PauseTiming();
    g.game.reset();
    state.ResumeTiming();
  }
  state.counters["commands"] = static_cast<double>(commands);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * commands));
}
BENCHMARK(BM_HistoryReplay500Turns)->Unit(benchmark::kMillisecond);

void BM_HistoryRestore500Turns(benchmark::State& state) {
  XMemoryStream saved;
  size_t commands = 0;
  Generate(&saved, &commands);
  for (auto _ : state) {
    XHistory h(nullptr);
    saved.Seek(0, XSEEK_BEGIN);
    h.Restore(&saved);
    benchmark::DoNotOptimize(h.hlist.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * saved.Size());
}
BENCHMARK(BM_HistoryRestore500Turns)->Unit(benchmark::kMillisecond);

constexpr int kChats = 16000;

// A received turn of kChats chat commands (about 80 bytes each), restored
// into a history of a game of GREEN's opponent.
struct ChatTurn {
  ChatTurn() {
    XMemoryStream stream;
    for (int i = 0; i < kChats; ++i) {
      XMessageCmd2 chat;
      chat.Store(&stream);
    }
    bytes = stream.Size();
    stream.Seek(0, XSEEK_BEGIN);
    if (!turn.RestoreReceived(&stream)) std::fprintf(stderr, "the chat turn does not restore\n");
  }
  cmdtest::Game g;
  XHistory turn{g.get()};
  int bytes = 0;
};

void BM_ReceivedTurnCheck16kChats(benchmark::State& state) {
  ChatTurn chats;
  for (auto _ : state) {
    chats.turn.SetNextToBegin();
    if (!chats.turn.RedoReceivedTillEnd(false, GREEN)) state.SkipWithError("the turn is refused");
  }
  state.counters["commands"] = kChats;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * chats.bytes);
}
BENCHMARK(BM_ReceivedTurnCheck16kChats)->Unit(benchmark::kMillisecond);

void BM_ReceivedTurnApply16kChats(benchmark::State& state) {
  ChatTurn chats;
  for (auto _ : state) {
    chats.turn.SetNextToBegin();
    chats.turn.RedoFromCurrentTillEnd(false);
  }
  state.counters["commands"] = kChats;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * chats.bytes);
}
BENCHMARK(BM_ReceivedTurnApply16kChats)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
