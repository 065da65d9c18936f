// The unit model: a skinned mesh as a scene node and effect, with one bone
// node per bone, the per-frame pose and matrix palette, nation and damage
// skins, life, the burning effect and the hit-point label; with render type
// 1 it is the ground shadow of its owner.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/device/texture.h"
#include "engine/mesh/mesh.h"
#include "scene/node/effect.h"
#include "scene/node/effectdescription.h"

namespace Windows {

class enMap;

// Bone roles the model acts on.
constexpr EN_BONE_TYPE kBoneRotor = 2;
constexpr EN_BONE_TYPE kBoneTurret = 3;
constexpr EN_BONE_TYPE kBoneGun = 4;
constexpr EN_BONE_TYPE kBoneFireSpot = 5;
constexpr EN_BONE_TYPE kBoneWeapon6 = 6;
constexpr EN_BONE_TYPE kBoneShadowReach = 7;
constexpr EN_BONE_TYPE kBoneTrack = 11;
constexpr EN_BONE_TYPE kBoneSpinner = 12;

// The fixed script set of role-7 bones.
constexpr int32_t kShadowBoneScriptSet = 92;
// The hit-point label's effect type and the damage-fire finish operation.
constexpr int32_t kHitPointLabelEffectType = 78;
constexpr int32_t kFinishEffectType = 27;
// Longest hit-point label text.
constexpr uint32_t kMaxLabelLength = 199;

// Rounds half away from zero.
int vRound(float x);

class enMeshInstance : public enEffect {
 public:
  // Loads the mesh through the engine's cache and builds the bone nodes;
  // without the mesh the model is inert (valid() false) and the caller must
  // not keep it.
  enMeshInstance(const enMap* map, const char* name, D3DXVECTOR3* position, D3DXVECTOR3* direction,
                 unsigned long uid, unsigned long type);
  // The same over a mesh the caller already holds (one reference is taken).
  enMeshInstance(enRigidSkinnedMesh* mesh, D3DXVECTOR3* position, unsigned long uid,
                 unsigned long type);
  ~enMeshInstance() override;

  // Called once at engine start-up; nothing to do.
  static void InitializeUnitDescriptions() {}

  bool valid() const { return RigidMesh != nullptr; }

  // --- Scene node operations over the model and its bone nodes.
  void recalculateMergedBBox() override;
  void setCameraSpaceFlag(int flag) override;
  bool isParentOfEffect(enEffect* e) override;
  void flushCommandsList() override;
  const char* getResFileName(unsigned long) override;
  D3DXVECTOR3* getWorldTargettingPosition(D3DXVECTOR3* out) override;
  D3DXMATRIX* getWorldTargettingTransform(D3DXMATRIX* out) override;
  int IsAllProgramsStopped() override;
  int IsChildrenProgramsStopped() override;
  int IsFiringProgramsStopped() override;
  int Draw() override;
  // The model's own effect types, else the scene node's.
  enAddResult apiAddEffect(EN_EFFECT_TYPE type, enEffectParameters* p) override;
  using enTransform::apiAddEffect;
  void removeAllEffects() override;
  int reSetup(enCommandData* cmd) override;
  uint32_t apiUpdate(float dt) override;
  void apiRemoveEffect(enEffect* e) override;
  using enTransform::apiRemoveEffect;
  enEffect* apiFindEffect(EN_EFFECT_TYPE type, unsigned long n) override;
  enEffect* apiFindEffectDepthSearch(EN_EFFECT_TYPE type, unsigned long& n) override;
  enTransform* apiFindEffectDepthSearchByUID(unsigned long id) override;
  enEffect* apiFindBulletEffect(unsigned long* n) override;
  void lua_setLifeParams(float hitPoints, float life) override;
  void lua_applyDamage(float damage) override;
  enBoneTransform* lua_getBone(int role, int n) override { return findBone(role, n); }
  int apiApplyEffect() override { return 0; }
  int apiRenderEffect() override { return Draw(); }

  // --- The skeleton.
  void recalculateSkelet(float dt);
  void apiFillShadingGroup();
  // Fills a shadow group for land patch (x, y) from the owner's skeleton.
  void CompleteBonesTransforms(enShadingGroup* group, unsigned long x, unsigned long y);

  // --- Bones.
  enBoneTransform* getBone(unsigned long index) { return Bones[index]; }
  uint32_t boneCount() const { return static_cast<uint32_t>(Bones.size()); }
  // The n-th bone node (from 0) of the role, or null.
  enBoneTransform* apiGetBone(EN_BONE_TYPE role, unsigned long n);
  enBoneTransform* findBone(EN_BONE_TYPE role, int n);
  enBoneTransform* apiFindFreeFireSpot1();
  enBoneTransform* apiFindLoadedFireSpot1();
  // The pose of an attached bone (false for a bone the model lacks).
  bool bonePose(unsigned index, D3DXMATRIX* out) const;
  // The segment a-b (model space) against the posed mesh.
  bool intersect(D3DXVECTOR3* out, const D3DXVECTOR3& a, const D3DXVECTOR3& b) const;

  float getCurrentAnimationFrame() const { return Animation.CurrentFrame; }
  int getCurrentAnimationInfo(float* frame, float* start, float* end);

  // --- Life and damage look.
  void setLifeAmount(float life);
  void setFireEffectParams(float life);
  void updateHitPointsIndicator();
  // Fetches the skin's textures for the present nationality and damage.
  void fetchSkinTextures();

  EN_TEXTURESKIN_NATIONALITY Nationality = EN_TEXTURESKIN_NATION0;
  EN_TEXTURESKIN_DAMAGEAMOUNT DamageAmount = 0;
  enRigidSkinnedMesh* RigidMesh = nullptr;  // one reference
  std::vector<enBoneTransform*> Bones;      // one reference each
  std::vector<D3DXMATRIX> PoseMatrices;
  std::vector<D3DXMATRIX> CombinedMatrices;
  std::vector<D3DXMATRIX> PaletteMatrices;  // the shading group's bone matrices
  float LifeAmount = 1.0f;
  uint32_t HitPoints = 1;
  // What the model reads of its description.
  EN_EFFECT_TYPE LoadedWeaponEffect{};
  EN_EFFECT_TYPE Role6WeaponEffect{};
  EN_EFFECT_TYPE DamageFireEffect{};

 private:
  void Initialize(const char* name, enRigidSkinnedMesh* mesh, D3DXVECTOR3* position,
                  unsigned long uid, unsigned long type);
  void drawModel();
  void drawShadow();
  // Copies the model's command onto a bone node and starts it there.
  void copyAndStart(enBoneTransform* bone);
  template <class Fn>
  void forRole(EN_BONE_TYPE role, Fn fn);
  void startCommand(int32_t type, int32_t effectType = 0, enEffectParameters* params = nullptr);
  void debris(float extent);
  void flyingDebris();
  void standUp();
};

// What the scene's hooks answer for unit models (false or null for a node
// that is not one).
bool meshInstanceBonePose(enTransform* model, unsigned index, D3DXMATRIX* out);
enTransform* meshInstanceBone(enTransform* model, int role, int n);
enTransform* meshInstanceFreeFireSpot(enTransform* model);
int meshInstanceIntersection(enTransform* model, D3DXVECTOR3* out, const D3DXVECTOR3& a,
                             const D3DXVECTOR3& b);

}  // namespace Windows
