// XPacket::UnpackFromStream on arbitrary bytes, then the item operations on
// whatever arrived.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "rules/data/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  Windows::XMemoryStream stream;
  stream.Write(data, static_cast<int>(size));
  stream.Seek(0, Windows::XSEEK_BEGIN);
  Windows::XPacket packet;
  packet.UnpackFromStream(&stream);
  packet.GetError();

  // Store what arrived and read it back: the count must survive.
  Windows::XMemoryStream again;
  const int count = packet.GetCount();
  const int status = packet.GetStatus();
  if (packet.PackToStream(&again)) {
    again.Seek(0, Windows::XSEEK_BEGIN);
    Windows::XPacket copy;
    copy.UnpackFromStream(&again);
    if (copy.GetCount() != count) std::abort();
    (void)status;
  }

  char buffer[64];
  Windows::PACKET_TYPES type;
  while (packet.GetTopDataType(&type)) {
    if (type == Windows::PT_DATA) {
      void* block = nullptr;
      int n = 0;
      if (packet.Pop(&block, &n)) std::free(block);
    } else {
      packet.UnpackData(type, buffer, sizeof(buffer), nullptr);
    }
  }
  return 0;
}
