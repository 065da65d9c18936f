// The coast surf and the country border band: one quad per segment of the
// map's polylines, the surf moved by its vertex program and four curves.
#include <vector>

#include "effects/geometry/geometryeffect.h"
#include "platform/base/logging.h"
#include "scene/base/vectors.h"
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {

// Turns polylines into strips of quads and hands them to the effect as a built mesh. Both
// InitializeAs methods drop the old mesh, let stripQuads lay out the corners, copy these into
// their own vertex layout and index them with quadIndices. The corner order inner, outer, next
// inner, next outer is shared by stripQuads, kCornerUV, quadIndices and the vertex loops, so a
// change to one needs the same change in the others. The material is set only once the mesh is
// built, and the surf then also gets its curves.
QN_FILE_LOGGER(sStripsLog);

// 16-bit indices: four vertices a quad stay below 65,536.
constexpr size_t kMaxStripQuads = 65535 / 4;

// The texture coordinates of the quad corners: u across, v along.
constexpr float kCornerUV[4][2] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};

struct StripPoint {
  D3DXVECTOR3 inner;
  D3DXVECTOR3 outer;
  D3DXVECTOR3 direction;  // the perpendicular, not normalised after dropping y
};

struct StripQuad {
  D3DXVECTOR3 corners[4];
  D3DXVECTOR3 direction;
};

// The quads of every polyline in order; surf directions run from each point
// to the next, border directions along the chord of its neighbours.
std::vector<StripQuad> stripQuads(const enPolylines& lines, bool surf, float offset, float width,
                                  int followLand, float height) {
  std::vector<StripQuad> quads;
  enSceneHooks* hooks = sceneHooks();
  for (const auto& line : lines) {
    std::vector<D3DXVECTOR3> points(line.begin(), line.end());
    std::vector<StripPoint> strip;
    strip.reserve(points.size());
    for (size_t j = 0; j < points.size(); ++j) {
      const D3DXVECTOR3& p = points[j];
      const D3DXVECTOR3& next = j + 1 < points.size() ? points[j + 1] : p;
      const D3DXVECTOR3& prev = j > 0 ? points[j - 1] : p;
      // The surf looks only ahead, while the border takes the chord past the point, so that the
      // two segments meeting at a bend share one edge. At either end of a border line the point
      // stands in for its missing neighbour, which leaves the direction of the one segment there.
      D3DXVECTOR3 d = surf ? p - next : prev - next;
      D3DXVec3Normalize(&d, &d);
      // A quarter turn in the ground plane. A line along +x gives d = (-1, 0, 0) and c = (0, 0,
      // -1); offset 2 and width 3 then put the inner edge at z - 2 and the outer at z - 5. On a
      // slope c is shorter than 1, so offset and width shrink with it.
      const D3DXVECTOR3 c(-d.z, 0, d.x);
      StripPoint s;
      s.direction = c;
      s.inner = p + c * offset;
      s.inner.y = (followLand ? hooks->fallLevel(s.inner.x, s.inner.z) : p.y) + height;
      s.outer = s.inner + c * width;
      // c has no y part, so without this the outer edge would keep the inner edge's height; the
      // land is sampled again under the outer point.
      if (followLand) s.outer.y = hooks->fallLevel(s.outer.x, s.outer.z) + height;
      strip.push_back(s);
    }
    // Written as k + 1 < size because size - 1 would wrap for an empty line; a line of fewer than
    // two points gives no quad.
    for (size_t k = 0; k + 1 < strip.size(); ++k) {
      // At 16,383 quads the highest index is 65,531. The return drops the rest of this line and
      // the lines after it.
      if (quads.size() == kMaxStripQuads) {
        sStripsLog.error("Strip cut at %zu quads: its 16-bit indices reach no further",
                         kMaxStripQuads);
        return quads;
      }
      quads.push_back({{strip[k].inner, strip[k].outer, strip[k + 1].inner, strip[k + 1].outer},
                       strip[k].direction});
    }
  }
  return quads;
}

// The surf's looping curves (seconds, value), each repeating every 11 s.
struct SurfCurve {
  unsigned long member;
  std::vector<enInterpolator::Key> keys;
};
// X jumps from -16 back to -36 when the cycle restarts. The transparency value is 0 from 6.5 s to
// the end and again at 0 s, so the jump falls where that value is 0.
const SurfCurve kSurfCurves[] = {
    {kMemberDisplacementX, {{0, -36}, {2, -24}, {4, -20}, {5, -18}, {6.5f, -16}, {11, -16}}},
    {kMemberDisplacementY, {{0, 5}, {2, 5}, {5, 18}, {5.2f, 18}, {6.5f, 10}, {11, 10}}},
    {kMemberDisplacementZ, {{0, 10}, {1.5f, 11}, {6.5f, 11}, {11, 11}}},
    {kMemberTransparency, {{0, 0}, {4, 0.2f}, {5.5f, 0.2f}, {6.5f, 0}, {11, 0}}},
};

constexpr int32_t kStripActivityType = 2;

}  // namespace

std::vector<uint16_t> quadIndices(size_t quads) {
  std::vector<uint16_t> indices;
  indices.reserve(quads * 6);
  for (size_t q = 0; q < quads; ++q) {
    // The cast wraps from quad 16,384 on (4 * 16,384 becomes 0), so callers must stay within
    // kMaxStripQuads. Quad 1 gives 5, 4, 6, 5, 6, 7: two triangles sharing the edge 5-6.
    const auto b = static_cast<uint16_t>(4 * q);
    for (int k : {1, 0, 2, 1, 2, 3}) indices.push_back(static_cast<uint16_t>(b + k));
  }
  return indices;
}

bool enGeometryEffect::InitializeAsSurf(const enPolylines& lines, float offset, float width,
                                        const char* skin, int followLand, float height,
                                        float phase) {
  releaseMesh();
  const std::vector<StripQuad> quads = stripQuads(lines, true, offset, width, followLand, height);
  std::vector<enSurfVertex> vertices;
  vertices.reserve(quads.size() * 4);
  for (const StripQuad& q : quads) {
    // Both directions run along the inner edge and point out of the quad: the near corners get
    // back, the far ones ahead.
    const D3DXVECTOR3 back = normalised(q.corners[0] - q.corners[2]);
    const D3DXVECTOR3 ahead = normalised(q.corners[2] - q.corners[0]);
    for (int k = 0; k < 4; ++k) {
      const D3DXVECTOR3& p = q.corners[k];
      const D3DXVECTOR3& t = k < 2 ? back : ahead;
      vertices.push_back(enSurfVertex{.x = p.x,
                                      .y = p.y,
                                      .z = p.z,
                                      .nx = q.direction.x,
                                      .ny = q.direction.y,
                                      .nz = q.direction.z,
                                      .u = kCornerUV[k][0],
                                      .v = kCornerUV[k][1],
                                      .scale = k % 2 ? 1.0f : 0.0f,
                                      .tx = t.x,
                                      .ty = t.y,
                                      .tz = t.z});
    }
  }
  const std::vector<uint16_t> indices = quadIndices(quads.size());
  effectType = EN_EFFECT_TYPE{kSurfEffectType};
  if (!setBuiltMesh(kSurfVertexType, static_cast<uint32_t>(vertices.size()), vertices.data(),
                    static_cast<uint32_t>(indices.size()), indices.data(), kSurfShader, skin))
    return false;
  D3DMATERIAL8 m = ShadingGroup.material;
  InitializeMaterial(&m, 0, 0, 0, 0, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f, 0.3f);
  setMaterialAll(m);
  for (const SurfCurve& c : kSurfCurves) {
    enInterpolator curve;
    curve.mAbsolute = 1;
    curve.mKeyCount = static_cast<uint32_t>(c.keys.size());
    for (size_t k = 0; k < c.keys.size(); ++k) curve.mKeys[k] = c.keys[k];
    // One phase for all four curves keeps movement and transparency in step.
    AddInterpolatorInstance(&curve, c.member, phase);
  }
  ActivityType = kStripActivityType;
  return true;
}

bool enGeometryEffect::InitializeAsBorder(const enPolylines& lines, float offset, float width,
                                          const char* skin, int followLand, float height) {
  releaseMesh();
  const std::vector<StripQuad> quads = stripQuads(lines, false, offset, width, followLand, height);
  std::vector<enBorderMeshVertex> vertices;
  vertices.reserve(quads.size() * 4);
  for (const StripQuad& q : quads)
    for (int k = 0; k < 4; ++k) {
      const D3DXVECTOR3& p = q.corners[k];
      vertices.push_back(enBorderMeshVertex{.x = p.x,
                                            .y = p.y,
                                            .z = p.z,
                                            .r = 0.5f,
                                            .g = 0.5f,
                                            .b = 0.5f,
                                            .a = 0,
                                            .u = kCornerUV[k][0],
                                            .v = kCornerUV[k][1]});
    }
  const std::vector<uint16_t> indices = quadIndices(quads.size());
  effectType = EN_EFFECT_TYPE{kBorderEffectType};
  if (!setBuiltMesh(kBorderVertexType, static_cast<uint32_t>(vertices.size()), vertices.data(),
                    static_cast<uint32_t>(indices.size()), indices.data(), kBorderMeshShader, skin))
    return false;
  D3DMATERIAL8 m = ShadingGroup.material;
  InitializeMaterial(&m, 0, 0, 0, 0, 0, 0, 1, 1, 1);
  setMaterialAll(m);
  return true;
}

}  // namespace Windows
