// Shapes built from points: territory markers and movement highlights, the
// selection ring, the river, and the quad grid laid on the land.
#include <cmath>
#include <cstring>
#include <vector>

#include "effects/geometry/geometryeffect.h"
#include "platform/base/logging.h"
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {

// Builds three meshes of coloured, textured quads: a square per hex, a flat band round the node
// and a strip between two banks. Each builder drops the old mesh, fills arrays of vertices and
// 16-bit indices and hands both to setBuiltMesh; the glowing material and the ring's source copy
// come after that call because they need the mesh it set. generateGridFromQuad stands apart: it
// writes into buffers its caller must have sized and takes its heights from the scene hooks. The
// river calls it with one cell per segment, while the squares and the band write their vertices
// themselves.
QN_FILE_LOGGER(sShapesLog);

constexpr const char* kAssertFile = "Original_Source/cpp/enEffects";
// 16-bit indices: four vertices a quad stay below 65,536.
constexpr uint32_t kMaxQuads = 65535 / 4;
constexpr float kTwoPi = 6.2831855f;
// The marker's texture is inset so that the skin's edge is not sampled.
constexpr float kMarkerInset = 0.05f;
constexpr float kRiverColour = 0.5f;
constexpr EN_MATERIAL_TYPE kRiverMaterialType = 16;
constexpr uint32_t kRiverRampVertices = 8;
// Three points make two segments of four vertices, just the eight that each alpha ramp writes;
// fewer would index outside the vertex array.
constexpr size_t kMinRiverPoints = 3;

// Starts from a copy of base, so whatever InitializeMaterial does not set keeps its value.
D3DMATERIAL8 glowingMaterial(const D3DMATERIAL8& base) {
  D3DMATERIAL8 m = base;
  InitializeMaterial(&m, 0, 0, 0, 0, 0, 0, 1, 1, 1);
  return m;
}

}  // namespace

// Corners 0 and 1 bound the first row, 2 and 3 the last. Each row is found by interpolating down
// both sides, then across between them. Bytes other than position and texture coordinates keep
// what they held, so the caller fills in normal and colour.
void generateGridFromQuad(const void* quad, void* vertices, EN_VB_TYPE vbType, void* indices,
                          EN_IB_TYPE, uint32_t firstVertex, uint32_t rows, uint32_t columns) {
  // An unknown type has no layout to read, and zero rows or columns would divide by zero below;
  // the buffers then stay unwritten.
  if (vbType >= kVertexTypeCount || rows == 0 || columns == 0) return;
  const enBufferUsage& u = enVertexBuffer::UsageSpecifiers[vbType];
  const size_t stride = u.stride;
  // The position offset is counted in 4-byte units, the texture coordinate offset in bytes.
  const size_t positionAt = size_t{u.positionOffset} * 4;
  const size_t uvAt = u.last;
  const auto* corners = static_cast<const unsigned char*>(quad);
  D3DXVECTOR3 p[4];
  float t[4][2];
  for (int k = 0; k < 4; ++k) {
    std::memcpy(&p[k], corners + k * stride + positionAt, sizeof p[k]);
    std::memcpy(t[k], corners + k * stride + uvAt, sizeof t[k]);
  }
  enSceneHooks* hooks = sceneHooks();
  auto* out = static_cast<unsigned char*>(vertices);
  for (uint32_t r = 0; r <= rows; ++r) {
    const float s = static_cast<float>(r) / static_cast<float>(rows);
    const D3DXVECTOR3 a = p[0] + (p[2] - p[0]) * s, b = p[1] + (p[3] - p[1]) * s;
    const float ta[2] = {t[0][0] + (t[2][0] - t[0][0]) * s, t[0][1] + (t[2][1] - t[0][1]) * s};
    const float tb[2] = {t[1][0] + (t[3][0] - t[1][0]) * s, t[1][1] + (t[3][1] - t[1][1]) * s};
    for (uint32_t c = 0; c <= columns; ++c) {
      const float f = static_cast<float>(c) / static_cast<float>(columns);
      D3DXVECTOR3 position = a + (b - a) * f;
      // The interpolated height is replaced here, so the y of the corners has no effect on the
      // result.
      position.y = hooks->fallLevel(position.x, position.z) + kLaidHeight;
      const float uv[2] = {ta[0] + (tb[0] - ta[0]) * f, ta[1] + (tb[1] - ta[1]) * f};
      unsigned char* v = out + (size_t{r} * (columns + 1) + c) * stride;
      std::memcpy(v + positionAt, &position, sizeof position);
      std::memcpy(v + uvAt, uv, sizeof uv);
    }
  }
  auto* index = static_cast<uint16_t*>(indices);
  for (uint32_t q = 0; q < rows * columns; ++q) {
    // A row has one vertex more than it has cells, so q / columns skips the last vertex of each
    // earlier row. With 2 columns and firstVertex 0, cell 2 starts at vertex 3 and gives (3, 6, 7)
    // and (3, 7, 4).
    const uint32_t v = q + q / columns + firstVertex;
    const uint32_t cell[6] = {v, v + columns + 1, v + columns + 2, v, v + columns + 2, v + 1};
    // The cast keeps only the low 16 bits, so the caller must keep firstVertex plus the grid's
    // vertices within 65,536.
    for (uint32_t k : cell) *index++ = static_cast<uint16_t>(k);
  }
}

bool enGeometryEffect::InitializeAsTerritoryMarker(
    const std::list<enSimpleEffectsContainerData>& hexes, float size, const char* skin,
    int followLand, float height) {
  releaseMesh();
  if (hexes.empty()) QN_assert_failed("PointsNumber != 0", kAssertFile, __LINE__);
  uint32_t n = static_cast<uint32_t>(std::min<size_t>(hexes.size(), kMaxQuads));
  if (n < hexes.size())
    sShapesLog.error("Marker cut at %u hexes: its 16-bit indices reach no further", n);
  // The corners follow the zigzag order quadIndices expects, two at -x and then two at +x. A size
  // of 10 puts them 5 units either side of the hex.
  const float h = size / 2;
  // Corner offsets in x and z and their texture coordinates.
  const float corner[4][4] = {{-h, h, kMarkerInset, kMarkerInset},
                              {-h, -h, kMarkerInset, 1 - kMarkerInset},
                              {h, h, 1 - kMarkerInset, kMarkerInset},
                              {h, -h, 1 - kMarkerInset, 1 - kMarkerInset}};
  std::vector<enBorderMeshVertex> vertices;
  vertices.reserve(size_t{n} * 4);
  enSceneHooks* hooks = sceneHooks();
  auto hex = hexes.begin();
  for (uint32_t q = 0; q < n; ++q, ++hex) {
    const D3DXVECTOR3& at = hex->position;
    for (const auto& k : corner) {
      const float x = at.x + k[0], z = at.z + k[1];
      // The land is sampled at each corner, not once per hex, so a square tilts with the slope;
      // without followLand all four corners share the hex's own height.
      const float y = (followLand ? hooks->fallLevel(x, z) : at.y) + height;
      vertices.push_back(enBorderMeshVertex{.x = x,
                                            .y = y,
                                            .z = z,
                                            .r = hex->colour[0],
                                            .g = hex->colour[1],
                                            .b = hex->colour[2],
                                            .a = hex->colour[3],
                                            .u = k[2],
                                            .v = k[3]});
    }
  }
  const std::vector<uint16_t> indices = quadIndices(n);
  effectType = EN_EFFECT_TYPE{kTerritoryMarkerEffectType};
  if (!setBuiltMesh(kBorderVertexType, 4 * n, vertices.data(), 6 * n, indices.data(),
                    kBorderMeshShader, skin))
    return false;
  // Read after setBuiltMesh, so that the material copied is that of the batch prepared for the new
  // mesh.
  setMaterialAll(glowingMaterial(ShadingGroup.material));
  return true;
}

bool enGeometryEffect::InitializeAsRing(float radius, float width, float segmentLength,
                                        const char* skin, const float colour[4]) {
  releaseMesh();
  // The quotient in single precision, as the segment count was always taken.
  const float quotient = radius * kTwoPi / segmentLength;
  uint32_t n = 0;
  // A zero segmentLength makes the quotient infinite or NaN; that, or a quotient below 1, leaves n
  // at 0 and builds a mesh without quads.
  if (std::isfinite(quotient) && quotient >= 1) {
    // The cap comes before the cast, since converting a float too large for uint32_t is undefined.
    n = quotient >= static_cast<float>(kMaxQuads) ? kMaxQuads
                                                  : static_cast<uint32_t>(std::floor(quotient));
  }
  // Dividing the full turn by the whole count closes the ring, so segments come out a little
  // longer than asked: radius 10 and length 2 give 31 quads of about 2.03 each.
  const float step = n ? kTwoPi / static_cast<float>(n) : 0.0f;
  const float inner = radius, outer = radius + width;
  std::vector<enBorderMeshVertex> vertices;
  vertices.reserve(size_t{n} * 4);
  std::vector<uint16_t> indices;
  indices.reserve(size_t{n} * 6);
  for (uint32_t i = 0; i < n; ++i) {
    const float a = static_cast<float>(i) * step, b = static_cast<float>(i + 1) * step;
    const float corner[4][4] = {
        {a, inner, 0, 0}, {a, outer, 1, 0}, {b, outer, 1, 1}, {b, inner, 0, 1}};
    for (const auto& k : corner)
      vertices.push_back(enBorderMeshVertex{.x = std::cos(k[0]) * k[1],
                                            .y = 0,
                                            .z = std::sin(k[0]) * k[1],
                                            .r = colour[0],
                                            .g = colour[1],
                                            .b = colour[2],
                                            .a = colour[3],
                                            .u = k[2],
                                            .v = k[3]});
    const auto base = static_cast<uint16_t>(4 * i);
    // These corners go round the quad instead of zigzag, so quadIndices would not cover it and the
    // ring writes its own two triangles.
    for (int k : {0, 2, 1, 0, 3, 2}) indices.push_back(static_cast<uint16_t>(base + k));
  }
  if (!setBuiltMesh(kBorderVertexType, 4 * n, vertices.data(), 6 * n, indices.data(),
                    kBorderMeshShader, skin))
    return false;
  enResource* copy = nullptr;
  // The copy keeps the flat shape, so laying the ring again does not build on heights from an
  // earlier place. If copying fails, the source stays null and the ring still counts as built.
  if (mMesh->vertexBuffer->CreateCopy(&copy) >= 0)
    mSourceVertices = static_cast<enVertexBuffer*>(copy);
  return true;
}

bool enGeometryEffect::InitializeAsRiver(const std::vector<D3DXVECTOR3>& left,
                                         const std::vector<D3DXVECTOR3>& right, const char* skin) {
  releaseMesh();
  // The left bank sets the segment count and surplus right points are ignored. The test also keeps
  // left.size() - 1 from wrapping on an empty bank.
  if (left.size() < kMinRiverPoints || right.size() < left.size()) {
    sShapesLog.error(
        "River refused: banks of %zu and %zu points (at least %zu each, the right bank no "
        "shorter than the left)",
        left.size(), right.size(), kMinRiverPoints);
    return false;
  }
  const auto n = static_cast<uint32_t>(std::min<size_t>(left.size() - 1, kMaxQuads));
  if (n < left.size() - 1)
    sShapesLog.error("River cut at %u segments: its 16-bit indices reach no further", n);
  std::vector<enBorderMeshVertex> vertices(size_t{n} * 4);
  std::vector<uint16_t> indices(size_t{n} * 6);
  for (uint32_t i = 0; i < n; ++i) {
    const D3DXVECTOR3* bank[4] = {&left[i], &right[i], &left[i + 1], &right[i + 1]};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    enBorderMeshVertex quad[4];
    for (int k = 0; k < 4; ++k)
      quad[k] = enBorderMeshVertex{
          .x = bank[k]->x, .y = bank[k]->y, .z = bank[k]->z, .u = uv[k][0], .v = uv[k][1]};
    // One cell gives the four corners back in the same order, now at land height, with indices
    // already offset by 4 * i.
    generateGridFromQuad(quad, &vertices[size_t{i} * 4], kBorderVertexType, &indices[size_t{i} * 6],
                         kShortIndexType, 4 * i, 1, 1);
    for (uint32_t k = 0; k < 4; ++k) {
      enBorderMeshVertex& v = vertices[size_t{i} * 4 + k];
      v.nx = 0, v.ny = 1, v.nz = 0;
      v.r = v.g = v.b = kRiverColour;
      v.a = 1;
    }
  }
  // The ends fade in and out; the start ramp is written last. The values
  // run past 0 ... 1 as they always did.
  for (uint32_t k = 0; k < kRiverRampVertices; ++k)
    vertices[4 * n - kRiverRampVertices + k].a = 1.0f - static_cast<float>(k) / 2;
  // Writes 0, 0.5, 1 and so on up to 3.5. With only two segments both ramps cover the same eight
  // vertices, and this one wins.
  for (uint32_t k = 0; k < kRiverRampVertices; ++k) vertices[k].a = static_cast<float>(k) / 2;
  if (!setBuiltMesh(kBorderVertexType, 4 * n, vertices.data(), 6 * n, indices.data(),
                    kBorderMeshShader, skin))
    return false;
  setMaterialAll(glowingMaterial(ShadingGroup.material));
  effectType = EN_EFFECT_TYPE{kRiverEffectType};
  setMaterialTypeAll(kRiverMaterialType);
  return true;
}

}  // namespace Windows
