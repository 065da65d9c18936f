// The land's height field: a grid of height samples read from the map's
// height-field blob, with bilinear heights, slope normals and the movement
// frame on the slope; and the segment-triangle tests of mesh picking.
#pragma once

#include <cstdint>

#include "dx8/core/d3dx8math.h"
#include "engine/base/resource.h"
#include "scene/base/movebasis.h"

namespace Windows {

// The height-field blob: u16 width W, u16 height H, then W x H little-endian
// floats, row by row.
constexpr uint32_t kHMapBlobHead = 4;
// Samples the normal looks to each side.
constexpr int kHMapNormalReach = 10;

class enHMap : public enResource {
 public:
  enHMap() = default;
  ~enHMap() override;
  enHMap(const enHMap&) = delete;
  enHMap& operator=(const enHMap&) = delete;

  HRESULT CreateCopy(enResource**) override { return S_OK; }
  HRESULT grDestroyDeviceObjects(int) override { return S_OK; }
  HRESULT grCreateDeviceObjects(int) override { return S_OK; }
  HRESULT grReleaseDeviceObjects() override { return S_OK; }
  HRESULT grRestoreDeviceObjects() override { return S_OK; }

  // Reads the blob. A blob shorter than its head, with a width or height of
  // 0, or whose size is not 4 + 4 x W x H is refused with an assertion line
  // and E_FAIL; the field is then empty (every query answers 0 or up).
  HRESULT CreateFromMemory(const void* data, unsigned long size);
  // The interpolated height at the normalised position: u = 0 is the first
  // column, u = 1 one width further; v likewise for rows. Outside the grid
  // the edge samples hold. 0 while empty.
  float operator()(float u, float v) const;
  // The normal at sample (i, j) by central differences ten samples to each
  // side (indexes clamped to the grid). Up while empty.
  void getN(D3DXVECTOR3* out, unsigned short i, unsigned short j) const;
  // The bilinear blend of the four sample normals around (u, v), normalised;
  // (0, 1, 0) when u or v lies outside [0, 1].
  void getNormal(D3DXVECTOR3* out, float u, float v) const;
  // A movement frame from (fromU, fromV) towards (toU, toV); see EN_MOVE_TYPE
  // for the up vector. Equal points give a zero forward and side.
  void GetBasis(D3DXVECTOR3* side, D3DXVECTOR3* up, D3DXVECTOR3* forward, float fromU, float fromV,
                float toU, float toV, EN_MOVE_TYPE mode) const;
  // Nothing to do.
  void modifyGeometry() {}

  int32_t width() const { return mWidth; }
  int32_t height() const { return mHeight; }
  float sample(int i, int j) const { return mSamples[i + mWidth * j]; }

  float* mSamples = nullptr;  // new[], row by row
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  // World distance between samples; only the normals use them.
  float mCellSpacingX = 0;
  float mCellSpacingZ = 0;

 private:
  float clampedSample(int i, int j) const;
};

// Where the segment p0-p1 meets the triangle v0 v1 v2: 1 with the point in
// out, 0 when it misses, 2 when it lies in the triangle's plane, -1 for a
// degenerate triangle.
int intersect_RayTriangle(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* v0,
                          const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, D3DXVECTOR3* out);
int intersect_RayTriangle2(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* v0,
                           const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, D3DXVECTOR3* out);

}  // namespace Windows
