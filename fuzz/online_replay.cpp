// XClientStorage::RestoreReplay on an arbitrary file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "online/store/clientstorage.h"
#include "online_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzzing::EnterStoreFolder();
  fuzzing::PutFile("replay.rep", data, size);
  Windows::REPLAY_DATA replay;
  if (Windows::Online::XClientStorage::RestoreReplay("replay.rep", replay)) {
    // A whole replay holds at least its header and two sized streams.
    if (size < 32 + 8 + static_cast<size_t>(replay.stream1.Size() + replay.stream2.Size()))
      std::abort();
  }
  return 0;
}
