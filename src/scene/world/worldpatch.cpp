// World patches: building the quadtree, feeding and removing nodes, and the
// searches over a subtree.
#include <algorithm>

#include "platform/base/logging.h"
#include "scene/node/boundingbox.h"
#include "scene/node/effectsfactory.h"
#include "scene/world/world.h"

namespace Windows {

namespace {

// Builds the quadtree, places nodes in it and walks it for searches and removals. A node goes to
// the patch whose area holds the middle of its box, at a depth that depends on its size, and its
// box then widens those of the ancestors. Most searches and removals are callbacks run by
// visitSubtree. Removing an entry leaves a placeholder behind, so the indexes of the others stay
// valid during a walk, and the slots are closed up later. Result lists receive bare pointers with
// no added reference.
EN_EFFECT_TYPE patchTypeOf(const enTransform* node) {
  const auto* e = dynamic_cast<const enEffect*>(node);
  return e ? e->getType() : EN_EFFECT_TYPE{};
}

// Type 0 is a wildcard for the calls that use this test. findEffects and removeAllEffectsOfType
// compare types directly and have no wildcard.
bool typeMatches(const enTransform* node, EN_EFFECT_TYPE type) {
  return type == 0 || patchTypeOf(node) == type;
}

// The middle of a node's own box in world space.
D3DXVECTOR3 middleOf(enTransform* node) {
  D3DXVECTOR3 p(0, 0, 0);
  if (node->BoundingBox)
    node->BoundingBox->getPositionByLocalPositionTypeWorld(&p, ENLOCALPOS_BBOX_MIDDLE, nullptr);
  else
    node->getWorldPosition(&p);
  return p;
}

enBoundingBox* newBox() {
  auto* b = new enBoundingBox;
  return b;
}

}  // namespace

enWorldPatch::enWorldPatch() = default;

enWorldPatch::~enWorldPatch() {
  // The root drops the nodes of all patches while the tree is still whole, because a node being
  // destroyed may search it from the root. Children have a parent and skip this.
  if (!mParent) cleanUp();
  SAFE_RELEASE(mAreaBox);
  SAFE_RELEASE(mStaticBox);
  SAFE_RELEASE(mMergedBox);
  for (enWorldPatch*& c : mChildren) {
    delete c;
    c = nullptr;
  }
  for (enNodeList& l : mLists) l.cleanUp();
}

enWorldPatch* enWorldPatch::root() {
  enWorldPatch* p = this;
  while (p->mParent) p = p->mParent;
  return p;
}

unsigned long enWorldPatch::depth() const {
  unsigned long d = 0;
  for (const enWorldPatch* p = mParent; p; p = p->mParent) ++d;
  return d;
}

void enWorldPatch::buildArea(unsigned long x0, unsigned long y0, unsigned long x1,
                             unsigned long y1) {
  const unsigned long width = mView->patchColumns();
  const unsigned long height = mView->patchRows();
  enBoundingBox* ends[2] = {newBox(), newBox()};
  // The ranges are half open, so the last land patch is one before the end. Columns 4 to 8 take
  // the boxes of 4 and 7, and merging these two opposite corners covers everything between.
  const unsigned long xs[2] = {x0, x1 - 1};
  const unsigned long ys[2] = {y0, y1 - 1};
  for (int k = 0; k < 2; ++k) {
    enTransform* land =
        (xs[k] < width && ys[k] < height) ? mView->landPatch(xs[k], ys[k]) : nullptr;
    D3DXVECTOR3 a(0, 0, 0), b(0, 0, 0);
    if (!land || !land->BoundingBox) {
      QN_assert_failed(
          "xPos >= 0 && xPos<_width && yPos >= 0 && yPos<_height && \"myTable: Out of range\"",
          __FILE__, __LINE__);
    } else {
      D3DXMATRIX world;
      land->BoundingBox->getWorldTransform(&world);
      D3DXVec3TransformCoord(&a, &land->BoundingBox->Minimum, &world);
      D3DXVec3TransformCoord(&b, &land->BoundingBox->Maximum, &world);
    }
    // Only sides on the map's border are widened, so nodes standing a little outside still fall
    // into a patch. In a grid of 8 columns, a patch over columns 4 to 8 gains 150 at its largest x
    // and nothing at the inner side. Rows run toward smaller z, so row 0 is widened at the largest
    // z.
    if (x0 == 0) a.x -= kWorldEdgeMargin;
    if (y0 == 0) b.z += kWorldEdgeMargin;
    if (x1 == width) b.x += kWorldEdgeMargin;
    if (y1 == height) a.z -= kWorldEdgeMargin;
    ends[k]->setCorners(a, b);
  }
  mAreaBox = newBox();
  mAreaBox->mergeBoxes(ends[0], ends[1]);
  ends[0]->Release();
  ends[1]->Release();
  // The static box starts as the area and the merged box as the static box; later nodes only add
  // to these bases.
  mStaticBox = newBox();
  mStaticBox->buildWorldBoxFromLocalBox(mAreaBox);
  mMergedBox = newBox();
  mMergedBox->buildWorldBoxFromLocalBox(mStaticBox);
}

void enWorldPatch::initializeTree(enWorldView* view, enWorldPatch* parent, unsigned long x0,
                                  unsigned long y0, unsigned long x1, unsigned long y1) {
  // Set before the children are built, so that their way up to the root already works.
  mParent = parent;
  mView = view;
  buildArea(x0, y0, x1, y1);
  if (x1 - x0 == 1 && y1 - y0 == 1) {
    mLandPatch = view->landPatch(x0, y0);
    return;
  }
  if (x1 - x0 < 2 || y1 - y0 < 2) return;  // not square: no children
  const unsigned long mx = x0 + (x1 - x0) / 2;
  const unsigned long my = y0 + (y1 - y0) / 2;
  // A range of (0, 0) to (4, 4) splits at 2 into (0, 0, 2, 2), (2, 0, 4, 2), (2, 2, 4, 4) and (0,
  // 2, 2, 4), and each of those into four leaves, 21 patches in all. connectToLandPatches relies
  // on this order.
  const unsigned long ranges[4][4] = {
      {x0, y0, mx, my}, {mx, y0, x1, my}, {mx, my, x1, y1}, {x0, my, mx, y1}};
  // Hung in only when all four are built: nodes destroyed while building
  // search the tree from the root.
  enWorldPatch* children[4];
  for (int c = 0; c < 4; ++c) {
    children[c] = new enWorldPatch;
    children[c]->initializeTree(view, this, ranges[c][0], ranges[c][1], ranges[c][2], ranges[c][3]);
  }
  std::copy(children, children + 4, mChildren);
}

void enWorldPatch::findNeighbours() {
  auto* dummy = new enDummyEffect;
  const float w = mAreaBox->Maximum.x - mAreaBox->Minimum.x;
  const float h = mAreaBox->Maximum.z - mAreaBox->Minimum.z;
  const D3DXVECTOR3 m = (mAreaBox->Minimum + mAreaBox->Maximum) * 0.5f;
  // Just past the area's sides: the areas at the map's edges are wider than
  // their land, so a whole width would skip the next patch.
  const float sx = w * 0.5f + 1.0f, sz = h * 0.5f + 1.0f;
  // Say land patches are 100 wide and an edge patch spans -150 to 100. Its middle is -25 and sx is
  // 126, so the probe lands at 101, inside the next patch. A whole width of 250 would reach 225
  // and miss it.
  const float offsets[8][2] = {{0, sz},  {sx, sz},   {sx, 0},  {sx, -sz},
                               {0, -sz}, {-sx, -sz}, {-sx, 0}, {-sx, sz}};
  // With an empty box at its origin, the dummy's middle, which the search uses, is exactly the
  // position set below.
  dummy->BoundingBox->setCorners(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0));
  enWorldPatch* top = root();
  const unsigned long d = depth();
  enWorldPatch* found[8] = {};
  for (int k = 0; k < 8; ++k) {
    dummy->setLocalPosition(m.x + offsets[k][0], m.y, m.z + offsets[k][1]);
    // Searching from the root to this patch's own depth yields a patch of the same level. A probe
    // beyond the map finds nothing and leaves that neighbour null, as happens with all eight of
    // the root.
    found[k] = top->findPatchForTransform(dummy, d);
  }
  setNeighbours(found);
  dummy->Release();
  if (isLeaf()) return;
  for (enWorldPatch* c : mChildren) c->findNeighbours();
}

void enWorldPatch::setNeighbours(enWorldPatch** eight) {
  std::copy(eight, eight + 8, mNeighbours);
}

void enWorldPatch::connectToLandPatches(unsigned long x0, unsigned long y0, unsigned long x1,
                                        unsigned long y1) {
  // Only the leaves' pointers are renewed; areas and boxes stay as built. The range must be the
  // one the tree was built with, because the halving below repeats that of initializeTree.
  if (isLeaf()) {
    mLandPatch = mView->landPatch(x0, y0);
    return;
  }
  const unsigned long mx = x0 + (x1 - x0) / 2;
  const unsigned long my = y0 + (y1 - y0) / 2;
  mChildren[0]->connectToLandPatches(x0, y0, mx, my);
  mChildren[1]->connectToLandPatches(mx, y0, x1, my);
  mChildren[2]->connectToLandPatches(mx, my, x1, y1);
  mChildren[3]->connectToLandPatches(x0, my, mx, y1);
}

void enWorldPatch::makeBBoxesVisuable() {
  if (isLeaf()) return;
  for (enWorldPatch* c : mChildren) c->makeBBoxesVisuable();
}

enWorldPatch* enWorldPatch::findPatchForTransform(enTransform* node, unsigned long d) {
  const D3DXVECTOR3 m = middleOf(node);
  // A middle outside the area ends the search in this branch. Null also comes back when the tree
  // is less deep than asked.
  if (!mAreaBox->IsPointInside_BoxXZ(&m)) return nullptr;
  if (d == 0) return this;
  if (isLeaf()) return nullptr;
  for (enWorldPatch* c : mChildren)
    if (enWorldPatch* p = c->findPatchForTransform(node, d - 1)) return p;
  return nullptr;
}

void enWorldPatch::store(enTransform* node, const char* outsideAssertion) {
  const D3DXVECTOR3 m = middleOf(node);
  if (!mAreaBox->IsPointInside_BoxXZ(&m)) QN_assert_failed(outsideAssertion, __FILE__, __LINE__);
  // Values outside 0 to 3 are pulled to the nearest list: -1 goes to list 0 and 5 to list 3.
  const int type = std::clamp<int>(node->ActivityType, 0, 3);
  if (!mLists[type].push(node)) return;
  // Set only once the list has taken the node, because feed reads it to tell whether storing
  // worked.
  node->WorldPatch = this;
  if (!node->MergedBoundingBox) return;
  // Nodes of lists 2 and 3 widen the static box, from which recalculateMergedBBox starts and which
  // it does not check against those lists. Nodes of lists 0 and 1 go into the merged box alone, as
  // they are added afresh there.
  if (type >= 2) {
    mStaticBox->uniteWithWorldBox(node->MergedBoundingBox);
    mMergedBox->buildWorldBoxFromLocalBox(mStaticBox);
  } else {
    mMergedBox->uniteWithWorldBox(node->MergedBoundingBox);
  }
  // The ancestors' boxes must hold the node too, or culling drops it there.
  if (mParent) mParent->uniteMergedBBoxWithChildBox(mMergedBox);
}

int enWorldPatch::feed(enTransform* node, bool water) {
  if (!node) {
    QN_assert_failed("t != NULL", __FILE__, __LINE__);
    return 0;
  }
  const float radius = node->BoundingBox ? node->BoundingBox->Radius : 0.0f;
  // A node stops where it is large for the patch. With area radii of 400, 200 and 100 on the way
  // down, a radius of 60 passes 200 and 100 as halves but exceeds 50, so the node stays in the
  // third patch. Water ignores its size, and a node without a box has radius 0 and also reaches a
  // leaf.
  if (isLeaf() || (!water && radius > mAreaBox->Radius * 0.5f)) {
    store(node, water
                    ? "getBoundingBox()->IsPointInside_BoxXZ(Water->getBoundingBox()->"
                      "getPositionByLocalPositionTypeWorld(&wPos,ENLOCALPOS_BBOX_MIDDLE)) == TRUE"
                    : "getBoundingBox()->IsPointInside_BoxXZ(Effect->getBoundingBox()->"
                      "getPositionByLocalPositionTypeWorld(&wPos,ENLOCALPOS_BBOX_MIDDLE)) == TRUE");
    return node->WorldPatch == this ? 1 : 0;
  }
  // Should a child refuse the node, for instance because its list is full, the next child whose
  // area holds the middle is tried. This patch does not keep it as a fallback.
  const D3DXVECTOR3 m = middleOf(node);
  for (enWorldPatch* c : mChildren)
    if (c->mAreaBox->IsPointInside_BoxXZ(&m) && c->feed(node, water)) return 1;
  return 0;
}

int enWorldPatch::feedTree(enTransform* node) {
  return feed(node, false);
}

int enWorldPatch::feedWater(enTransform* node) {
  return feed(node, true);
}

void enWorldPatch::removeEntry(int l, uint32_t i, bool clearPatch, bool kill) {
  enNodeList& list = mLists[l];
  if (list.isPlaceholder(i)) return;
  enTransform* node = list.items[i];
  // Everything written to the node comes before the entry is emptied, since that drops the list's
  // reference and may destroy the node.
  if (clearPatch) node->WorldPatch = nullptr;
  if (kill) node->setDeathFlag(1);
  list.empty(i);
}

// Visits every real entry of the subtree: lists 0 to 3, last entry first,
// then the children. visit(patch, list, index) returns true to stop.
template <class Visit>
static bool visitSubtree(enWorldPatch* p, Visit&& visit) {
  for (int l = 0; l < 4; ++l) {
    enNodeList& list = p->mLists[l];
    for (uint32_t i = list.count; i-- > 0;) {
      // The index is checked again because a visit may remove nodes, and their destruction can
      // shorten the list or empty further entries.
      if (i >= list.count || list.isPlaceholder(i)) continue;
      if (visit(p, l, i)) return true;
    }
  }
  if (p->isLeaf()) return false;
  for (enWorldPatch* c : p->mChildren)
    if (visitSubtree(c, visit)) return true;
  return false;
}

enTransform* enWorldPatch::findTransform(unsigned long id) {
  // Unlike visitSubtree, this asks the children before the patch's own lists, so nodes kept higher
  // up are found last.
  if (!isLeaf())
    for (enWorldPatch* c : mChildren)
      if (enTransform* t = c->findTransform(id)) return t;
  for (enNodeList& list : mLists)
    for (uint32_t i = list.count; i-- > 0;) {
      if (list.isPlaceholder(i)) continue;
      if (enTransform* t = list.items[i]->apiFindEffectDepthSearchByUID(id)) return t;
    }
  return nullptr;
}

int enWorldPatch::removeTransform(enTransform* node) {
  visitSubtree(this, [&](enWorldPatch* p, int l, uint32_t i) {
    // The walk goes on after a hit, so every entry in the subtree that holds the node is emptied.
    // The result is 0 whether or not there was one.
    if (p->mLists[l].items[i] == node) p->removeEntry(l, i, true, false);
    return false;
  });
  return 0;
}

int enWorldPatch::removeTransform(unsigned long id) {
  visitSubtree(this, [&](enWorldPatch* p, int l, uint32_t i) {
    if (static_cast<unsigned long>(p->mLists[l].items[i]->mId) == id)
      p->removeEntry(l, i, true, false);
    return false;
  });
  return 0;
}

void enWorldPatch::cleanUp() {
  // Only the nodes go; the patches, their boxes and their links remain and can be fed again.
  for (enNodeList& l : mLists) l.cleanUp();
  if (isLeaf()) return;
  for (enWorldPatch* c : mChildren) c->cleanUp();
}

void enWorldPatch::removeEffectsOfParent(enTransform* parent, EN_EFFECT_TYPE type) {
  visitSubtree(this, [&](enWorldPatch* p, int l, uint32_t i) {
    enTransform* n = p->mLists[l].items[i];
    // The death flag is set as well, unlike in removeTransform, so others still holding a
    // reference can tell that the node is finished.
    if (n->getParent() == parent && typeMatches(n, type)) p->removeEntry(l, i, true, true);
    return false;
  });
}

enTransform* enWorldPatch::findEffectOfParent(enTransform* parent, EN_EFFECT_TYPE type,
                                              unsigned long* n) {
  enTransform* found = nullptr;
  visitSubtree(this, [&](enWorldPatch* p, int l, uint32_t i) {
    enTransform* t = p->mLists[l].items[i];
    if (t->getParent() != parent || !typeMatches(t, type)) return false;
    // n is how many matches to skip, and it is counted down in the caller's variable. With 2, the
    // third match is returned. With 5 and only three matches the result is null and 2 is left
    // over, so a caller can carry the count on into another search.
    if (*n == 0) {
      found = t;
      return true;
    }
    --*n;
    return false;
  });
  return found;
}

enTransform* enWorldPatch::findEffectOfParentByUsageType(enTransform* parent, int32_t usage,
                                                         unsigned long* n) {
  return findEffectOfParent(parent, EN_EFFECT_TYPE{usage}, n);
}

int enWorldPatch::removeTargettingEffectOfParent(EN_EFFECT_TYPE type, enTransform* parent,
                                                 unsigned long id) {
  return visitSubtree(
             this,
             [&](enWorldPatch* p, int l, uint32_t i) {
               enTransform* t = p->mLists[l].items[i];
               auto* e = dynamic_cast<enEffect*>(t);
               // The type must match exactly here, and 0 is no wildcard. Only the first match is
               // removed.
               if (!e || t->getParent() != parent || e->getType() != type || e->mTargetId != id)
                 return false;
               p->removeEntry(l, i, true, false);
               return true;
             })
             ? 1
             : 0;
}

void enWorldPatch::removeTargettingEffects(enTransform* target) {
  visitSubtree(this, [&](enWorldPatch* p, int l, uint32_t i) {
    enTransform* t = p->mLists[l].items[i];
    if (t->CurrentCommand.Target != target) return false;
    const int type = patchTypeOf(t);
    // A mesh instance aiming at the target stays in the world unless its type is 158 or 159. One
    // that is no effect has type 0 and so always stays.
    if (t->getClassID() == ENCLASS_MESHINSTANCE && type != 158 && type != 159) return false;
    p->removeEntry(l, i, true, true);
    return false;
  });
}

void enWorldPatch::findEffects(std::list<enTransform*>* out, EN_EFFECT_TYPE type) {
  visitSubtree(this, [&](enWorldPatch* p, int l, uint32_t i) {
    enTransform* t = p->mLists[l].items[i];
    if (patchTypeOf(t) == type) out->push_front(t);
    for (unsigned long n = 0;; ++n) {
      // The search gets a fresh copy each time, so the loop's own count holds even if the call
      // changes its argument. With two matches below a node, n = 0 and 1 yield them and n = 2
      // yields null and ends the loop.
      unsigned long k = n;
      enEffect* e = t->apiFindEffectDepthSearch(type, k);
      if (!e) break;
      out->push_front(e);
    }
    return false;
  });
}

void enWorldPatch::findEffectsByClassID(std::list<enTransform*>* out, EN_CLASS_ID cls) {
  visitSubtree(this, [&](enWorldPatch* p, int l, uint32_t i) {
    enTransform* t = p->mLists[l].items[i];
    // Class 0 means any class here, whereas findNearestIntersectedTransform uses ENCLASS_ANY for
    // that.
    if (cls == 0 || t->getClassID() == cls) out->push_front(t);
    return false;
  });
}

void enWorldPatch::getActiveEffects(std::list<enTransform*>* out) {
  visitSubtree(this, [&](enWorldPatch* p, int l, uint32_t i) {
    enTransform* t = p->mLists[l].items[i];
    if (t->ActiveCommandsCount != 0) out->push_front(t);
    return false;
  });
}

void enWorldPatch::getEffects(std::list<enTransform*>* out, int32_t usage) {
  visitSubtree(this, [&](enWorldPatch* p, int l, uint32_t i) {
    enTransform* t = p->mLists[l].items[i];
    // Usage 3 takes every node without asking the factory. Nodes that are no effects are looked up
    // as type 0.
    if (usage == 3 || effectsFactory()->getEffectUsageType(patchTypeOf(t)) == usage)
      out->push_front(t);
    return false;
  });
}

void enWorldPatch::removeAllEffectsOfType(EN_EFFECT_TYPE type) {
  visitSubtree(this, [&](enWorldPatch* p, int l, uint32_t i) {
    enTransform* t = p->mLists[l].items[i];
    // Effects below the node go first, because emptying the entry afterwards may destroy the node
    // itself.
    t->apiRemoveEffect(type, 1);
    if (patchTypeOf(t) == type) p->removeEntry(l, i, true, false);
    return false;
  });
}

int enWorldPatch::isAnyEffectActive() {
  return visitSubtree(this,
                      [&](enWorldPatch* p, int l, uint32_t i) {
                        // Tests the current command's type, while getActiveEffects goes by the
                        // count of active commands, so the two need not agree. The walk ends at
                        // the first such node.
                        return p->mLists[l].items[i]->CurrentCommand.Type != 0;
                      })
             ? 1
             : 0;
}

}  // namespace Windows
