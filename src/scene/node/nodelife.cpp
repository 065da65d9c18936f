// Scene node: the per-frame update, the merged box, world-tree membership
// and destruction.
#include <algorithm>
#include <vector>

#include "scene/node/boundingbox.h"
#include "scene/node/effect.h"
#include "scene/node/scenehooks.h"
#include "scene/node/transform.h"

namespace Windows {

enTransform::~enTransform() {
  --sLiveNodes;
  flushCommandsList();
  // What is left of the count belongs to carried nodes, which become roots:
  // it leaves the chain above.
  if (TransformOwner && ActiveCommandsCount)
    TransformOwner->decActiveCommandsCountOnTree(ActiveCommandsCount);
  if (TransformOwner) TransformOwner->Dependants.erase(this);
  TransformOwner = nullptr;
  removeAllEffects();
  SAFE_RELEASE(BoundingBox);
  SAFE_RELEASE(MergedBoundingBox);
  Interpolators.clear();
  delete[] PassShadingGroups;
  for (D3DMATRIX*& bones : mPassBones) {
    delete[] bones;
    bones = nullptr;
  }
  // Nodes still hanging here keep their local matrix and become roots; nodes
  // whose parent this was forget it.
  for (enTransform* d : std::vector<enTransform*>(Dependants.begin(), Dependants.end())) {
    d->TransformOwner = nullptr;
    d->flagLocalTransformDirty();
  }
  Dependants.clear();
  for (enTransform* child : std::vector<enTransform*>(mParentOf.begin(), mParentOf.end()))
    child->Parent = nullptr;
  mParentOf.clear();
  setParentNode(nullptr);
}

uint32_t enTransform::apiUpdate(float dt) {
  Age += dt;
  if (Age >= LifeTime) {
    DeathFlag = 1;
    flushCommandsList();
    removeAllEffects();
    return kDeadResult;
  }
  // A child's update may move or remove its siblings: walk a counted copy and
  // skip children that have left the list meanwhile.
  std::list<enEffect*>& list = ShadingGroup.effects;
  std::vector<enEffect*> children(list.begin(), list.end());
  for (enEffect* child : children) child->AddRef();
  for (enEffect* child : children) {
    auto at = std::find(list.begin(), list.end(), child);
    if (at == list.end()) continue;
    if (child->apiUpdate(dt) != kDeadResult) continue;
    child->DeathFlag = 1;
    child->flushCommandsList();
    child->removeAllEffects();
    if (WaitValue == reinterpret_cast<enAddResult>(child)) WaitValue = 0;
    at = std::find(list.begin(), list.end(), child);
    if (at != list.end()) {
      list.erase(at);
      child->Release();
    }
  }
  for (enEffect* child : children) child->Release();
  apiExecuteScriptCommand();
  recalculateMergedBBox();
  for (enInterpolator& i : Interpolators) i.apiUpdate(dt);
  UpdatedOnce = 1;
  return DeathFlag ? kDeadResult : 0;
}

void enTransform::recalculateMergedBBox() {
  if (!sceneHooks()->boundingBoxesOn() || !MergedBoundingBox) return;
  if (BoundingBox) MergedBoundingBox->buildWorldBoxFromLocalBox(BoundingBox);
  for (enEffect* child : ShadingGroup.effects) {
    const EN_CLASS_ID id = child->getClassID();
    if (!child->MergedBoundingBox || child->RenderType == 1) continue;
    if (id == ENCLASS_MESHINSTANCE || id == ENCLASS_GEOMETRY || id == ENCLASS_DYNAMICGEOMETRY ||
        id == ENCLASS_PARTICLESYSTEM)
      MergedBoundingBox->uniteWithWorldBox(child->MergedBoundingBox);
  }
}

int enTransform::CheckVisibility() {
  Visible = MergedBoundingBox ? MergedBoundingBox->IsVisible(0) : 0;
  return Visible;
}

void enTransform::reinsertInWorldTree() {
  AddRef();
  enSceneHooks* hooks = sceneHooks();
  hooks->removeTransform(this);
  if (!hooks->feedTree(this)) hooks->addOuterObject(this);
  Release();
}

void enTransform::relocateInWorldTreeIfNeeded() {
  if (!WorldPatch || !BoundingBox) return;
  D3DXVECTOR3 middle;
  BoundingBox->getPositionByLocalPositionTypeWorld(&middle, ENLOCALPOS_BBOX_MIDDLE, nullptr);
  if (!sceneHooks()->isInsidePatch(WorldPatch, middle)) reinsertInWorldTree();
}

void enTransform::setActivityType(int type) {
  ActivityType = type;
  if (WorldPatch) reinsertInWorldTree();
}

}  // namespace Windows
