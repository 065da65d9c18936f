// Water surfaces: the grid over a quad with the dry cells left out, the
// animated water textures and the drawing; the pipe water solver.
#include "scene/water/water.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "engine/device/texture.h"
#include "engine/resource/resourcemanager.h"
#include "platform/base/logging.h"
#include "scene/map/map.h"
#include "scene/node/boundingbox.h"
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {

// One vertex of the surface, as the buffer holds it.
struct WaterVertex {
  // Twelve floats, 48 bytes. The three uv pairs are, in order, the repeating water texture, the
  // place on the whole land, and the place within this quad from 0 to 1; Init fills them for the
  // corners.
  float position[3];
  float normal[3];
  float uv[3][2];
};
// updateGeometry casts the locked buffer to WaterVertex, so a size that differs from the buffer's
// would make it write into the wrong vertices.
static_assert(sizeof(WaterVertex) == kWaterVertexSize);

float* floatsAt(void* base, size_t byteOffset) {
  return reinterpret_cast<float*>(static_cast<unsigned char*>(base) + byteOffset);
}
const float* floatsAt(const void* base, size_t byteOffset) {
  return reinterpret_cast<const float*>(static_cast<const unsigned char*>(base) + byteOffset);
}

// The reference from the cache passes to the caller, who must release it. A resource that is not a
// texture is released here and null is returned.
enTexture* cachedTexture(const char* name) {
  enResourceManager* cache = engineResources();
  if (!cache) return nullptr;
  enResource* found = nullptr;
  cache->GetResource(name, &found, 0, true);
  auto* texture = dynamic_cast<enTexture*>(found);
  if (!texture && found) found->Release();
  return texture;
}

int waterShading() {
  return enEngine::theEngine ? enEngine::theEngine->mParams.WaterShading : 0;
}

}  // namespace

// Writes (rows + 1) * (columns + 1) vertices by blending the four quad corners, then two triangles
// for each cell that is not dry. Corners 0 and 1 are the ends of the first row, 2 and 3 those of
// the last. skipped returns the number of indices left out, not the number of cells.
void generateGridFromQuad2(const void* quad, void* vertices, EN_VB_TYPE vertexType, void* indices,
                           EN_IB_TYPE, int firstIndex, unsigned long rows, unsigned long columns,
                           int* skipped, const enMap* map) {
  const enBufferUsage& u =
      enVertexBuffer::UsageSpecifiers[std::min<EN_VB_TYPE>(vertexType, kVertexTypeCount - 1)];
  const size_t size = u.stride;
  // positionOffset counts floats and is turned into bytes here, while u.last is used as a byte
  // offset as it stands.
  const size_t position = u.positionOffset * sizeof(float);
  const size_t uv = u.last;
  const float* q[4];
  for (int k = 0; k < 4; ++k) q[k] = floatsAt(quad, k * size);
  // Everything from uv to the end of the vertex is blended as float pairs: a 48-byte vertex with
  // uv at byte 24 has 3 of them.
  const size_t pairs = (size - uv) / (2 * sizeof(float));
  for (unsigned long r = 0; r <= rows; ++r) {
    // The division is guarded because the loops include the end value and so run once even for
    // zero rows or columns.
    const float tr = rows ? static_cast<float>(r) / rows : 0.0f;
    for (unsigned long c = 0; c <= columns; ++c) {
      const float tc = columns ? static_cast<float>(c) / columns : 0.0f;
      unsigned char* v = static_cast<unsigned char*>(vertices) + (r * (columns + 1) + c) * size;
      auto lerp = [&](size_t offset, int n, float* out) {
        for (int k = 0; k < n; ++k) {
          const float a0 = floatsAt(q[0], offset)[k], a1 = floatsAt(q[1], offset)[k];
          const float a2 = floatsAt(q[2], offset)[k], a3 = floatsAt(q[3], offset)[k];
          // Blends down the left and right edges first, then across between them. With 0 on the
          // left and 8 on the right, tc of 0.25 gives 2.
          const float left = a0 + (a2 - a0) * tr;
          const float right = a1 + (a3 - a1) * tr;
          out[k] = left + (right - left) * tc;
        }
      };
      float* p = floatsAt(v, position);
      lerp(position, 3, p);
      // The blended height is replaced by that of corner 0, so the whole grid is level whatever
      // the other corners say.
      p[1] = floatsAt(q[0], position)[1];
      lerp(uv, static_cast<int>(pairs * 2), floatsAt(v, uv));
      float* n = floatsAt(v, kWaterNormalOffset);
      n[0] = 0;
      n[1] = 1;
      n[2] = 0;
    }
  }
  auto* out = static_cast<uint16_t*>(indices);
  *skipped = 0;
  const unsigned long cells = rows * columns;
  for (unsigned long cell = 0; cell < cells; ++cell) {
    // Each row has one more vertex than cells, so the row number is added to the cell number. With
    // 8 columns, cell 8 is the first of row 1 and starts at vertex 9; its corners are 9, 18, 19
    // and 10.
    const unsigned long s = cell + cell / columns + static_cast<unsigned long>(firstIndex);
    const unsigned long corners[4] = {s, s + columns + 1, s + columns + 2, s + 1};
    const unsigned long six[6] = {s, s + columns + 1, s + columns + 2, s, s + columns + 2, s + 1};
    // The write position falls back by what was skipped, so a cell after a dry one overwrites the
    // dry one's indices and the list has no gaps. With one dry cell before it, cell 3 goes to
    // index 12, not 18. Entries past the final count are leftovers that must not be drawn.
    uint16_t* at = out + 6 * cell - *skipped;
    for (int k = 0; k < 6; ++k) at[k] = static_cast<uint16_t>(six[k]);
    if (!map) continue;
    // A cell is dry only if the land at all four corners is strictly above sea level. One corner
    // at or below it keeps the cell, so the water reaches under the shoreline. Without a map every
    // cell is kept.
    bool dry = true;
    for (unsigned long corner : corners) {
      // firstIndex is taken off again because vertices points at the first vertex of this grid,
      // while the indices count from firstIndex.
      const float* p =
          floatsAt(static_cast<unsigned char*>(vertices) + (corner - firstIndex) * size, position);
      if (!(map->getLandGeometryLevel(p[0], p[2]) > map->mSeaLevel)) dry = false;
    }
    if (dry) *skipped += 6;
  }
}

enWaterSurface::enWaterSurface(const enMap* map) : mMap(map) {
  setClassID(ENCLASS_WATERSURFACE);
  if (map) ShadingGroup.material = map->mWaterMaterial;
  InitializeMaterial(&ShadingGroup.material, 0, 0, 0, 1, 1, 1, 0, 0, 0);
}

// mBase is not released here, because the surface holds no counted reference to it, unlike the two
// textures from cachedTexture.
enWaterSurface::~enWaterSurface() {
  SAFE_RELEASE(mFirst);
  SAFE_RELEASE(mSecond);
  dropGeometry();
}

void enWaterSurface::dropGeometry() {
  SAFE_RELEASE(mVertexBuffer);
  SAFE_RELEASE(mIndexBuffer);
}

void enWaterSurface::Initialize(float level, float cellWidth, float cellHeight, int column, int row,
                                enTexture* texture) {
  mBase = texture;
  // Set before Init, which derives the land texture coordinates from the patch numbers.
  ShadingGroup.patchX = column;
  ShadingGroup.patchY = row;
  // Rows run towards negative z. With cells of 100 by 100, column 2 and row 1 span x from 200 to
  // 300 and z from -100 to -200.
  const D3DXVECTOR3 a(column * cellWidth, level, -(row * cellHeight));
  const D3DXVECTOR3 b((column + 1) * cellWidth, level, -((row + 1) * cellHeight));
  Init(&a, &b);
}

void enWaterSurface::Initialize(float level, float cellWidth, float cellHeight, int column, int row,
                                const char* textureName) {
  enTexture* texture = nullptr;
  if (enResourceManager* cache = engineResources()) {
    enResource* found = nullptr;
    cache->GetResource(textureName, &found, 0, true);
    texture = dynamic_cast<enTexture*>(found);
    // The cache keeps the texture; the surface does not count it.
    if (found) found->Release();
  }
  Initialize(level, cellWidth, cellHeight, column, row, texture);
}

void enWaterSurface::Initialize(const D3DXVECTOR3* corner1, const D3DXVECTOR3* corner2,
                                enTexture* texture, float, float) {
  mBase = texture;
  ShadingGroup.patchX = kWaterOutsideLand;
  ShadingGroup.patchY = kWaterOutsideLand;
  Init(corner1, corner2);
}

// Builds buffers, textures and shading for the rectangle between the corners, and may be called
// again to rebuild them. corner1 must have the smaller x and the larger z; otherwise a cell count
// can come out as zero and no buffers are made.
void enWaterSurface::Init(const D3DXVECTOR3* corner1, const D3DXVECTOR3* corner2, float, float) {
  const D3DXVECTOR3 A = *corner1, B = *corner2;
  // Without a map, or with an empty one, the land counts as a single patch, which keeps the
  // divisions below defined.
  const float P =
      mMap && mMap->patchColumns() > 0 ? static_cast<float>(mMap->patchColumns()) : 1.0f;
  const float Q = mMap && mMap->patchRows() > 0 ? static_cast<float>(mMap->patchRows()) : 1.0f;
  const float px = static_cast<float>(ShadingGroup.patchX),
              py = static_cast<float>(ShadingGroup.patchY);
  WaterVertex quad[4]{};
  // The first grid row lies at B.z, the side with the lower z, and the last at A.z. updateGeometry
  // depends on this order when it turns the rows round.
  const D3DXVECTOR3 corners[4] = {
      {A.x, B.y, B.z}, {B.x, B.y, B.z}, {A.x, A.y, A.z}, {B.x, A.y, A.z}};
  // The patch's share of the whole land: in a land 4 patches wide, patch 2 runs from 0.5 to 0.75
  // in u.
  const float land[4][2] = {{px / P, (py + 1) / Q},
                            {(px + 1) / P, (py + 1) / Q},
                            {px / P, py / Q},
                            {(px + 1) / P, py / Q}};
  const float unit[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  for (int k = 0; k < 4; ++k) {
    WaterVertex& v = quad[k];
    v.position[0] = corners[k].x;
    v.position[1] = corners[k].y;
    v.position[2] = corners[k].z;
    v.normal[1] = 1;
    // One repeat for every 100 world units, taken from world coordinates so the pattern runs on
    // across neighbouring surfaces. z is negated because rows grow towards negative z.
    v.uv[0][0] = corners[k].x / 100.0f;
    v.uv[0][1] = -corners[k].z / 100.0f;
    v.uv[1][0] = land[k][0];
    v.uv[1][1] = land[k][1];
    v.uv[2][0] = unit[k][0];
    v.uv[2][1] = unit[k][1];
  }
  // Eight grid cells along one land-patch length.
  float patchWidth = 0, patchHeight = 0;
  if (mMap) {
    patchWidth = mMap->mGridWidth * mMap->mColumnSpacing / P;
    patchHeight = mMap->mGridHeight * mMap->mRowSpacing / Q;
  }
  uint32_t columns = kWaterCellsPerPatch, rows = kWaterCellsPerPatch;
  if (patchWidth > 0 && patchHeight > 0) {
    // The cell count follows the size in patches: a surface two patches wide gets 16 columns.
    // Fractions are cut off.
    const float m = (B.x - A.x) / patchWidth * kWaterCellsPerPatch;
    const float r = (A.z - B.z) / patchHeight * kWaterCellsPerPatch;
    // The range is tested before the cast, as converting a negative, huge or NaN float to an
    // unsigned integer is undefined. Such values give 0 and no grid.
    columns = m > 0 && m < 1.0e6f ? static_cast<uint32_t>(m) : 0;
    rows = r > 0 && r < 1.0e6f ? static_cast<uint32_t>(r) : 0;
  }
  // 16-bit indices: a large surface gets coarser cells.
  while (static_cast<uint64_t>(rows + 1) * (columns + 1) > kWaterMaxVertices) {
    // Halving rounds up, so 5 becomes 3 and 1 stays 1, and a count never drops to zero. The
    // product above is taken in 64 bits, since two counts near a million would overflow 32.
    rows = (rows + 1) / 2;
    columns = (columns + 1) / 2;
  }
  mRows = rows;
  mColumns = columns;
  // The old buffers go even when the new size has no cells, so a surface without a grid draws
  // nothing stale.
  dropGeometry();
  int skipped = 0;
  if (rows > 0 && columns > 0) {
    mVertexBuffer = CreateResourceVB(kWaterVertexType, (rows + 1) * (columns + 1));
    mIndexBuffer = CreateResourceIB(kWaterIndexType, rows * columns * 6);
    unsigned char* vertices = nullptr;
    unsigned char* indices = nullptr;
    if (mVertexBuffer && mIndexBuffer && mVertexBuffer->apiLock(&vertices) >= 0 && vertices &&
        mIndexBuffer->apiLock(&indices) >= 0 && indices) {
      generateGridFromQuad2(quad, vertices, kWaterVertexType, indices, kWaterIndexType, 0, rows,
                            columns, &skipped, mMap);
    } else {
      XSmartLog::WriteError("Water surface: buffers for %ux%u cells not made", columns, rows);
    }
    // Unlocking depends on the pointer and not on success above, so a vertex buffer locked before
    // the index lock failed is still unlocked.
    if (mVertexBuffer && vertices) mVertexBuffer->apiUnlock(1);
    if (mIndexBuffer && indices) mIndexBuffer->apiUnlock(1);
  }
  applyWaterType(waterShading());
  if (mVertexBuffer && BoundingBox) {
    D3DXVECTOR3 lo, hi;
    mVertexBuffer->apiGetBoundingBox(&lo, &hi);
    BoundingBox->setCorners(lo, hi);
  }
  recalculateMergedBBox();
  apiFillShadingGroup();
  // Must follow apiFillShadingGroup, which sets the count for the full index buffer. skipped
  // counts indices, so one dry cell is 6 of them, or 2 triangles. The std::min keeps the unsigned
  // count from wrapping below zero.
  const uint32_t dropped = static_cast<uint32_t>(skipped) / 3;
  ShadingGroup.primitiveCount -= std::min(dropped, ShadingGroup.primitiveCount);
}

// With bump shading the bump texture is first and the water texture second; without it the water
// texture is first and there is no second. The old references are released beforehand, so the type
// can be switched repeatedly.
void enWaterSurface::applyWaterType(int bump) {
  SAFE_RELEASE(mFirst);
  SAFE_RELEASE(mSecond);
  if (bump) {
    mFirst = cachedTexture(kWaterBumpTextureName);
    mSecond = cachedTexture(kWaterTextureName);
  } else {
    mFirst = cachedTexture(kWaterTextureName);
  }
  ShadingGroup.pixelShaderType = bump ? kWaterBumpPixelShader : kWaterPlainPixelShader;
  if (mFirst) mFirst->FillAnimationInfo(&ShadingGroup, 0, enTimer::m_lastFrameTime);
}

void enWaterSurface::apiFillShadingGroup() {
  const float now = enTimer::m_lastFrameTime;
  // The textures use fixed stages: mFirst 0, mBase 1, mSecond 3. A missing texture leaves its
  // stage unchanged.
  if (mFirst) mFirst->FillAnimationInfo(&ShadingGroup, 0, now);
  if (mSecond) mSecond->FillAnimationInfo(&ShadingGroup, 3, now);
  if (mBase) mBase->FillAnimationInfo(&ShadingGroup, 1, now);
  ShadingGroup.materialType = kWaterMaterial;
  ShadingGroup.vertexBuffer = mVertexBuffer;
  ShadingGroup.indexBuffer = mIndexBuffer;
  ShadingGroup.minIndex = 0;
  ShadingGroup.startIndex = 0;
  ShadingGroup.vertexCount = mVertexBuffer ? mVertexBuffer->vertexCount() : 0;
  ShadingGroup.primitiveType = 4;
  // Three indices to a triangle, over the whole buffer including the room for dry cells; Init
  // takes those off afterwards.
  ShadingGroup.primitiveCount = mIndexBuffer ? mIndexBuffer->GetSize() / 3 : 0;
  ShadingGroup.vertexShaderType = kWaterShader;
  ShadingGroup.boneCount = 0;
}

int enWaterSurface::Draw() {
  if (!BoundingBox || !BoundingBox->IsVisible(1)) return 0;
  // The device transposes the group's matrices into the shader registers.
  D3DXMATRIX m;
  getVisualizationTransform(&m, 0, 0, 0, 0, 0);
  ShadingGroup.projectionMatrix = m;
  getWorldTransform(&m);
  ShadingGroup.worldMatrix = m;
  const float now = enTimer::m_lastFrameTime;
  if (mFirst) mFirst->FillAnimationInfo(&ShadingGroup, 0, now);
  if (mSecond) mSecond->FillAnimationInfo(&ShadingGroup, 3, now);
  ShadingGroup.uOffset[0] = ShadingGroup.uOffset[1];
  ShadingGroup.vOffset[0] += ShadingGroup.vOffset[1];
  sceneHooks()->addShadingGroup(&ShadingGroup, 1, 0);
  return 0;
}

// Slot 1 carries the scroll that Draw passes to slot 0. A step of 0.5 gives 0.2 in u and 0.1 in v.
uint32_t enWaterSurface::apiUpdate(float step) {
  ShadingGroup.uOffset[1] = 0.4f * step;
  ShadingGroup.vOffset[1] = 0.2f * step;
  return enTransform::apiUpdate(step);
}

void enWaterSurface::updateGeometry(const enWaterSolver* solver) {
  if (!solver || !mVertexBuffer || !mMap) return;
  // 81 vertices are a grid of 8 by 8 cells, the one size that the loops below fit. Surfaces of
  // another size stay as Init built them.
  if (mVertexBuffer->vertexCount() != 81) return;
  unsigned char* bytes = nullptr;
  if (mVertexBuffer->apiLock(&bytes) < 0 || !bytes) return;
  auto* v = reinterpret_cast<WaterVertex*>(bytes);
  const int px = ShadingGroup.patchX, py = ShadingGroup.patchY;
  for (int r = 0; r <= 8; ++r) {
    for (int c = 0; c <= 8; ++c) {
      // Solver rows run opposite to buffer rows: in patch row 0, r = 0 reads row 8 and r = 8 reads
      // row 0. Neighbouring patches share their edge samples, c = 8 of patch 0 and c = 0 of patch
      // 1 both being column 8, so the surfaces meet without a step. Points outside the solver keep
      // their values.
      const int column = px * 8 + c, row = py * 8 + 8 - r;
      if (column < 0 || row < 0 || column >= solver->width() || row >= solver->height()) continue;
      WaterVertex& w = v[r * 9 + c];
      const D3DXVECTOR3& n = solver->normalAt(column, row);
      w.normal[0] = n.x;
      w.normal[1] = n.y;
      w.normal[2] = n.z;
      // Solver heights are measured from sea level. x and z are left alone, so the dry cells
      // dropped by Init stay valid.
      w.position[1] = solver->heightAt(column, row) + mMap->mSeaLevel;
    }
  }
  mVertexBuffer->apiUnlock(1);
}

enWaterSolver::enWaterSolver(int width, int height)
    : mW(std::max(width, 1)), mH(std::max(height, 1)) {
  mN = mW * mH;
  // Both sizes are at least 1 here, so the division is defined. mPipe below grows with the cell
  // count: 100 cells give 1.05e-6 / 0.05, or 2.1e-5.
  mInverse = 1.0f / static_cast<float>(mN);
  mPipe = 1.05e-6f / (mInverse * 5.0f);
  mNormals.assign(mN, D3DXVECTOR3(0, 0, 0));
  mHeights.assign(mN, 0.0f);
  // The cells share a total volume of 2. Heights multiply by the cell count again, so every cell
  // starts at twice mHeightScale whatever the grid size.
  mVolumes.assign(mN, 2.0f / static_cast<float>(mN));
  // Flows sit on the borders between cells, hence one more row, one more column, or both for the
  // diagonals, which sit on the cell corners.
  mRowFlows.assign(static_cast<size_t>(mW) * (mH + 1), 0.0f);
  mColumnFlows.assign(static_cast<size_t>(mW + 1) * mH, 0.0f);
  mDiagonal1.assign(static_cast<size_t>(mW + 1) * (mH + 1), 0.0f);
  mDiagonal2.assign(static_cast<size_t>(mW + 1) * (mH + 1), 0.0f);
  for (int e = 0; e < mN; ++e) mHeights[e] = mVolumes[e] * (mHeightScale / mInverse);
}

// The order matters: flows are driven by the present volumes, volumes and heights follow from the
// flows, and normals are read from the new heights.
void enWaterSolver::Simulate() {
  p_ComputePipeFlows();
  p_UpdateVolumes();
  p_ComputeHeightfieldNormals();
}

// Adds to each inner flow in proportion to the volume difference of the two cells it joins. Flows
// build up from step to step, so water keeps moving after the levels have evened out. The outer
// borders are not touched here; they hold zero unless ApplyForce changes them.
void enWaterSolver::p_ComputePipeFlows() {
  const int W = mW, H = mH;
  auto V = [&](int i, int j) { return mVolumes[j * W + i]; };
  for (int j = 0; j < H; ++j)
    for (int i = 1; i < W; ++i) mColumnFlows[j * (W + 1) + i] += mPipe * (V(i - 1, j) - V(i, j));
  // One flat loop over the flows between rows: it starts at W to pass over the top border and
  // stops before the bottom one.
  for (int e = W; e < mN; ++e) mRowFlows[e] += mPipe * (mVolumes[e - W] - mVolumes[e]);
  for (int j = 1; j < H; ++j)
    for (int i = 1; i < W; ++i) {
      const int e = j * (W + 1) + i;
      // At corner (i, j) a positive first diagonal runs from the upper left cell to the lower
      // right, a positive second one from the upper right to the lower left. p_UpdateVolumes
      // relies on these signs.
      mDiagonal1[e] += mPipe * (V(i - 1, j - 1) - V(i, j));
      mDiagonal2[e] += mPipe * (V(i, j - 1) - V(i - 1, j));
    }
}

void enWaterSolver::p_UpdateVolumes() {
  const int W = mW, H = mH;
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) {
      const int e = j * (W + 1) + i;
      const int f = (j + 1) * (W + 1) + i;
      // Inflow minus outflow over the eight neighbours; e is the cell's upper left corner and f
      // its lower left. What leaves one cell through an inner border enters the next, so the total
      // is kept apart from the border flows and the clamp below.
      const float net = mColumnFlows[e] - mColumnFlows[e + 1] + mRowFlows[j * W + i] -
                        mRowFlows[(j + 1) * W + i] + mDiagonal1[e] - mDiagonal1[f + 1] +
                        mDiagonal2[e + 1] - mDiagonal2[f];
      float& v = mVolumes[j * W + i];
      // A cell cannot hold less than nothing: a volume of 0.01 with a net of -1 would reach -0.02
      // and is set to 0.
      v = std::max(0.0f, v + 0.03f * net);
    }
  for (int e = 0; e < mN; ++e) mHeights[e] = mVolumes[e] * (mHeightScale / mInverse);
}

void enWaterSolver::p_ComputeHeightfieldNormals() {
  const int W = mW, H = mH;
  auto h = [&](int i, int j) { return mHeights[j * W + i]; };
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) {
      // At the edge the cell stands in for its missing neighbour, so the slope there is taken over
      // one cell instead of two and no index leaves the grid. Level water gives a normal of (0, 0,
      // 1).
      const int left = i > 0 ? i - 1 : i, right = i < W - 1 ? i + 1 : i;
      const int above = j > 0 ? j - 1 : j, below = j < H - 1 ? j + 1 : j;
      D3DXVECTOR3 n(h(left, j) - h(right, j), h(i, above) - h(i, below), 2.0f / W + 2.0f / H);
      if (D3DXVec3LengthSq(&n) > 0)
        D3DXVec3Normalize(&n, &n);
      else
        n = D3DXVECTOR3(0, 0, 0);
      mNormals[j * W + i] = n;
    }
}

// Changes the eight flows around one cell by the same amount: the four that count as inflow go
// down and the four that count as outflow go up, so a positive d drives water out to all sides.
// Volumes and heights react at the next Simulate. A cell outside the grid is ignored.
void enWaterSolver::ApplyForce(int i, int j, float force) {
  if (i < 0 || j < 0 || i >= mW || j >= mH) return;
  const int W = mW;
  const float d = force * mForce;
  mColumnFlows[j * (W + 1) + i] -= d;
  mRowFlows[j * W + i] -= d;
  mDiagonal1[j * (W + 1) + i] -= d;
  mDiagonal2[j * (W + 1) + i + 1] -= d;
  mColumnFlows[j * (W + 1) + i + 1] += d;
  mRowFlows[(j + 1) * W + i] += d;
  mDiagonal1[(j + 1) * (W + 1) + i + 1] += d;
  mDiagonal2[(j + 1) * (W + 1) + i] += d;
}

}  // namespace Windows
