// The intro movie decoder: arbitrary bytes as a local movie file, opened and
// decoded for a few pictures, rewound and decoded once more.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/media/moviedecoder.h"

namespace {

// Pictures decoded per pass: enough to reach past the first key frame.
constexpr int kPictures = 4;

[[maybe_unused]] const bool gQuietFFmpeg = [] {
  av_log_set_level(AV_LOG_QUIET);
  return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The bytes as a file of their own, named as the process sees it.
  const int fd = memfd_create("movie", 0);
  if (fd < 0) return 0;
  const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  if (written) {
    Quarn::MovieDecoder movie;
    if (movie.open(path) == 0) {
      double seconds = 0;
      for (int i = 0; i < kPictures && movie.next(&seconds); ++i) {
      }
      movie.rewind();
      movie.next(&seconds);
      (void)movie.length();
    }
  }
  close(fd);
  return 0;
}
