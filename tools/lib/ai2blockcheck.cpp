// The second computer player's block loaded on a small game, and its round trip.
#include "lib/ai2blockcheck.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ai2/strategy/ai2manager.h"
#include "ai2/xai2.h"
#include "lib/gamebuilder.h"
#include "rules/data/stream.h"

namespace Tools {

using namespace Windows;

namespace {

// Ashore (1), Beyond (2) and Coastia (3) side by side; two RED units and a
// GREEN one (ids in the order placed).
XGameData& Game() {
  // Built on the first call and shared by every later check, so repeated runs do not pay for the
  // map again.
  static std::unique_ptr<XGameData> game = [] {
    std::string error;
    auto g = GameBuilder()
                 .TextMap(
                     "size 6 4\nterrain\n222\n222\n222\n222\nowners\nABC\nABC\nABC\nABC\n"
                     "country A 1 \"Ashore\" econ 1 capital 0 0\n"
                     "country B 2 \"Beyond\" econ 1 capital 2 0\n"
                     "country C 3 \"Coastia\" econ 1 capital 4 0\n")
                 .Side(ALIENS, PT_AI)
                 .Build(&error);
    // Without the game there is nothing to check against, so a failed build ends the process.
    if (!g) std::abort();
    PlaceUnit(*g, U_LBOT_A, {0, 2});
    PlaceUnit(*g, U_TANK_A, {1, 1});
    PlaceUnit(*g, U_TANK, {4, 2});
    return g;
  }();
  return *game;
}

}  // namespace

std::vector<uint8_t> SaveAi2Block(XAI2& ai) {
  XMemoryStream s;
  ai.Save(s);
  std::vector<uint8_t> bytes(static_cast<size_t>(s.Size()));
  // Writing leaves the position at the end, so it goes back to the start before the read.
  s.Seek(0, XSEEK_BEGIN);
  if (!bytes.empty()) s.Read(bytes.data(), static_cast<int>(bytes.size()));
  return bytes;
}

void LoadAi2Block(XAI2& ai, const uint8_t* data, size_t size) {
  XMemoryStream in;
  if (size) in.Write(data, static_cast<int>(size));
  // Load must start at the first byte, not where the write stopped.
  in.Seek(0, XSEEK_BEGIN);
  ai.Load(in);
}

Ai2BlockCheck CheckAi2Block(const uint8_t* data, size_t size) {
  Ai2BlockCheck out;
  XAI2 ai(&Game());
  LoadAi2Block(ai, data, size);
  // Bytes that leave no plans end the check here with stable still true, so a caller must read
  // tookPlans before trusting stable.
  out.tookPlans = !ai.GetManager()->GetPlans().empty();
  if (!out.tookPlans) return out;
  const std::vector<uint8_t> first = SaveAi2Block(ai);
  // A second player is used so that nothing kept in the first can hide data that the block fails
  // to carry.
  XAI2 again(&Game());
  LoadAi2Block(again, first.data(), first.size());
  // The first save is compared, not the input, which may differ from what Save writes.
  out.stable = SaveAi2Block(again) == first;
  return out;
}

}  // namespace Tools
