// Loads the second-generation computer player's block of a saved game. A
// block is taken whole or leaves the player with no plans; a block that was
// taken saves again to bytes that load the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "ai2/strategy/ai2manager.h"
#include "ai2/core/ai2seams.h"
#include "ai2/xai2.h"
#include "lib/gamebuilder.h"
#include "stream_input.h"

namespace {

// Reads a first-generation block: a group count and that many words.
bool SkipFirstGeneration(Windows::XGameData*, Windows::XStream& s) {
  int32_t groups = 0;
  if (!Windows::ReadLE(&s, &groups) || groups < 0 || groups > 1000) return false;
  for (int32_t i = 0; i < groups; ++i) {
    int32_t word = 0;
    if (!Windows::ReadLE(&s, &word)) return false;
  }
  return true;
}

Windows::XGameData& Game() {
  static std::unique_ptr<Windows::XGameData> game = [] {
    std::string error;
    auto g = Tools::GameBuilder()
                 .TextMap("size 4 4\ncountry A 1 \"Ashore\" econ 1 capital 0 0\n"
                          "terrain\n22\n22\n22\n22\nowners\nAA\nAA\nAA\nAA\n")
                 .Side(Windows::ALIENS, Windows::PT_AI)
                 .Build(&error);
    if (!g) std::abort();
    return g;
  }();
  return *game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Windows::XMemoryStream in;
  fuzzing::LoadInput(in, data, size);
  Windows::SetSkipFirstGenerationBlockHook((size & 1) ? &SkipFirstGeneration : nullptr);

  Windows::XAI2 ai(&Game());
  ai.Load(in);
  Windows::XMemoryStream saved;
  ai.Save(saved);
  saved.Seek(0, Windows::XSEEK_BEGIN);
  Windows::XAI2 again(&Game());
  again.Load(saved);
  if (ai.GetManager()->GetPlans().size() != again.GetManager()->GetPlans().size()) std::abort();
  return 0;
}
