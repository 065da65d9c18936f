// Land patches: the shading group of one piece of land and its queuing.
#include "scene/map/mappatch.h"

#include "engine/core/engine.h"
#include "engine/device/buffers.h"
#include "engine/device/device.h"
#include "engine/device/texture.h"
#include "scene/node/boundingbox.h"
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {

// Keeps one piece of land ready to draw as a shading group and queues that group on each Draw. The
// constructor takes over the buffer and texture references, and the group merely borrows those
// pointers. The detail texture in stage 2 differs: the group's slot is its one holder here, with a
// reference taken by setDetailTexture and dropped by the destructor.
constexpr int kDetailStage = 2;

// Without a device this gives 0, which selects the two-stage material.
unsigned long deviceTextureStages() {
  enDevice* device = engineDevice();
  return device ? device->currentDevice().caps.MaxSimultaneousTextures : 0;
}

}  // namespace

enMapPatch::enMapPatch(enVertexBuffer* vb, enIndexBuffer* ib,
                       const std::vector<enTexture*>& textures, unsigned long x, unsigned long y,
                       enMap* map)
    : mVertexBuffer(vb), mIndexBuffer(ib), mTextures(textures), mMap(map) {
  ShadingGroup.patchX = static_cast<int32_t>(x);
  ShadingGroup.patchY = static_cast<int32_t>(y);
  apiFillShadingGroup();
  SAFE_RELEASE(BoundingBox);
  BoundingBox = new enBoundingBox;
  BoundingBox->setTransformOwner(this);
  D3DXVECTOR3 minimum, maximum;
  if (mVertexBuffer) {
    mVertexBuffer->apiGetBoundingBox(&minimum, &maximum);
    BoundingBox->setCorners(minimum, maximum);
  }
}

enMapPatch::~enMapPatch() {
  SAFE_RELEASE(mVertexBuffer);
  SAFE_RELEASE(mIndexBuffer);
  for (enTexture*& t : mTextures) SAFE_RELEASE(t);
  SAFE_RELEASE(ShadingGroup.textures[kDetailStage]);
  // These slots borrow pointers whose references were dropped above, so they are cleared without a
  // second release.
  ShadingGroup.textures[0] = nullptr;
  ShadingGroup.vertexBuffer = nullptr;
  ShadingGroup.indexBuffer = nullptr;
}

// Takes no references and leaves stage 2 alone, so calling it again upsets no reference count.
void enMapPatch::apiFillShadingGroup() {
  enShadingGroup& g = ShadingGroup;
  g.textures[0] = mTextures.empty() ? nullptr : mTextures[0];
  g.vertexBuffer = mVertexBuffer;
  g.indexBuffer = mIndexBuffer;
  g.materialType = deviceTextureStages() > 2 ? kLandMaterialDetail : kLandMaterialTwoStages;
  g.minIndex = 0;
  g.startIndex = 0;
  g.vertexCount = mVertexBuffer ? mVertexBuffer->vertexCount() : 0;
  const uint32_t indices = mIndexBuffer ? mIndexBuffer->GetSize() : 0;
  // A strip of n indices makes n - 2 triangles, so 10 give 8; the test keeps 0 or 1 from wrapping
  // round as unsigned.
  g.primitiveCount = indices > 2 ? indices - 2 : 0;
  g.primitiveType = kLandPrimitive;
  g.vertexShaderType = kLandShader;
  g.boneCount = 0;
  InitializeMaterial(&g.material, 0.1f, 0.1f, 0.1f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
}

int enMapPatch::Draw() {
  if (enEngine::theEngine) ++enEngine::theEngine->mVisiblePatches;
  // The group keeps its matrices as they are; the device transposes them
  // into the shader constants.
  D3DXMATRIX view, projection, product;
  sceneHooks()->viewMatrix(&view);
  sceneHooks()->projectionMatrix(&projection);
  D3DXMatrixMultiply(&product, &view, &projection);
  // The projection slot carries view times projection, and the world matrix is identity, so the
  // vertices are taken as world coordinates.
  ShadingGroup.projectionMatrix = product;
  D3DXMatrixIdentity(static_cast<D3DXMATRIX*>(&ShadingGroup.worldMatrix));
  sceneHooks()->addShadingGroup(&ShadingGroup, kLandRenderList, 0);
  return 0;
}

void enMapPatch::setDetailTexture(enTexture* texture) {
  // The new reference comes first, so setting the texture already held cannot destroy it.
  if (texture) texture->AddRef();
  SAFE_RELEASE(ShadingGroup.textures[kDetailStage]);
  ShadingGroup.textures[kDetailStage] = texture;
}

}  // namespace Windows
