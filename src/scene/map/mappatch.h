// One land patch: a scene node holding an indexed triangle strip of the land,
// its texture and the detail texture, queued to the renderer's land list when
// the world tree finds it visible.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/node/transform.h"

namespace Windows {

class enMap;
class enTexture;
class enVertexBuffer;
class enIndexBuffer;

// The land's vertices: position and normal (vertex type 5, 24 bytes), drawn
// with the land shader as a triangle strip into the land list.
constexpr uint32_t kLandVertexType = 5;
constexpr EN_VERTEXSHADER_TYPE kLandShader = 1;
constexpr EN_PRIM_TYPE kLandPrimitive = 5;
constexpr EN_MATERIAL_TYPE kLandMaterialTwoStages = 25;
constexpr EN_MATERIAL_TYPE kLandMaterialDetail = 38;
constexpr int kLandRenderList = 1;

class enMapPatch : public enTransform {
 public:
  // Takes over one reference of each buffer and of each texture of the
  // vector (null entries allowed; an empty vector gives a patch without a
  // texture). Fills the shading group (patch x and y, buffers, counts) and
  // makes the patch's own bounding box from the vertices.
  enMapPatch(enVertexBuffer* vb, enIndexBuffer* ib, const std::vector<enTexture*>& textures,
             unsigned long x, unsigned long y, enMap* map);
  // Drops the buffers, every non-null texture and the detail texture.
  ~enMapPatch() override;

  // Fills the shading group for drawing: first texture, buffers, material
  // type by the device's texture stages, counts, strip, land shader, the
  // default land material.
  void apiFillShadingGroup();
  // Counts the patch as visible and queues its group (list 1). Returns 0.
  int Draw() override;
  // Puts the texture into stage 2 and takes a reference (the old one, if
  // any, is dropped).
  void setDetailTexture(enTexture* texture);

  enVertexBuffer* vertexBuffer() const { return mVertexBuffer; }
  enIndexBuffer* indexBuffer() const { return mIndexBuffer; }
  const std::vector<enTexture*>& textures() const { return mTextures; }
  enMap* map() const { return mMap; }
  void setMap(enMap* map) { mMap = map; }

 private:
  enVertexBuffer* mVertexBuffer = nullptr;
  enIndexBuffer* mIndexBuffer = nullptr;
  std::vector<enTexture*> mTextures;
  enMap* mMap = nullptr;
};

}  // namespace Windows
