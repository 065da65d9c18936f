// Pictures of the demo archive as the build writes them: the size a TGA
// header gives.
#pragma once

#include <utility>

#include "engine/resource/datarchive.h"

namespace uitest {

// The TGA header's width and height of a picture in the archive; (-1, -1)
// when the archive lacks it.
inline std::pair<int, int> archivedSize(Windows::enFileSystemManager& archive, const char* name) {
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  if (archive.FindResourceA(name, &bytes, &size) != 0 || bytes == nullptr) return {-1, -1};
  std::pair<int, int> wh{-1, -1};
  if (size >= 18) wh = {bytes[12] | bytes[13] << 8, bytes[14] | bytes[15] << 8};
  delete[] bytes;
  return wh;
}

}  // namespace uitest
