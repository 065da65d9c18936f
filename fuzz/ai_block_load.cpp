// Loads the first computer player's block of a saved game on a fixed game.
// A block is taken whole or leaves the player's parts as they were; a block
// that was taken saves, loads and saves again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "ai/turn/xai.h"
#include "lib/gamebuilder.h"
#include "rules/board/unit.h"
#include "stream_input.h"

namespace {

using namespace Windows;

// Countries 12 (west) and 17 (east); own units 301 and 305, a transport
// and an enemy tank.
XGameData& Game() {
  static std::unique_ptr<XGameData> game = [] {
    std::string error;
    auto g = Tools::GameBuilder()
                 .TextMap(
                     "size 6 6\nterrain\n222\n222\n222\n222\n222\n222\n"
                     "owners\nAAB\nABB\nAAB\nABB\nAAB\nABB\n"
                     "country A 12 \"Twelve\" econ 1 capital 0 0\n"
                     "country B 17 \"Seventeen\" econ 1 capital 3 1\n")
                 .Side(ALIENS, PT_AI)
                 .Build(&error);
    if (!g) std::abort();
    Tools::PlaceUnit(*g, U_LBOT_A, {0, 2})->id = 301;
    Tools::PlaceUnit(*g, U_LBOT_A, {0, 4})->id = 305;
    Tools::PlaceUnit(*g, U_LTRANSP_A, {1, 1});
    Tools::PlaceUnit(*g, U_TANK, {4, 2});
    return g;
  }();
  return *game;
}

std::vector<uint8_t> Save(XAI& ai) {
  XMemoryStream s;
  ai.Save(s);
  return fuzzing::Content(s);
}

bool Load(XAI& ai, const uint8_t* data, size_t size) {
  XMemoryStream in;
  fuzzing::LoadInput(in, data, size);
  return ai.LoadBlock(in, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Quarn::setLogSink(&fuzzing::Quiet);
  static XAI ai(&Game());
  if (!Load(ai, data, size)) return 0;
  const std::vector<uint8_t> first = Save(ai);
  if (!Load(ai, first.data(), first.size())) std::abort();
  if (Save(ai) != first) std::abort();
  return 0;
}
