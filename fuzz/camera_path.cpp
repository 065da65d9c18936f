// The camera path file: arbitrary bytes read as "camPath.txt" lines, for the
// E and J keys (complete lines up to the first bad one) and for Q (the last
// complete line). Every pose read holds only finite numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "scene/camera/campath.h"

namespace {

void checkFinite(const Windows::enCameraPose& pose) {
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(pose.matrix.m[i / 4][i % 4])) std::abort();
  if (!std::isfinite(pose.time)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  bytes.push_back(0);  // fmemopen needs a non-empty buffer
  std::FILE* file = fmemopen(bytes.data(), size ? size : 1, "r");
  if (!file) return 0;
  std::vector<Windows::enCameraPose> poses;
  Windows::readCameraPath(file, &poses);
  if (poses.size() > Windows::kCameraPathMaxPoses) std::abort();
  for (const Windows::enCameraPose& p : poses) checkFinite(p);
  std::rewind(file);
  Windows::enCameraPose last;
  if (Windows::lastCameraPose(file, &last)) checkFinite(last);
  std::fclose(file);
  return 0;
}
