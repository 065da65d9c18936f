// The scene node: a local matrix relative to its transform owner, a lazily
// computed world matrix, child effects, scene commands running built-in
// scripts, an animation queue, interpolators and a life time.
#pragma once

#include <cstdint>
#include <list>
#include <set>

#include <boost/intrusive_ptr.hpp>

#include "engine/base/resource.h"
#include "engine/device/shadinggroup.h"
#include "engine/mesh/animationstate.h"
#include "scene/node/commanddata.h"
#include "scene/node/effectparameters.h"
#include "scene/node/interpolator.h"
#include "scene/node/scriptset.h"

namespace Windows {

class enEffect;
class enBoundingBox;
class enBoneTransform;
class enWorldPatch;
class enSimpleScript;

struct enQueuedAnimation {
  int32_t id = 0;
  int32_t repeats = 0;
  float startTime = 0;
};

constexpr float kNeverDies = 1.0e10f;
// The animation repeat counts that play until replaced.
constexpr int32_t kRepeatsAtConstruction = 0x0FFFFFFF;
constexpr int32_t kRepeatsUntilReplaced = 0xFFFFFF;
// Interpolator member selectors every node knows: its transparency (the
// emissive alpha), its draw scale and its ambient alpha.
constexpr unsigned long kMemberTransparency = 0;
constexpr unsigned long kMemberScaleX = 1;
constexpr unsigned long kMemberScaleY = 2;
constexpr unsigned long kMemberScaleZ = 3;
constexpr unsigned long kMemberAmbientAlpha = 4;
// A trajectory's speed; trajectories resolve it themselves.
constexpr unsigned long kMemberTrajectorySpeed = 5;
// The emissive red, green and blue of the node's material.
constexpr unsigned long kMemberEmissiveRed = 6;
constexpr unsigned long kMemberEmissiveGreen = 7;
constexpr unsigned long kMemberEmissiveBlue = 8;

class enTransform : public enResource {
 public:
  enTransform();
  // Flushes the commands, leaves the owner, removes the child effects, drops
  // the boxes and restores interpolated members. Nodes it carries or is the
  // parent of lose it as owner or parent (they are not left pointing here).
  ~enTransform() override;
  enTransform(const enTransform&) = delete;
  enTransform& operator=(const enTransform&) = delete;

  // --- Resource slots: nothing to make or restore.
  HRESULT CreateCopy(enResource**) override { return S_OK; }
  HRESULT grDestroyDeviceObjects(int) override { return S_OK; }
  HRESULT grCreateDeviceObjects(int) override { return S_OK; }
  HRESULT grReleaseDeviceObjects() override { return S_OK; }
  HRESULT grRestoreDeviceObjects() override { return S_OK; }

  // --- Virtual operations in slot order.
  // World box = own box in world space united with the merged boxes of child
  // models, sky, dynamic geometry and particle systems (render type not 1);
  // only while the engine's box switch is on and there is a merged box.
  virtual void recalculateMergedBBox();
  virtual void setCameraSpaceFlag(int flag) { CameraSpaceFlag = flag; }
  virtual bool isParentOfEffect(enEffect* e);
  // Ends the running command (target released, counts lowered) and drops the
  // queue; Script = null.
  virtual void flushCommandsList();
  virtual const char* getResFileName(unsigned long) { return nullptr; }
  // Appends a copy of curve driving the member it names; returns 0.
  virtual int AddInterpolatorInstance(enInterpolator* curve, unsigned long member, float startTime);
  virtual D3DXVECTOR3* getWorldTargettingPosition(D3DXVECTOR3* out) {
    return getWorldPosition(out);
  }
  virtual D3DXMATRIX* getWorldTargettingTransform(D3DXMATRIX* out) {
    return getWorldTransform(out);
  }
  // 0 while a command runs; else 1 when every child reports exactly 1.
  virtual int IsAllProgramsStopped();
  // 1 when every child's IsAllProgramsStopped is exactly 1.
  virtual int IsChildrenProgramsStopped();
  // 0 while a fire command (2, 3) runs; else 1 when every child's is 1.
  virtual int IsFiringProgramsStopped();
  virtual int Draw() { return 0; }
  // Advances the running script (each update).
  virtual void apiExecuteScriptCommand();
  // Handles the node's own effect types, else asks the effects factory.
  virtual enAddResult apiAddEffect(EN_EFFECT_TYPE type, enEffectParameters* p);
  virtual D3DXMATRIX* getCameraTransform(D3DXMATRIX* out);
  virtual D3DXVECTOR3* getLocalPosition(D3DXVECTOR3* out);
  virtual D3DXMATRIX* getLocalTransform(D3DXMATRIX* out) { return getMemberLocalTransform(out); }
  virtual void setLocalTransform(const D3DXMATRIX* m);
  virtual D3DXVECTOR3* getWorldPosition(D3DXVECTOR3* out);
  virtual D3DXMATRIX* getWorldTransform(D3DXMATRIX* out);
  // Removes the world tree's effects whose parent is this node, then every
  // child: death flag, flush, its own removal, release.
  virtual void removeAllEffects();
  // Restarts the node with cmd (keeping the old effect host); returns 1.
  virtual int reSetup(enCommandData* cmd);
  // The per-frame update: 0 while alive, kDeadResult when dead.
  virtual uint32_t apiUpdate(float dt);
  virtual void setLocalPosition(float x, float y, float z);
  virtual void setLocalPosition(const D3DXVECTOR3* p) { setLocalPosition(p->x, p->y, p->z); }
  virtual void setLocalOrientation(float dx, float dy, float dz, float ux, float uy, float uz);
  virtual void apiRemoveEffect(enEffect* e);
  virtual enEffect* apiFindEffect(EN_EFFECT_TYPE type, unsigned long n);
  virtual enEffect* apiFindEffectDepthSearch(EN_EFFECT_TYPE type, unsigned long& n);
  virtual enTransform* apiFindEffectDepthSearchByUID(unsigned long id);
  virtual enEffect* apiFindBulletEffect(unsigned long* n);
  virtual void lua_setLifeParams(float, float) {}
  virtual void lua_applyDamage(float) {}
  virtual void lua_stopSound() {}
  virtual enBoneTransform* lua_getBone(int, int) { return nullptr; }
  // The float member an interpolator selector names; null for none.
  virtual float* interpolatedMember(unsigned long member);

  // --- Transform and ownership.
  EN_CLASS_ID getClassID() const { return static_cast<EN_CLASS_ID>(mKind); }
  // Re-hangs the node; the old owner is remembered in Parent. The local
  // matrix is kept.
  void setTransformOwner(enTransform* owner);
  enTransform* getTransformOwner() const { return TransformOwner; }
  enTransform* getParent() const { return Parent; }
  void flagLocalTransformDirty();
  D3DXMATRIX* getMemberLocalTransform(D3DXMATRIX* out);
  D3DXMATRIX* getVisualizationTransform(D3DXMATRIX* out, int identityBase, int landRegion,
                                        unsigned long x, unsigned long y, int noRotation);
  void setLocalOrientationLandRelative(const D3DXVECTOR3* target, const D3DXVECTOR3* second);
  int CheckVisibility();
  void relocateInWorldTreeIfNeeded();
  void setActivityType(int type);
  void setRenderType(int type);
  void setDeathFlag(int value);
  // The node's transparency (its material's emissive alpha) and draw scale.
  float getTransparency() const { return ShadingGroup.material.Emissive.a; }
  void setTransparency(float a) { ShadingGroup.material.Emissive.a = a; }
  // The material (or its type) into the node's group and its extra groups.
  void setMaterialAll(const D3DMATERIAL8& material);
  void setMaterialTypeAll(EN_MATERIAL_TYPE type);

  // --- Commands.
  void incActiveCommandsCount(unsigned long n);
  void decActiveCommandsCount(unsigned long n);
  void incActiveCommandsCountOnTree(unsigned long n);
  void decActiveCommandsCountOnTree(unsigned long n);
  void addRefOnTarget(enCommandData* cmd);
  void releaseOnTarget(enCommandData* cmd);
  // Starts cmd at the next update, or queues it behind a running one; a set
  // without a script for its type drops it. Returns 1.
  int apiExecuteCommand(enCommandData* cmd, int fromQueue);
  int apiStopScript();
  void luaScriptFinished();
  void resetEffectsAndScripts();

  // --- Child effects.
  // Takes a reference and puts e at the front.
  void apiAddEffect(enEffect* e);
  void apiRemoveEffect(EN_EFFECT_TYPE type, int all);
  int isEffectPresent(enEffect* e);
  const std::list<enEffect*>& effects() const { return ShadingGroup.effects; }

  // --- Interpolators.
  void destroyInterpolators();

  // --- Script operations.
  enAddResult lua_addEffectWithParams(int type, enEffectParameters* p);
  enAddResult lua_addSimpleEffect(int type);
  enAddResult lua_addBulletEffect(int type);
  enAddResult lua_addEffectWithRadius(int type, float r);
  enAddResult lua_addRotationEffect(int type, float a, enTransform* t);
  enAddResult lua_addMoveEffect(int type, float a);
  enAddResult lua_aimGun(int bone, float a, enTransform* t);
  enAddResult lua_gunRecoil(int bone, float a, float b);
  enAddResult lua_addLifeIndicator(float a, float b, float c, float d);
  enAddResult lua_addFireArrow();
  // The result as a counted pointer (null when nothing was made).
  boost::intrusive_ptr<enEffect> lua_addPSEffect(EN_EFFECT_TYPE type);
  void lua_killEffect(int type);
  enEffect* lua_findEffect(int type, int n);
  void lua_executeCommand(int type, enCommandData* c);
  void lua_resetCommandData();
  enTransform* lua_getTarget() { return CurrentCommand.Target; }
  int lua_isAlive() { return DeathFlag == 0; }
  int lua_getIsDead() { return DeathFlag == 1; }
  void lua_destroy();
  void lua_delayedDestroy(float t) { LifeTime = Age + t; }
  void lua_suspend();
  void lua_resume() { Suspended = 0; }
  void lua_suspendedDestroy(float t);
  void lua_setTransformOwner(enTransform* t);
  enTransform* lua_getTransformOwner() { return TransformOwner; }
  void lua_setParent(enTransform* t);
  void lua_setLocalPosition(float x, float y, float z) { setLocalPosition(x, y, z); }
  // Refuses a set or type outside the table with an assertion line.
  static void lua_registerCommand(EN_SCRIPTSET_TYPE set, EN_COMMAND_TYPE c, const char* name);
  int lua_getCurrentAnimation() { return Animation.CurrentAnimation; }
  void lua_setCurrentAnimationRepeatCount(int n) { Animation.AnimationRepeats = n; }
  void lua_resetAnimations();
  void lua_addAnimationToQueue(int id, int repeats);
  // A one-off sound effect from description 777 with file and the two sound
  // integers (b first); null when the factory makes none.
  enEffect* lua_play3DSound(const char* file, int a, int b);
  void updateAnimationQueue();

  // Scene nodes alive now (constructed and not yet destroyed).
  static int64_t liveNodes() { return sLiveNodes; }

  // The set a node's ScriptSetIndex names, or null (with an assertion line)
  // when the index is outside the table.
  enScriptSet* scriptSet() const;

  // The built-in script sets, filled once at start-up.
  static enScriptSet ScriptSets[kScriptSetCount];
  // The table's builders (defined by the scene-script library): the root
  // builder registers the common scripts and then calls _1, _3 ... _9, _2.
  // Engine start-up reaches it through its initializeScriptSets hook.
  static void InitializeScriptSets();
  static void InitializeScriptSets_1();
  static void InitializeScriptSets_2();
  static void InitializeScriptSets_3();
  static void InitializeScriptSets_4();
  static void InitializeScriptSets_5();
  static void InitializeScriptSets_6();
  static void InitializeScriptSets_7();
  static void InitializeScriptSets_8();
  static void InitializeScriptSets_9();

  // --- Fields.
  int32_t Collidable = 0;
  float LifeTime = kNeverDies;
  float Age = 0;
  int32_t DeathFlag = 0;
  int32_t ScriptSetIndex = 0;
  int32_t Suspended = 0;
  int32_t RenderType = 0;
  uint32_t ActiveCommandsCount = 0;
  float IdleSince = 0;
  enWorldPatch* WorldPatch = nullptr;
  int32_t CameraSpaceFlag = 0;
  std::list<enInterpolator> Interpolators;
  int32_t Flags = 3;
  D3DXMATRIX LocalMatrix;
  D3DXMATRIX WorldMatrix;
  int32_t TransformDirty = 1;
  std::set<enTransform*> Dependants;
  enSimpleScript* Script = nullptr;  // the set's script being run (not owned)
  uint32_t StepIndex = 0;
  enCommandData CurrentCommand;
  std::list<enCommandData> CommandQueue;
  enAddResult WaitValue = 0;
  enAnimationState Animation;
  std::list<enQueuedAnimation> AnimationQueue;
  enShadingGroup ShadingGroup;
  enShadingGroup* PassShadingGroups = nullptr;  // new[3] when render type 1
  enBoundingBox* BoundingBox = nullptr;
  enBoundingBox* MergedBoundingBox = nullptr;
  int32_t Visible = 1;
  int32_t OrientationMode = 0;
  int32_t UpdatedOnce = 0;
  int32_t ActivityType = 3;

 protected:
  void setClassID(EN_CLASS_ID id) { mKind = static_cast<EN_RESOURCETYPE>(id); }

 private:
  void setParentNode(enTransform* parent);
  void finishCommand();
  void startCurrentCommand(enScriptSet* set);
  void reinsertInWorldTree();
  void orientFacing(const D3DXVECTOR3& facing, const D3DXVECTOR3& up);
  // A copy of the current command with type (and value when given) to receiver.
  void sendCommand(enTransform* receiver, int type, const float* value = nullptr);

  static inline int64_t sLiveNodes = 0;
  enTransform* TransformOwner = nullptr;  // not counted; cleared when it dies
  enTransform* Parent = nullptr;          // not counted; cleared when it dies
  std::set<enTransform*> mParentOf;       // nodes whose Parent is this node
  D3DMATRIX* mPassBones[3] = {};          // the pass groups' own bone arrays
};

}  // namespace Windows
