// A packet with only its first items: an older or truncated file of a reader.
#pragma once

#include <vector>

#include "rules/data/packet.h"

namespace gamescreentest {

// The first `items` items of `from` (which loses them) in a new packet.
inline void CutPacket(Windows::XPacket& from, int items, Windows::XPacket& out) {
  for (int i = 0; i < items && from.GetCount() > 0; ++i) {
    const auto& item = from.Items().front();
    out.PackData(item.type, item.data.data(), item.size());
    std::vector<Windows::BYTE> scratch(item.data.size() + 1);
    int size = 0;
    from.UnpackData(item.type, scratch.data(), static_cast<int>(scratch.size()), &size);
  }
}

}  // namespace gamescreentest
