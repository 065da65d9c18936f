// Two effects drawn through their node's own shading group: the flat 3D
// sprite turned to the camera by its vertex program, and the direct-fire
// beam, a textured box from the owner to the target rebuilt every frame.
#pragma once

#include <cstdint>

#include "effects/sprites/orientedsprite.h"
#include "scene/node/effect.h"

namespace Windows {

class enTexture;
class enVertexBuffer;
class enIndexBuffer;

// Vertex layout 9 (28 bytes): position, corner offset, texture coordinates.
struct enSpriteVertex {
  float position[3];
  float offset[2];
  float uv[2];
};
static_assert(sizeof(enSpriteVertex) == 28);

// Vertex layout 1 (32 bytes): position, normal, texture coordinates.
struct enMeshVertex {
  float position[3];
  float normal[3];
  float uv[2];
};
static_assert(sizeof(enMeshVertex) == 32);

// The twelve triangles of the beam's box over its eight points: the owner's
// square 0-3 and the target's square 4-7.
extern const uint16_t enDirectFireEffectIndices[36];

class enDirectFireEffect : public enEffect {
 public:
  static constexpr uint32_t kVertices = 36;
  static constexpr EN_MATERIAL_TYPE kMaterial = 8;
  static constexpr EN_VERTEXSHADER_TYPE kVertexShader = 4;

  // Releases the texture and both buffers.
  ~enDirectFireEffect() override;

  // Keeps target and a reference to texture, makes the buffers and sets up
  // the group (drawn in vertex order). Returns 0 or the index buffer's
  // creation failure; without a vertex buffer the beam stays inert.
  int Initialize(enTexture* texture, enTransform* target);
  // Without a node target nothing happens (the node does not age either);
  // else the node's update and the box from owner to target. 0 or
  // kDeadResult.
  uint32_t apiUpdate(float delta) override;
  int apiApplyEffect() override { return 0; }
  // Queues the beam while the node has a target; always 0.
  int apiRenderEffect() override;

  enVertexBuffer* vertexBuffer = nullptr;
  enIndexBuffer* indexBuffer = nullptr;
  enTexture* beamTexture = nullptr;
  enTransform* beamTarget = nullptr;  // not read again
};

class enSpriteEffect : public enEffect {
 public:
  static constexpr EN_VB_TYPE kVertexType = 9;
  static constexpr EN_VERTEXSHADER_TYPE kVertexShader = 6;
  static constexpr EN_MATERIAL_TYPE kMaterial = 13;

  // Releases the texture and both buffers.
  ~enSpriteEffect() override;

  // Keeps a reference to texture, makes the buffers (their failure code is
  // returned; the texture stays held), sets up the group with the colour
  // and writes the quad. Returns 0 on success.
  int Initialize(enTexture* texture, float width, float height, D3DCOLORVALUE colour,
                 EN_CENTERING_TYPE centering);
  // The four corner offsets for centring 0 or 1 (others assert and leave
  // the vertices); returns 0, or E_FAIL without a vertex buffer.
  int FillVB();
  int apiApplyEffect() override { return 0; }
  // Queues the quad at the node; always 0.
  int apiRenderEffect() override;

  enVertexBuffer* vertexBuffer = nullptr;
  enIndexBuffer* indexBuffer = nullptr;
  enTexture* spriteTexture = nullptr;
  EN_CENTERING_TYPE centering = 0;
  float width = 0;
  float height = 0;
  float uRepeat = 1.0f;
  float vRepeat = 1.0f;
};

}  // namespace Windows
