// A world patch's frame: updates with their cadence, transparency rules,
// culling and drawing, box upkeep, statistics, and the ray and segment
// searches.
#include <algorithm>

#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "scene/node/boundingbox.h"
#include "scene/node/effectsfactory.h"
#include "scene/node/scenehooks.h"
#include "scene/world/world.h"

namespace Windows {

namespace {

// Carries one patch through a frame and passes each step on to its four children. apiUpdate marks
// the entries it updates, and the marks last until maintainObjects clears them, so an entry gets
// one update between two such passes. Movement sets a dirty flag on the patch and its neighbours,
// which later makes updateTransparency rebuild the merged box and reapply the see-through rules.
// The merged box is what drawPatch and both searches test first, so it has to enclose the nodes of
// the whole subtree.
bool vegetationOpaque() {
  return !enEngine::theEngine || enEngine::theEngine->mParams.VegetationOpaque != 0;
}

bool drawEverything() {
  return enEngine::theEngine && enEngine::theEngine->mDrawEverything != 0;
}

// A node that is no effect counts as type 0.
EN_EFFECT_TYPE typeOf(const enTransform* node) {
  const auto* e = dynamic_cast<const enEffect*>(node);
  return e ? e->getType() : EN_EFFECT_TYPE{};
}

bool isVegetation(const enTransform* node) {
  return effectsFactory()->getEffectUsageType(typeOf(node)) == kUsageVegetation;
}

float distanceSq(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return D3DXVec3LengthSq(&d);
}

D3DXVECTOR3 worldPosition(enTransform* node) {
  D3DXVECTOR3 p;
  node->getWorldPosition(&p);
  return p;
}

// Material type (and, with material, the material) in every group of node.
void setGroups(enTransform* node, EN_MATERIAL_TYPE type, const D3DMATERIAL8* material) {
  // Without pass groups the count is 0 and the null array is left untouched; with them there are
  // three.
  const int passes = node->PassShadingGroups ? 3 : 0;
  node->ShadingGroup.materialType = type;
  if (material) node->ShadingGroup.material = *material;
  for (int k = 0; k < passes; ++k) {
    node->PassShadingGroups[k].materialType = type;
    if (material) node->PassShadingGroups[k].material = *material;
  }
}

D3DMATERIAL8 crowdMaterial(bool seeThrough) {
  D3DMATERIAL8 m{};
  if (seeThrough)
    InitializeMaterial(&m, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.4f);
  else
    InitializeMaterial(&m, 0.35f, 0.35f, 0.35f, 0, 0.75f, 0.75f, 0.75f, 0, 0, 0, 0, 1.0f);
  return m;
}

// These are squared distances: 10000 means 100 world units, 12000 about 110 and 25000 about 158.
float crowdRadiusSq(const enTransform* node) {
  switch (static_cast<int>(typeOf(node))) {
    case 148:
      return 10000.0f;
    case 417:
      return 12000.0f;
    default:
      return 25000.0f;
  }
}

bool hexListed(myList<XPOS>* hexes, enWorldView* view, enTransform* node) {
  // No list means every node qualifies. A list without a view means none does, because the node's
  // hex cannot be worked out.
  if (!hexes) return true;
  if (!view) return false;
  const XPOS hex = view->worldToLogic(worldPosition(node));
  return std::find(hexes->begin(), hexes->end(), hex) != hexes->end();
}

}  // namespace

void enWorldPatch::updateEntry(int l, uint32_t i, float dt) {
  enNodeList& list = mLists[l];
  if (list.isPlaceholder(i) || list.updated[i]) return;
  // Marked before the call, so an update that leads back to this entry does not run it twice.
  list.updated[i] = 1;
  ++list.updatedCount;
  enTransform* node = list.items[i];
  // The node may already be destroyed here if its own update removed it, so the test below
  // compares the pointer and does not read through it.
  if (node->apiUpdate(dt) == kDeadResult) {
    // The update may have moved the node elsewhere; empty only its own entry.
    if (i < list.count && list.items[i] == node) removeEntry(l, i, true, false);
  }
}

void enWorldPatch::apiUpdate(float dt, int checkVisibility) {
  // Runs from the end and checks the index again, because an update can remove entries and shorten
  // the list. Nodes appended meanwhile lie beyond the starting index and wait.
  for (uint32_t i = mLists[0].count; i-- > 0;)
    if (i < mLists[0].count) updateEntry(0, i, dt);
  bool moved = false;
  for (uint32_t i = mLists[1].count; i-- > 0;) {
    if (i >= mLists[1].count) continue;
    enNodeList& list = mLists[1];
    // An idle node of list 1 is left for the timed pass below; it neither updates here nor marks
    // the patch as changed.
    if (list.isPlaceholder(i) || list.updated[i] || list.items[i]->ActiveCommandsCount == 0)
      continue;
    updateEntry(1, i, dt);
    moved = true;
  }
  if (moved) {
    mTransparencyDirty = 1;
    // movingNodeNear also looks into the neighbours' lists, so a step taken here can change what
    // is see-through over there.
    for (enWorldPatch* n : mNeighbours)
      if (n) n->mTransparencyDirty = 1;
  }
  int childFlag = checkVisibility;
  const float now = enTimer::m_lastFrameTime;
  if (now - mLastTimedPass >= kTimedPassInterval) {
    // The elapsed time stands in for the frames in between: passes at 5.00 and 5.12 s give 0.12. A
    // new patch starts from 0, so at 40 s its first pass would get 40 without the cap and gets 1.
    const float elapsed = std::min(now - mLastTimedPass, kTimedPassCap);
    mLastTimedPass = now;
    // Comes before the visibility test because it rebuilds a dirty merged box, which that test
    // then uses.
    updateTransparency();
    // An unseen patch hands 0 to its children for this call. A child whose own interval is also
    // due stamps its clock but skips its nodes.
    childFlag = (checkVisibility && mMergedBox->IsVisible(1)) ? 1 : 0;
    if (childFlag) {
      for (int l = 0; l < 4; ++l) {
        enNodeList& list = mLists[l];
        for (uint32_t i = list.count; i-- > 0;) {
          if (i >= list.count || list.isPlaceholder(i)) continue;
          // Entries already updated with dt above are marked, so they do not receive the elapsed
          // time on top.
          if (list.items[i]->CheckVisibility()) updateEntry(l, i, elapsed);
        }
      }
    }
  }
  if (isLeaf()) return;
  for (enWorldPatch* c : mChildren) c->apiUpdate(dt, childFlag);
}

void enWorldPatch::drawPatch() {
  // The box encloses the children's boxes too, so one failed test drops the whole subtree.
  if (!mMergedBox->IsVisible(1)) return;
  if (mLandPatch) mLandPatch->Draw();
  // Overrides the Visible flag of single nodes; a patch culled above stays undrawn.
  const bool all = drawEverything();
  for (enNodeList& list : mLists) {
    for (uint32_t i = list.count; i-- > 0;) {
      if (list.isPlaceholder(i)) continue;
      enTransform* node = list.items[i];
      if (!all && !node->Visible) continue;
      if (auto* e = dynamic_cast<enEffect*>(node))
        e->apiRenderEffect();
      else
        node->Draw();
    }
  }
  if (isLeaf()) return;
  for (enWorldPatch* c : mChildren) c->drawPatch();
}

void enWorldPatch::maintainObjects() {
  for (enNodeList& list : mLists) {
    // Compaction moves entries to other indexes, so this must not run inside a loop over the
    // lists. It goes first so that the fill below covers just the entries that remain.
    list.collectGarbage();
    if (list.updatedCount) {
      std::fill(list.updated, list.updated + list.count, 0);
      list.updatedCount = 0;
    }
  }
  if (isLeaf()) return;
  for (enWorldPatch* c : mChildren) c->maintainObjects();
}

void enWorldPatch::recalculateMergedBBox() {
  if (!sceneHooks()->boundingBoxesOn()) return;
  // Starting again from the static box lets the merged box shrink after nodes of lists 0 and 1
  // have moved away. Ancestors are only widened from here; theirs shrink when they are rebuilt
  // themselves.
  mMergedBox->buildWorldBoxFromLocalBox(mStaticBox);
  for (int l = 0; l < 2; ++l) {
    enNodeList& list = mLists[l];
    for (uint32_t i = 0; i < list.count; ++i)
      if (!list.isPlaceholder(i) && list.items[i]->MergedBoundingBox)
        mMergedBox->uniteWithWorldBox(list.items[i]->MergedBoundingBox);
  }
  if (mParent) mParent->uniteMergedBBoxWithChildBox(mMergedBox);
}

void enWorldPatch::uniteMergedBBoxWithChildBox(enBoundingBox* box) {
  mMergedBox->uniteWithWorldBox(box);
  if (mParent) mParent->uniteMergedBBoxWithChildBox(mMergedBox);
}

// Looks at list 1 of this patch and then of its neighbours. Movers held by a parent or child
// patch, or two patches away, are not seen, whatever the limit. A node exactly at the limit does
// not count.
bool enWorldPatch::movingNodeNear(const enTransform* self, const D3DXVECTOR3& p, float limitSq) {
  auto near = [&](enWorldPatch* patch) {
    const enNodeList& list = patch->mLists[1];
    for (uint32_t i = 0; i < list.count; ++i) {
      if (list.isPlaceholder(i) || list.items[i] == self) continue;
      if (distanceSq(worldPosition(list.items[i]), p) < limitSq) return true;
    }
    return false;
  };
  if (near(this)) return true;
  for (enWorldPatch* n : mNeighbours)
    if (n && near(n)) return true;
  return false;
}

void enWorldPatch::applyVegetation(enTransform* node, bool seeThrough) {
  node->setTransparency(seeThrough ? kVegetationSeeThrough : 1.0f);
  // The pass groups carry their own material alpha.
  if (node->PassShadingGroups)
    for (int k = 0; k < 3; ++k)
      node->PassShadingGroups[k].material.Emissive.a = node->getTransparency();
  // With no material given, only the type changes and the alpha written above survives.
  setGroups(node, seeThrough ? kVegetationSeeThroughMaterial : kVegetationOpaqueMaterial, nullptr);
}

void enWorldPatch::applyCrowd(enTransform* node, bool seeThrough) {
  const D3DMATERIAL8 m = crowdMaterial(seeThrough);
  setGroups(node, seeThrough ? 16 : 0, &m);
}

void enWorldPatch::updateTransparency() {
  // The box is rebuilt on each timed pass while the flag is set, but the rules below are
  // throttled. If they last ran at 9.4 s, a pass at 10.0 rebuilds the box and returns with the
  // flag still set, and one at 10.5 applies them and clears it.
  if (mTransparencyDirty) recalculateMergedBBox();
  const float now = enTimer::m_lastFrameTime;
  if (!vegetationOpaque() || !mTransparencyDirty ||
      !(now - mLastTransparencyTime > kTransparencyInterval))
    return;
  enNodeList& plants = mLists[3];
  for (uint32_t i = 0; i < plants.count; ++i) {
    if (plants.isPlaceholder(i) || !isVegetation(plants.items[i])) continue;
    enTransform* plant = plants.items[i];
    // Opaque is restored first, so a plant whose movers have left turns solid again.
    applyVegetation(plant, false);
    if (movingNodeNear(plant, worldPosition(plant), kVegetationNearSq))
      applyVegetation(plant, true);
  }
  // In god mode the crowd rule is skipped and those nodes keep the materials they have.
  if (!mView || !mView->godMode()) {
    enNodeList& moving = mLists[1];
    for (uint32_t i = 0; i < moving.count; ++i) {
      if (moving.isPlaceholder(i) || moving.items[i]->ScriptSetIndex != kCrowdScriptSet) continue;
      enTransform* node = moving.items[i];
      applyCrowd(node, false);
      if (movingNodeNear(node, worldPosition(node), crowdRadiusSq(node))) applyCrowd(node, true);
    }
  }
  mTransparencyDirty = 0;
  mLastTransparencyTime = now;
}

void enWorldPatch::forceTransparencyUpdate(int mode, int seeThrough, myList<XPOS>* hexes) {
  if (mode == 1) {
    mTransparencyDirty = 1;
    // Two seconds back is more than the one-second interval, so the throttle lets this run
    // through. Vegetation switched off in the engine's parameters still stops it.
    mLastTransparencyTime = enTimer::m_lastFrameTime - 2.0f;
    updateTransparency();
  } else {
    // The given state is set directly, without touching the dirty flag or the clock, so a later
    // regular pass may replace it.
    enNodeList& plants = mLists[3];
    for (uint32_t i = 0; i < plants.count; ++i) {
      if (plants.isPlaceholder(i) || !isVegetation(plants.items[i])) continue;
      if (hexListed(hexes, mView, plants.items[i]))
        applyVegetation(plants.items[i], seeThrough != 0);
    }
    enNodeList& moving = mLists[1];
    for (uint32_t i = 0; i < moving.count; ++i) {
      if (moving.isPlaceholder(i) || moving.items[i]->ScriptSetIndex != kCrowdScriptSet) continue;
      if (hexListed(hexes, mView, moving.items[i])) applyCrowd(moving.items[i], seeThrough != 0);
    }
  }
  if (isLeaf()) return;
  for (enWorldPatch* c : mChildren) c->forceTransparencyUpdate(mode, seeThrough, hexes);
}

void enWorldPatch::gatherStatistics() {
  enEngine* engine = enEngine::theEngine;
  if (!engine) return;
  for (enNodeList& list : mLists) {
    for (uint32_t i = 0; i < list.count; ++i) {
      if (list.isPlaceholder(i)) continue;
      enTransform* node = list.items[i];
      const bool model = node->getClassID() == ENCLASS_MESHINSTANCE;
      // Adds to the totals that the world zeroes at the start of its Draw. Two mesh instances, one
      // of them updated, and one effect that was not give 2 instances, 1 updated unit and 1
      // effect.
      ++(model ? engine->mMeshInstances : engine->mEffects);
      if (!list.updated[i]) continue;
      if (model)
        ++engine->mUpdatedUnits;
      else if (node->ActivityType != 3)
        ++(typeOf(node) == 303 ? engine->mUpdatedSurfs : engine->mUpdatedEffects);
    }
  }
  if (isLeaf()) return;
  for (enWorldPatch* c : mChildren) c->gatherStatistics();
}

namespace {

// A node's own box met by the segment from a toward b: sphere, box, mesh.
bool boxMet(enTransform* node, const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* hit) {
  // Goes from coarse to fine, and each test runs only if the one before it succeeded. A node
  // without a box is never met, and hit comes from the last test alone.
  enBoundingBox* box = node->BoundingBox;
  if (!box) return false;
  D3DXVECTOR3 p;
  return box->IsSphereIntersected(&a, &b) && box->getBBoxIntersectionPointWorld(&p, &a, &b) &&
         box->getPolygonIntersectionPointWorld(hit, &a, &b);
}

}  // namespace

void enWorldPatch::findNearestIntersectedTransform(enTransform** out, const D3DXVECTOR3* origin,
                                                   const D3DXVECTOR3* direction, EN_CLASS_ID cls) {
  // The second point only gives the ray its direction; unlike detectCollision, the patch test here
  // sets no limit on length.
  const D3DXVECTOR3 toward = *origin + *direction;
  D3DXVECTOR3 p;
  if (!mMergedBox->IsPointInside_Box(origin) &&
      !mMergedBox->getBBoxIntersectionPointWorld(&p, origin, &toward))
    return;
  // A result from the caller or an earlier patch stays the one to beat. Nearness is measured to
  // node positions, not to the points hit: a node at 10 units wins over one at 12 even if the
  // latter's surface is met sooner. The starting value is 100000 units squared, and nothing
  // farther is returned.
  float best = *out ? distanceSq(*origin, worldPosition(*out)) : 1.0e10f;
  for (enNodeList& list : mLists) {
    for (uint32_t i = list.count; i-- > 0;) {
      if (list.isPlaceholder(i)) continue;
      enTransform* node = list.items[i];
      if (cls != ENCLASS_ANY && node->getClassID() != cls) continue;
      D3DXVECTOR3 hit;
      if (!boxMet(node, *origin, toward, &hit)) continue;
      const float d = distanceSq(*origin, worldPosition(node));
      if (d < best) {
        best = d;
        *out = node;
      }
    }
  }
  if (isLeaf()) return;
  for (enWorldPatch* c : mChildren) c->findNearestIntersectedTransform(out, origin, direction, cls);
}

void enWorldPatch::detectCollision(enTransform* self, enTransform** out, const D3DXVECTOR3* from,
                                   const D3DXVECTOR3* to, D3DXVECTOR3* hit) {
  D3DXVECTOR3 p;
  // With either end inside the box the segment surely touches the patch, so the entry point
  // matters only when both lie outside.
  if (!mMergedBox->IsPointInside_Box(from) && !mMergedBox->IsPointInside_Box(to)) {
    if (!mMergedBox->getBBoxIntersectionPointWorld(&p, from, to)) return;
    // The entry point must lie on the segment, not beyond its end.
    const D3DXVECTOR3 seg = *to - *from;
    if (distanceSq(p, *from) > D3DXVec3LengthSq(&seg)) return;
  }
  float best = *out ? distanceSq(*from, worldPosition(*out)) : 1.0e10f;
  for (enNodeList& list : mLists) {
    for (uint32_t i = list.count; i-- > 0;) {
      if (list.isPlaceholder(i)) continue;
      enTransform* node = list.items[i];
      if (node == self || !node->Collidable) continue;
      D3DXVECTOR3 at;
      if (!boxMet(node, *from, *to, &at)) continue;
      const float d = distanceSq(*from, worldPosition(node));
      if (d < best) {
        best = d;
        *out = node;
        // Written together with out, so the point belongs to the node returned. Callers that need
        // no point may pass null.
        if (hit) *hit = at;
      }
    }
  }
  if (isLeaf()) return;
  for (enWorldPatch* c : mChildren) c->detectCollision(self, out, from, to, hit);
}

}  // namespace Windows
