// The music playlist: arbitrary text read as playlist entries, then a few
// controller updates that cycle through what was stored (no player is made).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/sound/soundcontroller.h"

namespace {

Windows::macMusic* noMusic(const char*, unsigned long) {
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A playlist is one settings value; longer texts only cost time.
  if (size > 4096) return 0;
  Windows::enSoundController::setMusicMaker(noMusic);
  const std::string text(reinterpret_cast<const char*>(data), size);
  Windows::enSoundController controller;
  controller.addPlayListEntry(text.c_str());
  controller.addPlayListEntry(text.c_str() + size / 2);
  for (int i = 0; i < 4; ++i) controller.apiUpdate(0.1f);
  controller.flushPlayList();
  return 0;
}
