// Loads the second-generation computer player's block of a saved game. A
// block is taken whole or leaves the player with no plans; a block that was
// taken saves, loads and saves again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "ai2/core/hooks.h"
#include "lib/ai2blockcheck.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Quarn::setLogSink(&fuzzing::Quiet);
  Windows::Ai2Hooks hooks;
  if (size & 1) hooks.skipFirstGenerationBlock = &SkipFirstGeneration;
  Windows::ScopedAi2Hooks installed(std::move(hooks));
  if (!Tools::CheckAi2Block(data, size).stable) std::abort();
  return 0;
}
