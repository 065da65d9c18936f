// The world tree: a quadtree of patches over the map's grid of land patches
// that keeps the scene nodes standing in the world, updates them, culls and
// draws them, and answers searches, picking rays and collision segments.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "dx8/core/d3dx8math.h"
#include "rules/data/helpers.h"
#include "rules/data/xpos.h"
#include "scene/node/effect.h"
#include "scene/node/transform.h"

namespace Windows {

class enBoundingBox;

// What the tree reads of the 3D view that owns it: the map's grid of land
// patches, the hex of a world point and the game's god mode. The 3D view
// installs it; tests give a fake grid.
class enWorldView {
 public:
  virtual ~enWorldView() = default;
  // The land-patch grid's columns and rows.
  virtual unsigned long patchColumns() = 0;
  virtual unsigned long patchRows() = 0;
  // Land patch (x, y) of the grid: a node with its own box whose Draw queues
  // it; null outside the grid.
  virtual enTransform* landPatch(unsigned long x, unsigned long y) = 0;
  // The hex under a world point.
  virtual XPOS worldToLogic(const D3DXVECTOR3& p) = 0;
  virtual bool godMode() { return false; }
};

// Items per list of one patch.
inline constexpr uint32_t kWorldListCapacity = 1024;
// The world units by which the patches at the map's edges reach beyond it.
inline constexpr float kWorldEdgeMargin = 150.0f;
// Timed passes of the invisible and static nodes: at most every 0.1 s, with
// at most 1 s elapsed.
inline constexpr float kTimedPassInterval = 0.1f;
inline constexpr float kTimedPassCap = 1.0f;
// Transparency rules run at most once a second per patch.
inline constexpr float kTransparencyInterval = 1.0f;
// Outer objects expected at most.
inline constexpr size_t kMaxOuterObjects = 9;
// The script set of the moving nodes that turn see-through when crowded.
inline constexpr int32_t kCrowdScriptSet = 65;
// Material types of opaque and see-through vegetation.
inline constexpr EN_MATERIAL_TYPE kVegetationOpaqueMaterial = 23;
inline constexpr EN_MATERIAL_TYPE kVegetationSeeThroughMaterial = 32;
inline constexpr float kVegetationSeeThrough = 0.3f;
inline constexpr float kVegetationNearSq = 10000.0f;
// The effect type of the sky, the only effect kept as an outer object.
inline constexpr int32_t ENET_EFFECT_GEOMETRY_SKY = 231;

// One node list of a patch: fixed capacity, O(1) removal by a placeholder,
// compaction later. Each item holds one reference.
template <class T, class Placeholder>
class qVector {
 public:
  qVector() : placeholder(new Placeholder) {}
  ~qVector() { SAFE_RELEASE(placeholder); }
  qVector(const qVector&) = delete;
  qVector& operator=(const qVector&) = delete;

  // Appends t with its updated flag set and takes a reference; false (the
  // node not taken) when the list is full or t is null.
  bool push(T t);
  // Empties entry i: placeholder in, reference dropped (may destroy the
  // node). An entry that holds the placeholder is left alone.
  void empty(uint32_t i);
  bool isPlaceholder(uint32_t i) const { return items[i] == placeholder; }
  // Moves the last items into the placeholders' slots; the updated flags
  // move with their items.
  void collectGarbage();
  // Flushes and drops every node, then compacts.
  void cleanUp();

  Placeholder* placeholder = nullptr;
  T items[kWorldListCapacity] = {};
  int32_t updated[kWorldListCapacity] = {};
  uint32_t count = 0;
  uint32_t garbageCount = 0;
  uint32_t updatedCount = 0;
};

extern template class qVector<enTransform*, enDummyEffect>;
using enNodeList = qVector<enTransform*, enDummyEffect>;

class enWorldPatch {
 public:
  // Pointers null, counts zero, a placeholder per list.
  enWorldPatch();
  // The root cleans up its whole subtree first; every patch releases its
  // boxes and deletes its children.
  virtual ~enWorldPatch();
  enWorldPatch(const enWorldPatch&) = delete;
  enWorldPatch& operator=(const enWorldPatch&) = delete;

  // --- Building. The patch covers land patches x0 <= x < x1, y0 <= y < y1.
  void initializeTree(enWorldView* view, enWorldPatch* parent, unsigned long x0, unsigned long y0,
                      unsigned long x1, unsigned long y1);
  // The eight same-depth neighbours of every patch (+z first, clockwise).
  void findNeighbours();
  void setNeighbours(enWorldPatch** eight);
  void connectToLandPatches(unsigned long x0, unsigned long y0, unsigned long x1, unsigned long y1);
  void makeBBoxesVisuable();

  // --- Insertion: 1 when a patch took the node.
  int feedTree(enTransform* node);
  // Always down to a leaf.
  int feedWater(enTransform* node);
  // The patch depth levels below whose area holds the node's middle in x, z.
  enWorldPatch* findPatchForTransform(enTransform* node, unsigned long depth);

  // --- Searches and removal (over the subtree).
  enTransform* findTransform(unsigned long id);
  int removeTransform(enTransform* node);
  int removeTransform(unsigned long id);
  void cleanUp();
  void removeEffectsOfParent(enTransform* parent, EN_EFFECT_TYPE type);
  enTransform* findEffectOfParent(enTransform* parent, EN_EFFECT_TYPE type, unsigned long* n);
  enTransform* findEffectOfParentByUsageType(enTransform* parent, int32_t usage, unsigned long* n);
  int removeTargettingEffectOfParent(EN_EFFECT_TYPE type, enTransform* parent, unsigned long id);
  void removeTargettingEffects(enTransform* target);
  void findEffects(std::list<enTransform*>* out, EN_EFFECT_TYPE type);
  void findEffectsByClassID(std::list<enTransform*>* out, EN_CLASS_ID cls);
  void getActiveEffects(std::list<enTransform*>* out);
  void getEffects(std::list<enTransform*>* out, int32_t usage);
  void removeAllEffectsOfType(EN_EFFECT_TYPE type);
  int isAnyEffectActive();

  // --- The frame.
  void drawPatch();
  void apiUpdate(float dt, int checkVisibility);
  void updateTransparency();
  void forceTransparencyUpdate(int mode, int seeThrough, myList<XPOS>* hexes);
  void recalculateMergedBBox();
  void uniteMergedBBoxWithChildBox(enBoundingBox* box);
  void maintainObjects();
  void gatherStatistics();

  // --- Rays and segments.
  // The nearest node of class cls (21: any) whose box the ray meets; out
  // keeps a nearer result it already holds.
  void findNearestIntersectedTransform(enTransform** out, const D3DXVECTOR3* origin,
                                       const D3DXVECTOR3* direction, EN_CLASS_ID cls);
  // The nearest collidable node other than self that the segment meets, with
  // the hit point.
  void detectCollision(enTransform* self, enTransform** out, const D3DXVECTOR3* from,
                       const D3DXVECTOR3* to, D3DXVECTOR3* hit);

  bool isLeaf() const { return mChildren[0] == nullptr; }
  unsigned long depth() const;

  enTransform* mLandPatch = nullptr;
  enWorldView* mView = nullptr;
  enWorldPatch* mNeighbours[8] = {};
  enWorldPatch* mChildren[4] = {};
  enWorldPatch* mParent = nullptr;
  enNodeList mLists[4];
  enBoundingBox* mAreaBox = nullptr;
  enBoundingBox* mStaticBox = nullptr;
  enBoundingBox* mMergedBox = nullptr;
  int32_t mTransparencyDirty = 0;
  float mLastTransparencyTime = 0;
  float mLastTimedPass = 0;

 private:
  enWorldPatch* root();
  // The patch's area from two land patches, widened at the map's edges.
  void buildArea(unsigned long x0, unsigned long y0, unsigned long x1, unsigned long y1);
  // Feeding: water always goes down to a leaf.
  int feed(enTransform* node, bool water);
  // Stores node in this patch (feeding step 1).
  void store(enTransform* node, const char* outsideAssertion);
  // Empties entry i of list l, clearing the node's patch first.
  void removeEntry(int l, uint32_t i, bool clearPatch, bool kill);
  // Updates entry i of list l with dt unless updated this frame.
  void updateEntry(int l, uint32_t i, float dt);
  // The list-1 nodes of this patch, or else of the neighbours, near p.
  bool movingNodeNear(const enTransform* self, const D3DXVECTOR3& p, float distanceSq);
  void applyVegetation(enTransform* node, bool seeThrough);
  void applyCrowd(enTransform* node, bool seeThrough);
};

class enWorld {
 public:
  enWorld() = default;
  virtual ~enWorld();
  enWorld(const enWorld&) = delete;
  enWorld& operator=(const enWorld&) = delete;

  // Builds the tree over the view's land-patch grid (square, a power of two).
  void initializeTree(enWorldView* view);
  void connectToLandPatches();
  void CleanUp();
  // Water surfaces and the sky; anything else is reported and added.
  void addOuterObject(enTransform* node);
  void removeOuterObjects();
  void validateOuterObjects();
  // One frame: statistics zeroed, outer objects updated and the lists
  // compacted (updateOuter, not paused), then the tree updated and drawn and
  // the outer objects rendered.
  void Draw(int updateOuter);

  // Insertion from the root; 0 when no patch takes the node (or no tree).
  int feedTree(enTransform* node);
  int feedWater(enTransform* node);
  // Takes a node out of the patch it names (a node without one is in no
  // patch).
  void removeTransform(enTransform* node);

  void removeEffectsOfParent(enTransform* parent, EN_EFFECT_TYPE type);
  void removeTargettingEffects(enTransform* target);
  void removeTargettingEffects(unsigned long id);
  void removeAllEffectsOfType(EN_EFFECT_TYPE type);
  int isAnyEffectActive();
  void detectCollision(enTransform* self, enTransform** out, const D3DXVECTOR3* from,
                       const D3DXVECTOR3* to, D3DXVECTOR3* hit);
  void findNearestIntersectedTransform(enTransform** out, const D3DXVECTOR3* origin,
                                       const D3DXVECTOR3* direction, EN_CLASS_ID cls);
  void findEffectsByClassIDAndMaxDistance(std::list<enTransform*>* out, EN_CLASS_ID cls,
                                          enTransform* centre, float maxDistance);

  enWorldView* view() const { return mView; }
  enWorldPatch* root() const { return mRoot; }
  const std::list<enTransform*>& outerObjects() const { return mOuterObjects; }

 private:
  enWorldView* mView = nullptr;
  enWorldPatch* mRoot = nullptr;
  std::list<enTransform*> mOuterObjects;
};

// A quadtree of the world tree's family that stays empty: its patch record
// is never filled, and goes with the tree.
class enQuadTree {
 public:
  enQuadTree() = default;
  virtual ~enQuadTree() = default;
  enQuadTree(const enQuadTree&) = delete;
  enQuadTree& operator=(const enQuadTree&) = delete;

  std::vector<enWorldPatch*> mPatches;  // not owned; empty
};

}  // namespace Windows
