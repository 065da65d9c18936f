// The streamed music player: arbitrary bytes as an Ogg file, opened, started
// (which decodes its first two blocks into the source's buffers) and stopped,
// on OpenAL Soft's null output.
#include <AL/al.h>
#include <AL/alc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/media/oggplayer.h"

namespace {

// One device and context for the run, and one player (its thread) reused.
Quarn::DirectOggPlayer& player() {
  static Quarn::DirectOggPlayer* made = [] {
    setenv("ALSOFT_DRIVERS", "null", 1);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) std::abort();
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) std::abort();
    return new Quarn::DirectOggPlayer;
  }();
  return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  Quarn::DirectOggPlayer& music = player();
  const int fd = memfd_create("music", 0);
  if (fd < 0) return 0;
  if (size == 0 || write(fd, data, size) == static_cast<ssize_t>(size)) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    try {
      if (music.openFile(path) == 1) {
        music.startPlaying();
        (void)music.getPosition();
        music.stopPlaying();
      }
    } catch (const std::string&) {
      // Refused: the player holds no file.
    }
  }
  close(fd);
  return 0;
}
