// Effect base, dummy effect and bone node.
#include "scene/node/effect.h"

#include "scene/node/boundingbox.h"
#include "scene/node/scenehooks.h"

namespace Windows {

enEffect::enEffect() {
  BoundingBox = new enBoundingBox;
  BoundingBox->setTransformOwner(this);
  MergedBoundingBox = new enBoundingBox;
}

enDummyEffect::enDummyEffect() { setClassID(ENCLASS_DUMMYEFFECT); }

int enDummyEffect::apiRenderEffect() {
  ShadingGroup.vertexBuffer = nullptr;
  ShadingGroup.indexBuffer = nullptr;
  sceneHooks()->addShadingGroup(&ShadingGroup, 0, 1);
  return 0;
}

int enBoneTransform::apiRenderEffect() {
  sceneHooks()->addShadingGroup(&ShadingGroup, 1, 1);
  return 0;
}

D3DXMATRIX* enBoneTransform::getLocalTransform(D3DXMATRIX* out) {
  if (getTransformOwner() && sceneHooks()->bonePose(getTransformOwner(), BoneIndex, out))
    return out;
  return getMemberLocalTransform(out);
}

D3DXMATRIX* enBoneTransform::getWorldTransform(D3DXMATRIX* out) {
  enTransform* model = getTransformOwner();
  D3DXMATRIX pose;
  if (model && sceneHooks()->bonePose(model, BoneIndex, &pose)) {
    D3DXMATRIX world;
    model->getWorldTransform(&world);
    D3DXMatrixMultiply(out, &pose, &world);
    return out;
  }
  return enTransform::getWorldTransform(out);
}

}  // namespace Windows
