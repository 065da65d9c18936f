// The world: the tree's root, the outer objects (water and sky) and the
// frame that updates, culls and draws them.
#include "scene/world/world.h"

#include <algorithm>

#include "engine/base/resource.h"
#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "platform/base/logging.h"

namespace Windows {

// Owns the patch tree and the list of outer objects, and runs the frame over both. Insertions,
// removals and searches go to the root patch, and without a tree that step is skipped, so
// initializeTree must have succeeded first. Draw fixes the order of a frame: outer objects update,
// the lists are compacted, the tree updates and is drawn, and the outer objects are rendered last.
// Each listing of an outer object holds one reference, which removeOuterObjects gives back.
enWorld::~enWorld() {
  CleanUp();
}

void enWorld::initializeTree(enWorldView* view) {
  mView = view;
  delete mRoot;
  mRoot = nullptr;
  if (!view) return;
  const unsigned long w = view->patchColumns();
  const unsigned long h = view->patchRows();
  // Each patch splits into four equal quarters down to single land patches, so the side must halve
  // evenly. w & (w - 1) clears the lowest set bit: 8 & 7 is 0 and passes, 12 & 11 is 8 and is
  // refused.
  if (w == 0 || h == 0 || w != h || (w & (w - 1)) != 0) {
    XSmartLog::WriteError(
        "World tree: land patch grid %lux%lu is not square with a power-of-two side", w, h);
    return;
  }
  mRoot = new enWorldPatch;
  mRoot->initializeTree(view, nullptr, 0, 0, w, h);
  mRoot->findNeighbours();
  mRoot->makeBBoxesVisuable();
}

void enWorld::connectToLandPatches() {
  if (mRoot && mView) mRoot->connectToLandPatches(0, 0, mView->patchColumns(), mView->patchRows());
}

void enWorld::CleanUp() {
  removeOuterObjects();
  if (!mRoot) return;
  mRoot->cleanUp();
  delete mRoot;
  mRoot = nullptr;
}

void enWorld::addOuterObject(enTransform* node) {
  if (!node) return;
  const auto* e = dynamic_cast<const enEffect*>(node);
  if (node->getClassID() != ENCLASS_WATERSURFACE &&
      !(e && e->getType() == ENET_EFFECT_GEOMETRY_SKY))
    QN_assert_failed(
        "Object->getClassID() == ENCLASS_WATERSURFACE || ((enEffect*)Object)->getType() == "
        "ENET_EFFECT_GEOMETRY_SKY",
        __FILE__, __LINE__);
  node->AddRef();
  mOuterObjects.push_back(node);
}

void enWorld::removeOuterObjects() {
  std::list<enTransform*> objects;
  // Emptied before the first Release, so whatever a node's destruction calls finds no outer
  // objects and cannot upset the loop.
  objects.swap(mOuterObjects);
  for (enTransform* o : objects) o->Release();
}

void enWorld::validateOuterObjects() {
  if (mOuterObjects.size() > kMaxOuterObjects)
    QN_assert_failed("OuterObjects.size() <= 9", __FILE__, __LINE__);
}

void enWorld::Draw(int updateOuter) {
  enEngine* engine = enEngine::theEngine;
  if (engine) {
    engine->mMeshInstances = engine->mUpdatedUnits = engine->mUpdatedEffects = 0;
    engine->mEffects = engine->mUpdatedSurfs = engine->mVisiblePatches = 0;
  }
  const float dt = scaledFrameTime();
  // maintainObjects also clears the updated flags. When it is skipped, entries updated earlier
  // stay marked and the tree update below passes them over, which holds them still during a pause.
  if (updateOuter && !(engine && engine->isPaused())) {
    for (enTransform* o : mOuterObjects) o->apiUpdate(dt);
    if (mRoot) mRoot->maintainObjects();
  }
  if (mRoot) {
    mRoot->apiUpdate(dt, 1);
    // Counts the updated flags, so it has to follow apiUpdate and precede the next
    // maintainObjects.
    if (enEngine::ProfilerStatus) mRoot->gatherStatistics();
    mRoot->drawPatch();
  }
  for (enTransform* o : mOuterObjects) {
    if (auto* e = dynamic_cast<enEffect*>(o))
      e->apiRenderEffect();
    else
      o->Draw();
  }
}

int enWorld::feedTree(enTransform* node) {
  return mRoot ? mRoot->feedTree(node) : 0;
}

int enWorld::feedWater(enTransform* node) {
  return mRoot ? mRoot->feedWater(node) : 0;
}

void enWorld::removeTransform(enTransform* node) {
  // A listed node names its patch; only that patch holds it.
  if (mRoot && node && node->WorldPatch) node->WorldPatch->removeTransform(node);
}

void enWorld::removeEffectsOfParent(enTransform* parent, EN_EFFECT_TYPE type) {
  if (mRoot) mRoot->removeEffectsOfParent(parent, type);
}

void enWorld::removeTargettingEffects(enTransform* target) {
  // Null would match the nodes whose current command has a null target, and the tree would remove
  // them.
  if (!target) {
    QN_assert_failed("Target != NULL", __FILE__, __LINE__);
    return;
  }
  if (mRoot) mRoot->removeTargettingEffects(target);
}

void enWorld::removeTargettingEffects(unsigned long id) {
  removeTargettingEffects(mRoot ? mRoot->findTransform(id) : nullptr);
}

void enWorld::removeAllEffectsOfType(EN_EFFECT_TYPE type) {
  if (mRoot) mRoot->removeAllEffectsOfType(type);
}

int enWorld::isAnyEffectActive() {
  return mRoot ? mRoot->isAnyEffectActive() : 0;
}

// The patches read *out as a result to beat, so the caller must set it, to null for a fresh
// search.
void enWorld::detectCollision(enTransform* self, enTransform** out, const D3DXVECTOR3* from,
                              const D3DXVECTOR3* to, D3DXVECTOR3* hit) {
  if (mRoot) mRoot->detectCollision(self, out, from, to, hit);
}

void enWorld::findNearestIntersectedTransform(enTransform** out, const D3DXVECTOR3* origin,
                                              const D3DXVECTOR3* direction, EN_CLASS_ID cls) {
  *out = nullptr;
  if (mRoot) mRoot->findNearestIntersectedTransform(out, origin, direction, cls);
}

void enWorld::findEffectsByClassIDAndMaxDistance(std::list<enTransform*>* out, EN_CLASS_ID cls,
                                                 enTransform* centre, float maxDistance) {
  D3DXVECTOR3 p;
  centre->getWorldPosition(&p);
  if (mRoot) mRoot->findEffectsByClassID(out, cls);
  for (enTransform* o : mOuterObjects)
    if (o->getClassID() == cls) out->push_front(o);
  const float limit = maxDistance * maxDistance;
  // The filter runs over the whole list, including what the caller left in it. With maxDistance 50
  // the limit is 2500, so a node 30 and 40 units off along two axes is exactly on it and stays.
  out->remove_if([&](enTransform* t) {
    D3DXVECTOR3 q;
    t->getWorldPosition(&q);
    const D3DXVECTOR3 d = q - p;
    return D3DXVec3LengthSq(&d) > limit;
  });
}

}  // namespace Windows
