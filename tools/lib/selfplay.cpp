// A self-play game between two second-generation computer players, measured and checked.
#include "lib/selfplay.h"

#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ai2/xai2.h"
#include "lib/ai2blockcheck.h"
#include "lib/gamedump.h"
#include "platform/base/logging.h"
#include "rules/data/stream.h"
#include "rules/game/command.h"

namespace Tools {

using namespace Windows;

namespace {

// What the log sink watches while a run goes on.
struct Watch {
  SelfPlayReport* report = nullptr;
  XGameData* receiver = nullptr;  // the side now taking the other's turn
  std::string senderDump;         // the other side's state as it sent its turn
};
// The sink gets only the line, so its state has to be global. CountLine uses it unchecked: it must
// be set before the sink is installed and cleared after the old sink is back.
Watch* gWatch = nullptr;

// Counts by the wording of the log lines; if one of these messages is reworded, its count silently
// stays at zero.
void CountLine(const char* line) {
  Watch& w = *gWatch;
  // A purchase the computer drops because the rules would refuse it counts
  // as refused too.
  if (std::strstr(line, "Can't add a command") || std::strstr(line, "is no terrain for it"))
    ++w.report->refused;
  if (std::strstr(line, "[assert]")) ++w.report->asserts;
  // The computer logs this right after it has taken the other side's turn.
  if (std::strstr(line, "AI thinking ...") && w.receiver && !w.senderDump.empty()) {
    const bool deathmatchFirst =
        (w.receiver->game_type & GT_DEATHMATCH) && w.receiver->GetTurnNumber() == 0;
    // Having taken the turn, the receiver should hold the same state as the sender, so differing
    // dumps count as a divergence. Before the first move senderDump is empty and nothing is
    // compared.
    if (!deathmatchFirst && DumpGame(*w.receiver, false) != w.senderDump) ++w.report->diverged;
  }
}

}  // namespace

void ReadSentTurn(uint32_t* crc, std::vector<uint32_t>* types) {
  XMemoryStream sent;
  XGameData::pBuffer->CopyTo(&sent);
  std::vector<BYTE> bytes(static_cast<size_t>(sent.Size()));
  sent.Seek(0, XSEEK_BEGIN);
  if (!bytes.empty()) sent.Read(bytes.data(), static_cast<int>(bytes.size()));
  *crc = static_cast<uint32_t>(crc32(*crc, bytes.data(), static_cast<uInt>(bytes.size())));
  // Reading the bytes left the copy at its end, so it is rewound before the records are walked.
  sent.Seek(0, XSEEK_BEGIN);
  ListRecordTypes(sent, types);
}

// A record is a type, a header and a payload size, then the payload, which is skipped. On false,
// the types read so far stay in the list.
bool ListRecordTypes(XStream& stream, std::vector<uint32_t>* types) {
  for (;;) {
    uint32_t type = 0, header = 0, size = 0;
    // Running out of data where a type would start is the normal end; running out later in a
    // record is a failure.
    if (!ReadLE(&stream, &type)) return true;
    if (!ReadLE(&stream, &header) || !ReadLE(&stream, &size) || size > kMaxPayload) return false;
    if (size > 0 && stream.Seek(static_cast<long>(size), XSEEK_CURRENT) != 0) return false;
    types->push_back(type);
  }
}

namespace {

const char* SideName(COLOR c) {
  return c == RED ? "RED" : "GREEN";
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Writes the bytes as one item, so the result is 1 only when all were written. An empty vector
  // would give 0 and is therefore let through first.
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, f) == 1;
  // fclose stands first so that the file is closed even after a failed write, and its own failure
  // counts too.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

// Red moves before green in each turn. MakeMove takes the other side's turn and leaves its own in
// the shared stream, which is read before the next side moves.
void RunSelfPlay(SelfPlayGame& game, int turns, SelfPlayReport* report,
                 const std::function<void(const SelfPlayTurn&)>& onTurn,
                 const SelfPlayOptions& options) {
  Watch watch;
  watch.report = report;
  gWatch = &watch;
  const Quarn::LogSink oldSink = Quarn::logSink();
  Quarn::setLogSink(&CountLine);
  const int oldSimulation = XGameData::ai_simulation;
  XGameData::ai_simulation = 1;

  // A new game: no turn waits in the stream (another game may have left one).
  XGameData::pBuffer->Clear();
  std::unique_ptr<XAI2> players[2] = {std::make_unique<XAI2>(game.red.get()),
                                      std::make_unique<XAI2>(game.green.get())};
  XGameData* states[2] = {game.red.get(), game.green.get()};
  uint32_t crc = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
  for (int t = 1; t <= turns; ++t) {
    for (int side = 0; side < 2; ++side) {
      XAI2* ai = players[side].get();
      XGameData* state = states[side];
      // Set before MakeMove, because CountLine does its comparison while that call is still
      // running.
      watch.receiver = state;
      const double cpuStart = ProcessCpuSeconds();
      const auto start = std::chrono::steady_clock::now();
      ai->MakeMove();
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      const double cpu = ProcessCpuSeconds() - cpuStart;

      // The turn as it was sent.
      std::vector<uint32_t> types;
      ReadSentTurn(&crc, &types);
      for (uint32_t type : types) ++report->commandsByType[type];

      // The milliseconds are cut, not rounded: 0.0129 seconds gives 12.
      SelfPlayTurn turn{.turn = t,
                        .side = state->player->color,
                        .ms = static_cast<uint32_t>(took.count() * 1000.0),
                        .seconds = took.count(),
                        .cpuSeconds = cpu,
                        .commands = static_cast<int>(types.size())};
      report->turns.push_back(turn);
      if (turn.ms > report->maxMs) report->maxMs = turn.ms;
      // Kept for the other side's next MakeMove, which is checked against it.
      watch.senderDump = DumpGame(*state, false);
      if (!options.saveBlocks.empty()) {
        // With "out", turn 3 and red this gives "out/turn3_RED.ai2". The folder must exist, as
        // fopen does not make it.
        std::string path = options.saveBlocks;
        path += "/turn";
        path += std::to_string(t);
        path += '_';
        path += SideName(state->player->color);
        path += ".ai2";
        // Only the first failed write is reported, and the game goes on.
        if (!WriteFile(path, SaveAi2Block(*ai)) && report->error.empty())
          report->error = "cannot write " + path;
      }
      if (onTurn) onTurn(turn);
      if (options.inspect) options.inspect(*ai, *state);
    }
    // With reloadEvery 5, both players are rebuilt from their saved blocks after turns 5, 10 and
    // so on, adding 2 to reloads each time.
    if (options.reloadEvery > 0 && t % options.reloadEvery == 0) {
      for (int side = 0; side < 2; ++side) {
        const std::vector<uint8_t> block = SaveAi2Block(*players[side]);
        // The old player goes before its successor is made, so two never exist for one state.
        players[side].reset();
        players[side] = std::make_unique<XAI2>(states[side]);
        LoadAi2Block(*players[side], block.data(), block.size());
        ++report->reloads;
      }
    }
  }
  report->digest = crc;

  XGameData::ai_simulation = oldSimulation;
  Quarn::setLogSink(oldSink);
  gWatch = nullptr;
}

// User and system time of the whole process, all threads together, so it can exceed the elapsed
// time; 0.0 when getrusage fails.
double ProcessCpuSeconds() {
  rusage u{};
  if (getrusage(RUSAGE_SELF, &u) != 0) return 0.0;
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace Tools
