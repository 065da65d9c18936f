// The camera path file "camPath.txt" of the developer keys: one camera pose a
// line, the 16 values of the world matrix row by row and a time value.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

#include "dx8/core/d3dx8math.h"

namespace Windows {

inline constexpr const char* kCameraPathFile = "camPath.txt";
inline constexpr const char* kCameraPathLineFormat =
    "%f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f\n";
inline constexpr int kCameraPathValues = 17;
// A line longer than this is not a complete line; no more poses are read.
inline constexpr size_t kCameraPathMaxLine = 1024;
inline constexpr size_t kCameraPathMaxPoses = 100000;

struct enCameraPose {
  D3DXMATRIX matrix;
  float time = 0;

  D3DXVECTOR3 position() const { return D3DXVECTOR3(matrix._41, matrix._42, matrix._43); }
  D3DXVECTOR3 forward() const { return D3DXVECTOR3(matrix._31, matrix._32, matrix._33); }
};

// One line into a pose: true when it holds 17 finite numbers.
bool parseCameraPose(const char* line, enCameraPose* out);
// The complete lines of an open file from its position, in order, up to the
// first incomplete line (fewer than 17 numbers, a value that is not finite,
// or longer than the line cap) or the end; at most kCameraPathMaxPoses.
void readCameraPath(std::FILE* file, std::vector<enCameraPose>* out);
// The last complete line of an open file from its position to its end
// (incomplete lines between are passed over); false when there is none.
bool lastCameraPose(std::FILE* file, enCameraPose* out);
// One line with a matrix and a time value.
void writeCameraPose(std::FILE* file, const D3DXMATRIX& matrix, float time);

}  // namespace Windows
