// Reading and writing the lines of the camera path file.
#include "scene/camera/campath.h"

#include <cmath>
#include <cstring>

namespace Windows {

bool parseCameraPose(const char* line, enCameraPose* out) {
  float v[kCameraPathValues];
  const int n =
      std::sscanf(line, kCameraPathLineFormat, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                  &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16]);
  if (n != kCameraPathValues) return false;
  for (float f : v)
    if (!std::isfinite(f)) return false;
  for (int i = 0; i < 16; ++i) out->matrix.m[i / 4][i % 4] = v[i];
  out->time = v[16];
  return true;
}

namespace {

// The next line, up to the cap; false at the end of the file. A longer line
// is read to its end and reported as too long.
bool nextLine(std::FILE* file, char (&line)[kCameraPathMaxLine + 2], bool* tooLong) {
  if (!std::fgets(line, sizeof line, file)) return false;
  const size_t length = std::strlen(line);
  *tooLong = length == sizeof line - 1 && line[length - 1] != '\n';
  if (*tooLong)
    for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
    }
  return true;
}

}  // namespace

void readCameraPath(std::FILE* file, std::vector<enCameraPose>* out) {
  char line[kCameraPathMaxLine + 2];
  bool tooLong = false;
  enCameraPose pose;
  while (out->size() < kCameraPathMaxPoses && nextLine(file, line, &tooLong)) {
    if (tooLong || !parseCameraPose(line, &pose)) return;
    out->push_back(pose);
  }
}

bool lastCameraPose(std::FILE* file, enCameraPose* out) {
  char line[kCameraPathMaxLine + 2];
  bool tooLong = false, found = false;
  enCameraPose pose;
  while (nextLine(file, line, &tooLong))
    if (!tooLong && parseCameraPose(line, &pose)) {
      *out = pose;
      found = true;
    }
  return found;
}

void writeCameraPose(std::FILE* file, const D3DXMATRIX& m, float time) {
  std::fprintf(file, kCameraPathLineFormat, m._11, m._12, m._13, m._14, m._21, m._22, m._23, m._24,
               m._31, m._32, m._33, m._34, m._41, m._42, m._43, m._44, time);
}

}  // namespace Windows
