// The sea: flat water surfaces at the sea level that leave out the cells over
// dry land, and a height-field water simulation of cells joined by pipes.
#pragma once

#include <cstdint>
#include <vector>

#include "dx8/core/d3dx8math.h"
#include "engine/device/buffers.h"
#include "scene/node/effect.h"

namespace Windows {

class enMap;
class enTexture;
class enFrameAnimatedTexture;
class enWaterSolver;

// The surface's vertices: position, normal (0, 1, 0) and three pairs of
// texture coordinates; 16-bit indices in a triangle list.
inline constexpr EN_VB_TYPE kWaterVertexType = 8;
inline constexpr EN_IB_TYPE kWaterIndexType = 0;
inline constexpr uint32_t kWaterVertexSize = 48;
inline constexpr uint32_t kWaterNormalOffset = 12;
// Grid cells along one land-patch length.
inline constexpr uint32_t kWaterCellsPerPatch = 8;
// The most vertices 16-bit indices reach.
inline constexpr uint32_t kWaterMaxVertices = 65536;
inline constexpr uint32_t kWaterOutsideLand = 65535;
inline constexpr EN_MATERIAL_TYPE kWaterMaterial = 10;
inline constexpr EN_VERTEXSHADER_TYPE kWaterShader = 10;
inline constexpr EN_VERTEXSHADER_TYPE kWaterBumpPixelShader = 17;
inline constexpr EN_VERTEXSHADER_TYPE kWaterPlainPixelShader = 16;
inline constexpr const char* kWaterTextureName = "water.fat";
inline constexpr const char* kWaterBumpTextureName = "waterbump.fat";

// Fills (rows + 1) x (columns + 1) vertices interpolated over the quad's four
// vertices (at Q0's height) and the triangle-list indices of the cells,
// starting at firstIndex; a cell whose four corners stand on land above the
// map's sea level is left out (6 added to *skipped, the next cell written in
// its place). Without a map no cell is left out.
void generateGridFromQuad2(const void* quad, void* vertices, EN_VB_TYPE vertexType, void* indices,
                           EN_IB_TYPE indexType, int firstIndex, unsigned long rows,
                           unsigned long columns, int* skipped, const enMap* map);

class enWaterSurface : public enEffect {
 public:
  // Class 17; the material is the map's water material with ambient 0,
  // diffuse 1 and emissive 0. The map must outlive the surface.
  explicit enWaterSurface(const enMap* map);
  // Drops the animated textures and the buffers.
  ~enWaterSurface() override;

  // Over land patch (column, row) of cellWidth x cellHeight at the level.
  void Initialize(float level, float cellWidth, float cellHeight, int column, int row,
                  enTexture* texture);
  void Initialize(float level, float cellWidth, float cellHeight, int column, int row,
                  const char* textureName);
  // A surface outside the land between two corners (corner1 the larger z).
  void Initialize(const D3DXVECTOR3* corner1, const D3DXVECTOR3* corner2, enTexture* texture, float,
                  float);
  // Builds the grid, the buffers, the shading and the box.
  void Init(const D3DXVECTOR3* corner1, const D3DXVECTOR3* corner2, float = 0, float = 0);
  // Bump-mapped (1) or plain (0) water textures and pixel shader.
  void applyWaterType(int bump);
  void apiFillShadingGroup();
  // Queues the surface (list of its preset) when its box is in view.
  int Draw() override;
  int apiApplyEffect() override { return 0; }
  int apiRenderEffect() override { return Draw(); }
  // Stage 1 scrolls by 0.4 and 0.2 of the step; then the node's update.
  uint32_t apiUpdate(float step) override;
  // Heights and normals of a 9 x 9 surface from the solver's cells.
  void updateGeometry(const enWaterSolver* solver);

  enVertexBuffer* vertexBuffer() const { return mVertexBuffer; }
  enIndexBuffer* indexBuffer() const { return mIndexBuffer; }
  enTexture* firstTexture() const { return mFirst; }
  enTexture* secondTexture() const { return mSecond; }
  uint32_t gridRows() const { return mRows; }
  uint32_t gridColumns() const { return mColumns; }

 private:
  void dropGeometry();

  const enMap* mMap = nullptr;
  enVertexBuffer* mVertexBuffer = nullptr;  // one reference
  enIndexBuffer* mIndexBuffer = nullptr;    // one reference
  enTexture* mFirst = nullptr;              // one reference
  enTexture* mSecond = nullptr;             // one reference
  enTexture* mBase = nullptr;               // the map's, not counted
  uint32_t mRows = 0;
  uint32_t mColumns = 0;
};

// Water on W x H cells joined by row, column and diagonal pipes; the volumes
// flow by their differences.
class enWaterSolver {
 public:
  // Every volume 2 / N (every height 1.0), every flow 0. W and H at least 1.
  enWaterSolver(int width, int height);

  void Simulate();
  // Pushes water out of cell (column, row) into its eight neighbours.
  void ApplyForce(int column, int row, float force);

  int width() const { return mW; }
  int height() const { return mH; }
  float heightAt(int column, int row) const { return mHeights[row * mW + column]; }
  float volumeAt(int column, int row) const { return mVolumes[row * mW + column]; }
  const D3DXVECTOR3& normalAt(int column, int row) const { return mNormals[row * mW + column]; }

  void p_ComputePipeFlows();
  void p_UpdateVolumes();
  void p_ComputeHeightfieldNormals();

 private:
  int mW = 1;
  int mH = 1;
  int mN = 1;
  float mInverse = 1.0f;
  float mHeightScale = 0.5f;
  float mPipe = 0;
  float mForce = 4.2e-6f;
  std::vector<D3DXVECTOR3> mNormals;
  std::vector<float> mHeights;
  std::vector<float> mVolumes;
  std::vector<float> mRowFlows;     // W x (H + 1)
  std::vector<float> mColumnFlows;  // (W + 1) x H
  std::vector<float> mDiagonal1;    // (W + 1) x (H + 1)
  std::vector<float> mDiagonal2;
};

}  // namespace Windows
