// The height field: reading the blob, bilinear heights, slope normals, the
// movement frame, and the segment-triangle tests.
#include "scene/map/hmap.h"

#include <cmath>
#include <cstring>

#include "platform/base/logging.h"
#include "rules/data/stream.h"

namespace Windows {

namespace {

constexpr const char* kAssertFile = "Original_Source/cpp/enHMap";

// Splits a sample coordinate into its cell and the fraction across it. The
// coordinate is first held to one cell beyond the grid (the clamped samples
// give the same heights there), so the conversion never overflows.
void splitCoordinate(float f, int count, int* index, float* fraction) {
  // A coordinate of -1 becomes index -1 with fraction 0, and clampedSample turns that index into
  // the first column or row.
  if (!(f >= -1.0f)) f = -1.0f;  // also NaN
  // With a count of 4, a coordinate of 100 is held to 5, which gives index 5 and fraction 0;
  // clampedSample then answers with sample 3, the last one.
  if (f > static_cast<float>(count) + 1.0f) f = static_cast<float>(count) + 1.0f;
  *index = static_cast<int>(f);  // toward zero
  *fraction = f - static_cast<float>(*index);
}

const D3DXVECTOR3 kUp{0.0f, 1.0f, 0.0f};

}  // namespace

enHMap::~enHMap() {
  delete[] mSamples;
}

HRESULT enHMap::CreateFromMemory(const void* data, unsigned long size) {
  // The old grid goes before the new blob is looked at, so a refused blob leaves an empty field
  // and not the previous heights.
  delete[] mSamples;
  mSamples = nullptr;
  mWidth = mHeight = 0;
  if (!data || size <= kHMapBlobHead) {
    QN_assert_failed("DataSize > 2*sizeof(WORD)", kAssertFile, __LINE__);
    return E_FAIL;
  }
  const auto* bytes = static_cast<const BYTE*>(data);
  const uint32_t w = GetLE<WORD>(bytes), h = GetLE<WORD>(bytes + 2);
  // The 4ull makes the product 64 bits wide, so a large width and height cannot wrap round to
  // match a small size. A 2 x 3 grid needs 4 + 24 = 28 bytes.
  if (w == 0 || h == 0 || size != kHMapBlobHead + 4ull * w * h) {
    QN_assert_failed("DataSize == 2*sizeof(WORD) + Width*Height*sizeof(FLOAT)", kAssertFile,
                     __LINE__);
    return E_FAIL;
  }
  const size_t n = size_t{w} * h;
  mSamples = new float[n];
  for (size_t k = 0; k < n; ++k) mSamples[k] = GetLE<float>(bytes + kHMapBlobHead + 4 * k);
  mWidth = static_cast<int32_t>(w);
  mHeight = static_cast<int32_t>(h);
  return S_OK;
}

// Needs a loaded grid: with a width of 0 the upper clamp would give -1, so the callers test
// mSamples first.
float enHMap::clampedSample(int i, int j) const {
  if (i < 0) i = 0;
  if (i > mWidth - 1) i = mWidth - 1;
  if (j < 0) j = 0;
  if (j > mHeight - 1) j = mHeight - 1;
  return mSamples[i + mWidth * j];
}

float enHMap::operator()(float u, float v) const {
  if (!mSamples) return 0.0f;
  int i, j;
  float tx, tz;
  // Column k sits at u = k / width. With a width of 4, u = 0.375 gives 1.5, halfway between
  // columns 1 and 2.
  splitCoordinate(u * static_cast<float>(mWidth), mWidth, &i, &tx);
  splitCoordinate(v * static_cast<float>(mHeight), mHeight, &j, &tz);
  const float h00 = clampedSample(i, j), h10 = clampedSample(i + 1, j);
  const float h01 = clampedSample(i, j + 1), h11 = clampedSample(i + 1, j + 1);
  return (1 - tz) * ((1 - tx) * h00 + tx * h10) + tz * ((1 - tx) * h01 + tx * h11);
}

void enHMap::getN(D3DXVECTOR3* out, unsigned short i, unsigned short j) const {
  if (!mSamples) {
    *out = kUp;
    return;
  }
  const int r = kHMapNormalReach;
  const float dz = clampedSample(i, j + r) - clampedSample(i, j - r);
  const float dx = clampedSample(i + r, j) - clampedSample(i - r, j);
  // The two vectors span the slope along the rows and along the columns; z is negative because
  // rows run towards negative world z. The order b x a makes the normal point up: with both
  // differences 0 only a positive y remains for positive spacings.
  const D3DXVECTOR3 a{0.0f, dz, -2.0f * r * mCellSpacingZ};
  const D3DXVECTOR3 b{2.0f * r * mCellSpacingX, dx, 0.0f};
  D3DXVECTOR3 n;
  D3DXVec3Cross(&n, &b, &a);
  D3DXVec3Normalize(out, &n);
}

void enHMap::getNormal(D3DXVECTOR3* out, float u, float v) const {
  // Written as a negated range test so that NaN also gets the up vector.
  if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f) || !mSamples) {
    *out = kUp;
    return;
  }
  int i, j;
  float tx, tz;
  splitCoordinate(u * static_cast<float>(mWidth), mWidth, &i, &tx);
  splitCoordinate(v * static_cast<float>(mHeight), mHeight, &j, &tz);
  // Sample indexes past the grid are clamped by getN's reads; keep them in
  // the 16-bit range it takes.
  auto index = [](int k, int count) {
    // Only the upper end needs holding, since u and v are at least 0 here. At u = 1 and a width of
    // 4, indexes 4 and 5 both become 3.
    return static_cast<unsigned short>(k < count - 1 ? k : count - 1);
  };
  D3DXVECTOR3 n00, n01, n10, n11;
  getN(&n00, index(i, mWidth), index(j, mHeight));
  getN(&n01, index(i, mWidth), index(j + 1, mHeight));
  getN(&n10, index(i + 1, mWidth), index(j, mHeight));
  getN(&n11, index(i + 1, mWidth), index(j + 1, mHeight));
  D3DXVECTOR3 sum;
  sum.x = (1 - tz) * ((1 - tx) * n00.x + tx * n10.x) + tz * ((1 - tx) * n01.x + tx * n11.x);
  sum.y = (1 - tz) * ((1 - tx) * n00.y + tx * n10.y) + tz * ((1 - tx) * n01.y + tx * n11.y);
  sum.z = (1 - tz) * ((1 - tx) * n00.z + tx * n10.z) + tz * ((1 - tx) * n01.z + tx * n11.z);
  // Blending unit vectors that differ gives a shorter one, so the length has to be restored.
  D3DXVec3Normalize(out, &sum);
}

void enHMap::GetBasis(D3DXVECTOR3* side, D3DXVECTOR3* up, D3DXVECTOR3* forward, float fromU,
                      float fromV, float toU, float toV, EN_MOVE_TYPE mode) const {
  D3DXVECTOR3 normal = kUp;
  // The slope is taken at the starting point only; the other modes keep the straight up vector.
  if (mode == EN_MOVE_LAND) getNormal(&normal, fromU, fromV);
  MoveBasis(side, up, forward, normal, fromU, fromV, toU, toV, mode);
}

int intersect_RayTriangle(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* v0,
                          const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, D3DXVECTOR3* out) {
  const D3DXVECTOR3 u = *v1 - *v0, v = *v2 - *v0;
  D3DXVECTOR3 n;
  D3DXVec3Cross(&n, &u, &v);
  // A zero cross product means the corners lie on one line or coincide, so there is no plane to
  // meet.
  if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) return -1;
  const D3DXVECTOR3 d = *p1 - *p0, w0 = *p0 - *v0;
  const float a = -D3DXVec3Dot(&n, &w0), b = D3DXVec3Dot(&n, &d);
  // The segment runs parallel to the plane. The value a is 0 only when p0 lies in it, and out is
  // not written in either case.
  if (std::fabs(b) < 1e-8f) return a == 0.0f ? 2 : 0;
  const float r = a / b;
  // r is the share of the way from p0 to p1. For a level triangle at height 0 and a segment from y
  // = 10 to y = -10, r is 0.5. Beyond 0 to 1 the plane is met outside the segment.
  if (r < 0.0f || r > 1.0f) return 0;
  *out = *p0 + d * r;
  const D3DXVECTOR3 w = *out - *v0;
  const float uu = D3DXVec3Dot(&u, &u), uv = D3DXVec3Dot(&u, &v), vv = D3DXVec3Dot(&v, &v);
  const float wu = D3DXVec3Dot(&w, &u), wv = D3DXVec3Dot(&w, &v);
  // This equals minus the squared length of n, which is why degenerate triangles have to leave
  // before the divisions below.
  const float den = uv * uv - uu * vv;
  // s and t say how far along the edges u and v the point lies from v0; it is inside when neither
  // is negative and their sum is at most 1. By then out already holds the plane point, so a result
  // of 0 can still have changed it.
  const float s = (uv * wv - vv * wu) / den;
  if (s < 0.0f || s > 1.0f) return 0;
  const float t = (uv * wu - uu * wv) / den;
  if (t < 0.0f || s + t > 1.0f) return 0;
  return 1;
}

int intersect_RayTriangle2(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* v0,
                           const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, D3DXVECTOR3* out) {
  return intersect_RayTriangle(p0, p1, v0, v1, v2, out);
}

}  // namespace Windows
