// Oriented geometry: an effect whose world transform is rebuilt from the
// camera, its owner and two axes each time it is asked for; and the oriented
// sprite, a textured quad hung on it (explosions, beams, arrows, spots).
#pragma once

#include <cstdint>

#include "engine/device/buffers.h"
#include "scene/node/boundingbox.h"
#include "scene/node/effect.h"

namespace Windows {

class enTexture;
class enVertexBuffer;
class enIndexBuffer;

// Quad placement relative to the node's origin: 0 centred, 1 top-left
// corner, 3 middle of the top edge, 4 middle of the bottom edge, 5 top-right
// corner. Other values are no sprite centring.
using EN_CENTERING_TYPE = int32_t;

// Rows 0 to 2 of m := up x dir, up, dir (not normalised); the fourth column
// and the translation row stay.
void matrixSetOrientation(D3DXMATRIX* m, const D3DXVECTOR3* dir, const D3DXVECTOR3* up);

class enOrientedGeometryWrapper : public enEffect {
 public:
  static constexpr int32_t kCameraFacing = 0;
  static constexpr int32_t kAboutAxis = 1;
  static constexpr int32_t kFixedAxes = 2;

  // Sets the orient mode from the axes given (none: camera-facing), or,
  // bound to a target, turns about the axis from the node to the target's
  // point and takes the distance as height. Called after the transform
  // owner and local position are set. Returns 0.
  int Initialize(const D3DXVECTOR3* orientAxis, const D3DXVECTOR3* bindAxis, enTransform* target,
                 int bindToTarget, EN_LOCALPOSITION_TYPE targetPoint, int followOwnerRotation);
  // By orient mode (see the class comment); marks the local transform dirty.
  D3DXMATRIX* getWorldTransform(D3DXMATRIX* out) override;

  D3DXVECTOR3 orientAxis;
  D3DXVECTOR3 bindAxis;
  int32_t orientMode = kCameraFacing;
  uint32_t targetId = 0;
  int32_t followOwnerRotation = 0;
  float width = 0;
  float height = 0;
};

// Vertex layout 10 (20 bytes): position and one texture coordinate pair.
struct enOrientedSpriteVertex {
  float position[3];
  float uv[2];
};
static_assert(sizeof(enOrientedSpriteVertex) == 20);

class enOrientedSpriteEffect : public enOrientedGeometryWrapper {
 public:
  static constexpr EN_VB_TYPE kVertexType = 10;
  static constexpr EN_VERTEXSHADER_TYPE kVertexShader = 7;
  static constexpr EN_MATERIAL_TYPE kDefaultMaterial = 13;
  static constexpr int32_t kAttackArrowType = 106;

  // Class id 15.
  enOrientedSpriteEffect();
  // Releases the texture and both buffers.
  ~enOrientedSpriteEffect() override;

  // Texture, buffers, shading group (program 7, strip of 2 triangles, the
  // material's emissive colour), the wrapper's orientation and the quad.
  // Returns a buffer creation's negative result, else 0.
  int Initialize(const char* textureName, float width, float height, const D3DMATERIAL8* material,
                 const D3DXVECTOR3* orientAxis, const D3DXVECTOR3* bindAxis,
                 EN_CENTERING_TYPE centring, enTransform* target, int bindToTarget,
                 EN_LOCALPOSITION_TYPE targetPoint, int followOwnerRotation);
  // Writes the four vertices of the centring and sets the local box from
  // them. An unsupported centring reports an assertion and writes none.
  void FillVB();
  int apiApplyEffect() override { return 0; }
  // Queues the quad (on up to four land patches for render type 1); the
  // aiming arrow stays hidden while "DrawFireArrows" is 0, a sprite without
  // its texture draws nothing. Returns 0.
  int apiRenderEffect() override;

  enVertexBuffer* vertexBuffer = nullptr;
  enIndexBuffer* indexBuffer = nullptr;
  enTexture* texture = nullptr;
  EN_CENTERING_TYPE centring = 0;
  float uRepeat = 1.0f;
  float vRepeat = 1.0f;
  int32_t animatedTexture = 0;  // the frame follows the node's age

 private:
  void renderOnPatches();
};

}  // namespace Windows
