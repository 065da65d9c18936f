// Reads a replay. A replay that is taken must pack back into a packet that
// reads to the same record; a refused one gives a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gamescreen/replayfile.h"
#include "platform/base/files.h"
#include "rules/data/packet.h"
#include "rules/data/stream.h"
#include "stream_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Windows::XMemoryStream in;
  fuzzing::LoadInput(in, data, size);
  Windows::REPLAY_FILE replay;
  std::string error;
  if (!Windows::ReadReplay(&in, replay, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!Quarn::isSafeDataName(replay.map.c_str())) std::abort();
  if (replay.name1.size() >= Windows::REP_NAME_LIMIT ||
      replay.name2.size() >= Windows::REP_NAME_LIMIT)
    std::abort();
  Windows::XPacket packet;
  Windows::PackReplay(replay, packet);
  Windows::REPLAY_FILE again;
  if (!Windows::UnpackReplay(packet, again, &error)) std::abort();
  if (again.map != replay.map || again.history != replay.history ||
      again.countries != replay.countries || again.name1 != replay.name1 ||
      again.name2 != replay.name2)
    std::abort();
  return 0;
}
