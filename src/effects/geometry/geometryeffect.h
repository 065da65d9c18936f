// The geometry effect: one static mesh drawn at a node, either loaded or
// built in code (border and surf strips, markers, ring, river, box), laid on
// the land when it follows it, recoloured by side and drawn once per land
// patch it overlaps when its render type is 1.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "engine/device/buffers.h"
#include "engine/device/texture.h"
#include "engine/mesh/mesh.h"
#include "scene/node/effect.h"
#include "scene/node/geometryshapes.h"

namespace Windows {

// The vertex of built shapes: vertex buffer type 11, vertex program 9.
struct enBorderMeshVertex {
  float x = 0, y = 0, z = 0;
  float r = 0, g = 0, b = 0, a = 0;
  float nx = 0, ny = 1, nz = 0;
  float u = 0, v = 0;
};
static_assert(sizeof(enBorderMeshVertex) == 48);

// The surf's vertex: vertex buffer type 12, vertex program 11.
struct enSurfVertex {
  float x = 0, y = 0, z = 0;
  float r = 0, g = 0, b = 0, a = 0;  // unused
  float nx = 0, ny = 0, nz = 0;      // the push direction
  float u = 0, v = 0;
  float scale = 0;               // 1 on the outer edge
  float tx = 0, ty = 0, tz = 0;  // along the strip, away from the quad
};
static_assert(sizeof(enSurfVertex) == 64);

constexpr EN_VB_TYPE kBorderVertexType = 11;
constexpr EN_VB_TYPE kSurfVertexType = 12;
constexpr EN_IB_TYPE kShortIndexType = 0;
constexpr EN_VERTEXSHADER_TYPE kBorderMeshShader = 9;
constexpr EN_VERTEXSHADER_TYPE kSurfShader = 11;

// Effect types of the shapes built in code.
constexpr int32_t kBorderEffectType = 125;
constexpr int32_t kTerritoryMarkerEffectType = 226;
constexpr int32_t kSurfEffectType = 303;
constexpr int32_t kBoxEffectType = 384;
constexpr int32_t kMovementHighlightEffectType = 409;
constexpr int32_t kRiverEffectType = 820;

// Interpolator members of the surf's displacement S.x, S.y, S.z.
constexpr unsigned long kMemberDisplacementX = 100;
constexpr unsigned long kMemberDisplacementY = 101;
constexpr unsigned long kMemberDisplacementZ = 102;

// A mesh is laid on the land again once its node moved further than this.
constexpr float kReprojectDistance = 2.0f;
// Laid vertices and grid points stand this far above the land.
constexpr float kLaidHeight = 1.0f;
// The river's texture scroll, texture lengths per second.
constexpr float kRiverScrollSpeed = 0.1f;
// The start of the last projected position: far from anywhere.
constexpr float kNeverProjected = 1000000.0f;

// A new static mesh (one reference, no skin, material type 1, vertex
// program 4) with buffers holding copies of the arrays. On failure out is
// null and the failure code is returned.
HRESULT CreateResourceStaticMesh(enStaticMesh** out, EN_VB_TYPE vbType, uint32_t vertexCount,
                                 const void* vertices, EN_IB_TYPE ibType, uint32_t indexCount,
                                 const void* indices);

// Indices of quads of four vertices each, two triangles a quad: quad q
// (first vertex b = 4q) gives (b + 1, b, b + 2), (b + 1, b + 2, b + 3).
std::vector<uint16_t> quadIndices(size_t quads);

// Subdivides the corner quad (four vertices of vbType) into rows x columns
// cells laid on the land's fall level + 1: (rows + 1) x (columns + 1)
// vertices row by row, only their position and texture coordinates
// written, and six 16-bit indices per cell plus firstVertex.
void generateGridFromQuad(const void* quad, void* vertices, EN_VB_TYPE vbType, void* indices,
                          EN_IB_TYPE ibType, uint32_t firstVertex, uint32_t rows, uint32_t columns);

class enGeometryEffect : public enEffect {
 public:
  // Class id 5, skin nationality 1, never projected, no mesh.
  enGeometryEffect();
  // Releases the mesh and the source vertices.
  ~enGeometryEffect() override;

  int apiApplyEffect() override { return 0; }
  // Hands the draw batch (per land patch with render type 1) to the
  // renderer; 0 always, nothing without a mesh.
  int apiRenderEffect() override;
  // The node update; a land-following node is laid on the land again after
  // moving more than 2 units. The dead code when the node ended, else 0.
  uint32_t apiUpdate(float dt) override;
  float* interpolatedMember(unsigned long member) override;

  // Makes mesh the effect's mesh with one reference of its own and prepares
  // the batch. A null mesh is refused with a log line (the effect stays
  // without one). The previous mesh is not released.
  void apiSetMesh(enStaticMesh* mesh);
  void apiFillShadingGroup();
  // Lays every vertex of the mesh on the land under the node, from the
  // source vertices.
  void ProjectOnGround();
  // Paints groups of four 48-byte vertices alternately in the two side
  // colours.
  void changeVertexMaterialColor(COLOR first, COLOR second);

  // The wire box of a bounding box, and its later resize.
  void InitializeAsBox(const D3DXVECTOR3* minimum, const D3DXVECTOR3* maximum);
  void changeBox(const D3DXVECTOR3* minimum, const D3DXVECTOR3* maximum);

  // Strips along polylines (one quad per segment). False when no mesh could
  // be made.
  bool InitializeAsSurf(const enPolylines& lines, float offset, float width, const char* skin,
                        int followLand, float height, float phase);
  bool InitializeAsBorder(const enPolylines& lines, float offset, float width, const char* skin,
                          int followLand, float height);
  // A square per hex; an empty list asserts and builds an empty mesh.
  bool InitializeAsTerritoryMarker(const std::list<enSimpleEffectsContainerData>& hexes, float size,
                                   const char* skin, int followLand, float height);
  // A flat band of quads round the node, kept as the source for laying.
  bool InitializeAsRing(float radius, float width, float segmentLength, const char* skin,
                        const float colour[4]);
  // A strip between two banks (same count, at least three points each);
  // refused with a log line otherwise.
  bool InitializeAsRiver(const std::vector<D3DXVECTOR3>& left,
                         const std::vector<D3DXVECTOR3>& right, const char* skin);

  enStaticMesh* mesh() const { return mMesh; }
  enVertexBuffer* sourceVertices() const { return mSourceVertices; }

  EN_TEXTURESKIN_NATIONALITY SkinNationality = EN_TEXTURESKIN_NATION0;
  D3DXVECTOR3 LastProjectedPosition{kNeverProjected, kNeverProjected, kNeverProjected};
  int32_t LandFollowing = 0;

 protected:
  // Drops the mesh and the source vertices.
  void releaseMesh();
  // Builds the mesh from the arrays with the named skin, sets it and drops
  // the creation reference. False (logged) when the mesh cannot be made.
  bool setBuiltMesh(EN_VB_TYPE vbType, uint32_t vertexCount, const void* vertices,
                    uint32_t indexCount, const uint16_t* indices, EN_VERTEXSHADER_TYPE shader,
                    const char* skin);
  // Hands a batch drawn in patch (x, y) to the renderer.
  void addPatchBatch(enShadingGroup* group, unsigned long x, unsigned long y, int queue);

  enStaticMesh* mMesh = nullptr;              // one reference
  enVertexBuffer* mSourceVertices = nullptr;  // owned copy, or null
  enTexture* mBaseTexture = nullptr;          // the skin's, not counted
};

}  // namespace Windows
