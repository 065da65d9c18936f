// Land queries on the loaded map: heights, normals, the movement frame, the
// picking ray march and the hex/world geometry.
#include <cmath>

#include "scene/base/hooks.h"
#include "scene/map/map.h"

namespace Windows {

namespace {

constexpr float kAboveLand = 0.2f;
// Multiplied by the direction as given, so a unit direction moves 20 world units a step.
constexpr float kMarchStep = 20.0f;
// Where the picking march gives up.
constexpr float kMarchMinX = -2000.0f, kMarchMaxX = 6000.0f;
constexpr float kMarchMinZ = -6000.0f, kMarchMaxZ = 2000.0f;
// A march whose steps are tiny still ends.
constexpr long kMarchMaxSteps = 1L << 20;
// The drop segment of getFallLevel.
constexpr float kDropTop = 1000.0f, kDropBottom = -1000.0f;

// Truncation toward zero, held to a range an int takes (NaN gives 0).
int truncated(float f) {
  // Converting NaN or a float beyond the int range is undefined in C++, so both are dealt with
  // before the cast.
  if (!(f == f)) return 0;
  constexpr float kLimit = 1.0e9f;
  if (f > kLimit) f = kLimit;
  if (f < -kLimit) f = -kLimit;
  return static_cast<int>(f);
}

}  // namespace

float enMap::heightAt(float x, float z) const {
  if (!mHeightField) return 0.0f;
  // World z is negated because the map's rows run towards negative z while v grows with the row.
  return (*mHeightField)(x / extentX(), -z / extentZ());
}

float enMap::getLandGeometryLevel(float x, float z) const {
  return heightAt(x, z) + kAboveLand;
}

float enMap::getLandLevel(float x, float z) const {
  const float h = heightAt(x, z);
  // The higher of ground and sea counts. With the sea at 0, ground at -3 gives 0.2 and ground at 5
  // gives 5.2.
  return (h > mSeaLevel ? h : mSeaLevel) + kAboveLand;
}

float enMap::getFallLevel(float x, float z, enMeshInstance* model) const {
  D3DXVECTOR3 result(x, getLandLevel(x, z), z);
  const D3DXVECTOR3 from(x, kDropTop, z), to(x, kDropBottom, z);
  D3DXVECTOR3 hit;
  const auto& probe = installedSceneHooks().mapCollisionProbe;
  // The probe is an optional hook. Without one, or when it reports no hit on the vertical segment,
  // the land level worked out above stands.
  if (probe && probe(model, from, to, &hit)) result = hit;
  return result.y;
}

void enMap::GetNormal(D3DXVECTOR3* out, float x, float z) const {
  if (!mHeightField) {
    *out = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    return;
  }
  mHeightField->getNormal(out, x / extentX(), -z / extentZ());
}

void enMap::GetBasis(D3DXVECTOR3* side, D3DXVECTOR3* up, D3DXVECTOR3* forward, float fromX,
                     float fromZ, float toX, float toZ, EN_MOVE_TYPE mode) const {
  // An empty field answers with the up normal, so a frame still comes out before a map is loaded.
  const enHMap empty;
  const enHMap& field = mHeightField ? *mHeightField : empty;
  field.GetBasis(side, up, forward, fromX / extentX(), -fromZ / extentZ(), toX / extentX(),
                 -toZ / extentZ(), mode);
}

void enMap::apiGetIntersectionPoint(D3DXVECTOR3* out, const D3DXVECTOR3* direction,
                                    const D3DXVECTOR3* origin) const {
  *out = *origin;
  // Without motion across the land a ray that does not descend never meets it.
  if (direction->x == 0.0f && direction->z == 0.0f && !(direction->y < 0.0f)) return;
  const D3DXVECTOR3 step = *direction * kMarchStep;
  // The march ends at the first position on or below the land or sea level and does not refine it,
  // so the point can lie up to one step past the surface.
  for (long k = 0; k < kMarchMaxSteps && getLandLevel(out->x, out->z) < out->y; ++k) {
    *out += step;
    // Past the limits the march stops and out keeps the outside position.
    if (out->x < kMarchMinX || out->x > kMarchMaxX || out->z > kMarchMaxZ || out->z < kMarchMinZ)
      return;
  }
}

void enMap::LogicToWorld(D3DXVECTOR3& out, const XPOS& hex, int*) const {
  const float sx = mColumnSpacing, sz = mRowSpacing;
  // With spacings of 3 and 2, hex (2, 4) has its centre at x = 6 + 2 = 8 and z = -(8 + 2) = -10.
  out.x = static_cast<float>(hex.x) * sx + 2.0f * sx / 3.0f;
  out.z = -(static_cast<float>(hex.y) * sz + sz);
  out.y = getLandLevel(out.x, out.z);
}

void enMap::WorldToLogic(XPOS& out, const D3DXVECTOR3& p) const {
  const float sx = mColumnSpacing, sz = mRowSpacing;
  const float dx = p.x - 2.0f * sx / 3.0f, dz = -p.z - sz;
  const float u = dx / sx, v = dz / sz;
  // Hex centres have both coordinates even or both odd, so one candidate of each kind is built and
  // the nearer wins. Taking the offsets of LogicToWorld away from (8, -10) at spacings 3 and 2
  // leaves u = 2, v = 4; the candidates are (2, 4) and (3, 5), and the first has distance 0.
  const int ex = truncated(u + 1.0f) & ~1, ey = truncated(v + 1.0f) & ~1;
  const int ox = truncated(u) | 1, oy = truncated(v) | 1;
  const float ax = dx - sx * static_cast<float>(ex), az = dz - sz * static_cast<float>(ey);
  const float bx = dx - sx * static_cast<float>(ox), bz = dz - sz * static_cast<float>(oy);
  // Distances are compared in world units, so unequal column and row spacings weigh correctly. A
  // tie goes to the odd candidate, and the result is not checked against the map's bounds.
  if (ax * ax + az * az < bx * bx + bz * bz)
    out = XPOS(ex, ey);
  else
    out = XPOS(ox, oy);
}

}  // namespace Windows
