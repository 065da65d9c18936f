// The unit model: construction, the per-frame skeleton, drawing of the model
// and its ground shadow, bone searches, the tree operations over bones, and
// life with its skins, fire and label.
#include "scene/units/meshinstance.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "engine/resource/resourcemanager.h"
#include "platform/base/logging.h"
#include "scene/node/boundingbox.h"
#include "scene/node/effectsfactory.h"
#include "scene/node/scenehooks.h"

namespace Windows {

namespace {

QN_FILE_LOGGER(sMeshInstanceLog);

constexpr EN_CLASS_ID kBoneClass = 7;
// Half the side of the square a shadow is taken to cover: the smaller value applies while the
// shadow's reach bone has an owner, the larger one otherwise.
constexpr float kShadowReachAttached = 70.0f;
constexpr float kShadowReachDefault = 200.0f;
constexpr float kFireLimit = 0.4f;

D3DXMATRIX transposed(const D3DXMATRIX& m) {
  D3DXMATRIX t;
  D3DXMatrixTranspose(&t, &m);
  return t;
}

// Returns a mesh holding one reference for the caller, or null. A resource of another class is
// released again, so a failed load keeps no reference.
enRigidSkinnedMesh* loadMesh(const char* name) {
  enResourceManager* cache = engineResources();
  if (!cache || !name) return nullptr;
  enResource* r = nullptr;
  const HRESULT hr = cache->GetResource(name, &r, 0, true);
  auto* mesh = dynamic_cast<enRigidSkinnedMesh*>(r);
  if (hr < 0 || !mesh) {
    if (r) r->Release();
    return nullptr;
  }
  return mesh;
}

}  // namespace

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3, while 2.4 gives 2.
int vRound(float x) {
  return x > 0 ? static_cast<int>(x + 0.5f) : static_cast<int>(x - 0.5f);
}

enMeshInstance::enMeshInstance(const enMap*, const char* name, D3DXVECTOR3* position, D3DXVECTOR3*,
                               unsigned long uid, unsigned long type) {
  DamageAmount = 0;
  // The reference from loadMesh passes to Initialize. A failed load is only logged: the model is
  // still built, without bones, and the methods that need the mesh test for it.
  enRigidSkinnedMesh* mesh = loadMesh(name);
  if (!mesh)
    sMeshInstanceLog.error("Unit model mesh %s could not be loaded", name ? name : "(null)");
  Initialize(name, mesh, position, uid, type);
}

enMeshInstance::enMeshInstance(enRigidSkinnedMesh* mesh, D3DXVECTOR3* position, unsigned long uid,
                               unsigned long type) {
  // The destructor releases the mesh, so a mesh handed in needs a reference of its own; the
  // caller's stays with the caller.
  if (mesh) mesh->AddRef();
  Initialize(nullptr, mesh, position, uid, type);
}

// Shared by both constructors; takes over one reference to mesh. The steps build on each other:
// description, textures and buffers, bones, palette, then a first skeleton pass.
void enMeshInstance::Initialize(const char* name, enRigidSkinnedMesh* mesh, D3DXVECTOR3* position,
                                unsigned long uid, unsigned long type) {
  setClassID(ENCLASS_MESHINSTANCE);
  RigidMesh = mesh;
  setType(EN_EFFECT_TYPE{static_cast<int32_t>(type)});
  enEffectsCreationParameters d;
  // The description is looked up by type, so setType has to come first. When none is found, the
  // fields set here keep their values, and the bones below use the defaults in d.
  if (effectsFactory()->getEffectDescription(getType(), &d)) {
    OrientationMode = d.geometryMoveType;
    ScriptSetIndex = d.scriptSet;
    LoadedWeaponEffect = d.fireSpotEffect1;
    Role6WeaponEffect = d.fireSpotEffect2;
    DamageFireEffect = d.fireParticleEffect;
  }
  mId = static_cast<int32_t>(uid);
  Nationality = EN_TEXTURESKIN_NATION0;
  D3DXMatrixIdentity(&LocalMatrix);
  flagLocalTransformDirty();
  // Everything further down reads the mesh, so a model without one ends here with an identity
  // matrix and no bones.
  if (!RigidMesh) return;

  fetchSkinTextures();
  apiFillShadingGroup();
  Animation.CurrentAnimation = 0;
  Animation.AnimationTime = 0;

  const uint32_t count = RigidMesh->getBonesCount();
  PoseMatrices.resize(count);
  Bones.resize(count);
  std::vector<uint32_t> below(count);
  // All bones are made before any is linked, because the second loop stores pointers to
  // descendants that may have a higher index.
  for (uint32_t i = 0; i < count; ++i) {
    auto* bone = new enBoneTransform;
    bone->mKind = static_cast<EN_RESOURCETYPE>(kBoneClass);
    bone->ActivityType = 1;
    Bones[i] = bone;
  }
  for (uint32_t i = 0; i < count; ++i) {
    enBoneTransform* bone = Bones[i];
    D3DXMatrixIdentity(&PoseMatrices[i]);
    bone->BoneIndex = i;
    bone->BoneType = RigidMesh->bones[i].type;
    uint32_t found = 0;
    RigidMesh->FindChildBones(i, kAnyBoneType, below.data(), &found);
    if (found > enBoneTransform::kMaxDescendants)
      sMeshInstanceLog.error("Mesh %s: bone %u has %u bones below it; only the first %u are kept",
                             name ? name : "(given)", i, found, enBoneTransform::kMaxDescendants);
    // The excess is logged and cut off here, since Descendants is a fixed array.
    bone->DescendantCount = std::min(found, enBoneTransform::kMaxDescendants);
    for (uint32_t k = 0; k < bone->DescendantCount; ++k) bone->Descendants[k] = Bones[below[k]];
    // Being owned by the model marks a bone as attached. The skeleton, drawing and shadow code
    // test this owner to tell attached bones from detached ones.
    bone->setTransformOwner(this);
  }
  CombinedMatrices.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    enBoneTransform* bone = Bones[i];
    // Mode 4 makes setLocalOrientationLandRelative aim the bone directly, without placing it on
    // the ground.
    bone->OrientationMode = 4;
    // The bone's role in the mesh picks its script set: turret, gun and other bones take theirs
    // from the description, the shadow reach bone a fixed one.
    switch (RigidMesh->bones[i].type) {
      case kBoneTurret:
        bone->ScriptSetIndex = d.boneScriptSet3;
        break;
      case kBoneGun:
        bone->ScriptSetIndex = d.boneScriptSet4;
        break;
      case kBoneShadowReach:
        bone->ScriptSetIndex = kShadowBoneScriptSet;
        break;
      default:
        bone->ScriptSetIndex = d.boneScriptSetOther;
        break;
    }
  }

  delete BoundingBox;
  BoundingBox = new enBoundingBox;
  BoundingBox->setTransformOwner(this);
  D3DXVECTOR3 lo, hi;
  if (RigidMesh->vertexBuffer) RigidMesh->vertexBuffer->apiGetBoundingBox(&lo, &hi);
  BoundingBox->setCorners(lo, hi);

  InitializeMaterial(&ShadingGroup.material, 0.35f, 0.35f, 0.35f, 0, 0.75f, 0.75f, 0.75f, 0, 0, 0,
                     0, 0);
  // The shading group keeps a raw pointer into this vector, so a later resize would have to set
  // boneMatrices and boneCount again.
  PaletteMatrices.resize(RigidMesh->getActiveBonesCount());
  ShadingGroup.boneMatrices = PaletteMatrices.data();
  ShadingGroup.boneCount = static_cast<uint32_t>(PaletteMatrices.size());

  if (position) setLocalPosition(position);
  // Fills the pose and combined matrices so that they hold values before the first update. The
  // zero goes to the bones only; the animation still advances by the timer's frame time.
  recalculateSkelet(0);
  ActivityType = 1;
  LifeAmount = 1.0f;
  HitPoints = 1;

  if (enResourceManager* cache = engineResources()) {
    enResource* env = nullptr;
    // The environment map is optional: when it cannot be had, texture slot 2 stays as it was.
    if (cache->GetResource("environment_map.dds", &env, 0, true) >= 0 && env) {
      ShadingGroup.textures[2] = dynamic_cast<enTexture*>(env);
      // The cache keeps the texture; the group holds no reference.
      env->Release();
    }
  }
}

enMeshInstance::~enMeshInstance() {
  // Effects that name this model as parent go first, while the model and its bones are still
  // whole.
  sceneHooks()->removeEffectsOfParent(this, EN_EFFECT_TYPE{0});
  for (enBoneTransform*& bone : Bones) SAFE_RELEASE(bone);
  SAFE_RELEASE(RigidMesh);
  // The palette vector is destroyed before the base class part that holds the group, so the
  // pointer is cleared while it is still valid.
  ShadingGroup.boneMatrices = nullptr;
  ShadingGroup.boneCount = 0;
}

// Picks the textures for the current nationality and damage level, so it has to run again after
// either changes. On failure the group keeps the textures it had.
void enMeshInstance::fetchSkinTextures() {
  if (!RigidMesh || !RigidMesh->skin) return;
  enTexture* texture = nullptr;
  enTexture* damage = nullptr;
  if (RigidMesh->skin->GetTexture(&texture, &damage, Nationality, DamageAmount, 0) < 0) return;
  ShadingGroup.textures[0] = texture;
  ShadingGroup.textures[1] = damage;
}

void enMeshInstance::apiFillShadingGroup() {
  if (!RigidMesh) return;
  ShadingGroup.vertexBuffer = RigidMesh->vertexBuffer;
  ShadingGroup.indexBuffer = RigidMesh->indexBuffer;
  ShadingGroup.primitiveType = 4;
  ShadingGroup.minIndex = 0;
  ShadingGroup.startIndex = 0;
  ShadingGroup.vertexCount = RigidMesh->vertexBuffer ? RigidMesh->vertexBuffer->vertexCount() : 0;
  // Three indices make one triangle: a size of 36 gives 12 primitives.
  ShadingGroup.primitiveCount = RigidMesh->indexBuffer ? RigidMesh->indexBuffer->GetSize() / 3 : 0;
  ShadingGroup.vertexShaderType = RigidMesh->vertexShaderType;
}

// --- The skeleton.

void enMeshInstance::recalculateSkelet(float dt) {
  // A model of render type 1 is a shadow and needs no pose of its own: CompleteBonesTransforms
  // reads the combined matrices of its owner.
  if (RenderType == 1 || !RigidMesh) return;
  for (size_t i = 0; i < Bones.size(); ++i) {
    enBoneTransform* bone = Bones[i];
    // A bone that was detached or re-hung elsewhere is not updated from here, but its local matrix
    // is still copied, so the pose array has an entry for each bone.
    if (bone->BoneIndex != enBoneTransform::kNoBone && bone->getTransformOwner() == this)
      bone->apiUpdate(dt);
    PoseMatrices[i] = bone->LocalMatrix;
  }
  // With the lowest flag bit clear the animation stands still and the combined matrices keep their
  // last values; Draw tests the same bit.
  if (!(Flags & 1)) return;
  const float limit = engineTimer() ? engineTimer()->mStepLimit : 0.2f;
  // The step is capped so that a long frame does not make the animation jump: at time scale 1, a
  // frame of 0.5 seconds with a limit of 0.2 advances it by 0.2.
  Animation.AnimationTime += std::min(enTimer::m_lastFrameDelta * enTimer::TimeScale, limit);
  RigidMesh->UpdateBones(&Animation, PoseMatrices.data());
  for (size_t i = 0; i < Bones.size(); ++i) {
    // A bone without an owner ignores the animated pose and uses its own world matrix. Its
    // combined matrix is therefore in world space, while an attached bone's is relative to the
    // model.
    if (!Bones[i]->getTransformOwner()) Bones[i]->getWorldTransform(&PoseMatrices[i]);
    D3DXMatrixMultiply(&CombinedMatrices[i], &RigidMesh->bones[i].offset, &PoseMatrices[i]);
  }
  updateAnimationQueue();
}

uint32_t enMeshInstance::apiUpdate(float dt) {
  // The base update handles age and commands first; a model that died in it is not posed again.
  if (enTransform::apiUpdate(dt) == kDeadResult) return kDeadResult;
  recalculateSkelet(dt);
  return 0;
}

bool enMeshInstance::bonePose(unsigned index, D3DXMATRIX* out) const {
  // This test also covers a model without a mesh, whose pose array is empty. On failure out is not
  // written.
  if (index >= PoseMatrices.size()) return false;
  *out = PoseMatrices[index];
  return true;
}

bool enMeshInstance::intersect(D3DXVECTOR3* out, const D3DXVECTOR3& a, const D3DXVECTOR3& b) const {
  if (!RigidMesh) return false;
  return RigidMesh->getIntersectionPoint(out, &a, &b, CombinedMatrices.data());
}

// --- Drawing.

int enMeshInstance::Draw() {
  if (!RigidMesh) return 0;
  // Visibility is worked out again only for a model that has an owner; others use the stored
  // value.
  if (getTransformOwner()) CheckVisibility();
  if (!Visible || !(Flags & 1)) {
    // A hidden model still submits its group, with 0 where the drawing paths pass 1.
    sceneHooks()->addShadingGroup(&ShadingGroup, 0, 1);
  } else if (RenderType != 1) {
    drawModel();
  } else {
    drawShadow();
  }
  if (RenderType != 1)
    for (enBoneTransform* bone : Bones)
      if (bone->getTransformOwner() == this && bone->BoneIndex != enBoneTransform::kNoBone)
        sceneHooks()->addShadingGroup(&bone->ShadingGroup, 0, 1);
  return 0;
}

// The palette holds each bone in world space (a detached bone's combined
// matrix already is); the skinning program applies the group's view and
// projection itself.
void enMeshInstance::drawModel() {
  D3DXMATRIX world;
  getWorldTransform(&world);
  // Bounded by both sizes, because the palette is sized by the active bone count and Bones by the
  // full count.
  for (size_t i = 0; i < PaletteMatrices.size() && i < Bones.size(); ++i) {
    D3DXMATRIX m = CombinedMatrices[i];
    // Only an attached bone still needs the model's world matrix; applying it to a detached one
    // would move that bone twice.
    if (Bones[i]->getTransformOwner()) D3DXMatrixMultiply(&m, &CombinedMatrices[i], &world);
    PaletteMatrices[i] = transposed(m);
  }
  ShadingGroup.worldMatrix = transposed(world);
  D3DXMATRIX view, projection, m;
  sceneHooks()->viewMatrix(&view);
  sceneHooks()->projectionMatrix(&projection);
  D3DXMatrixMultiply(&m, &view, &projection);
  // The translation row and the fourth column are cleared, which leaves the upper 3x3 part of view
  // times projection. The inverse therefore undoes that part alone.
  D3DXMATRIX rotation = m, inverse;
  rotation._41 = rotation._42 = rotation._43 = 0;
  rotation._14 = rotation._24 = rotation._34 = 0;
  rotation._44 = 1;
  D3DXMatrixInverse(&inverse, nullptr, &rotation);
  ShadingGroup.skinningMatrix = transposed(inverse);
  // Handed to the program as rows, as the other groups' projection.
  ShadingGroup.projectionMatrix = m;
  sceneHooks()->addShadingGroup(&ShadingGroup, 1, 1);
}

// Draws the owner's skeleton, projected onto the land patches the shadow can touch: the patch
// holding its far corner, and up to three neighbours at lower indices.
void enMeshInstance::drawShadow() {
  auto* owner = dynamic_cast<enMeshInstance*>(getTransformOwner());
  if (!owner || !owner->RigidMesh) return;
  // A mismatch is reported but drawing goes on; CompleteBonesTransforms limits its loop to the
  // smaller count.
  if (RigidMesh->getActiveBonesCount() != owner->RigidMesh->getActiveBonesCount())
    QN_assert_failed(
        "RigidMesh->getActiveBonesCount() == ((enMeshInstance *)TransformOwner)->RigidMesh->"
        "getActiveBonesCount() && \"Incompatibilities in Unit&Shadow skelet structures\"",
        "Original_Source/cpp/enMeshInstance", __LINE__);
  enBoneTransform* reach = apiGetBone(kBoneShadowReach, 0);
  const float r = reach && reach->getTransformOwner() ? kShadowReachAttached : kShadowReachDefault;
  float width = 0, depth = 0;
  if (!sceneHooks()->landPatchSize(&width, &depth) || width <= 0 || depth <= 0) return;
  D3DXVECTOR3 p;
  getWorldPosition(&p);
  // Patches are counted along +x and -z, so this is the corner of the shadow square with the
  // highest patch indices.
  const float ax = p.x + r, az = r - p.z;
  if (ax < 0 || az < 0) return;  // beyond the land's first patch
  const auto cx = static_cast<unsigned long>(ax / width);
  const auto cz = static_cast<unsigned long>(az / depth);
  // The distance from that corner back to the patch's lower edge. With x = 100, reach 70 and
  // patches 128 wide, ax is 170, cx is 1 and dx is 42.
  const float dx = ax - static_cast<float>(cx) * width;
  const float dz = az - static_cast<float>(cz) * depth;
  D3DXMATRIX world;
  getWorldTransform(&world);
  const D3DMATRIX worldT = transposed(world);
  CompleteBonesTransforms(&ShadingGroup, cx, cz);
  ShadingGroup.worldMatrix = worldT;
  sceneHooks()->addShadingGroup(&ShadingGroup, 1, 0);
  // The neighbours need the extra groups that setRenderType(1) makes; without them only the main
  // patch is drawn.
  if (!PassShadingGroups) return;
  int next = 0;
  auto extra = [&](unsigned long x, unsigned long z) {
    // Each neighbour takes the next unused group, because groups are submitted by pointer and one
    // reused for a second patch would lose the matrices of the first. Three calls at most match
    // the three groups.
    enShadingGroup* g = &PassShadingGroups[next++];
    CompleteBonesTransforms(g, x, z);
    g->worldMatrix = worldT;
    sceneHooks()->addShadingGroup(g, 1, 0);
  };
  // The square is 2 * r wide, so it crosses into the previous patch when less than that lies
  // behind the corner: 42 is below 140, so patch 0 is drawn as well. Testing cx > 0 keeps the
  // unsigned cx - 1 from wrapping round.
  const bool left = dx < 2 * r && cx > 0;
  const bool back = dz < 2 * r && cz > 0;
  if (left) extra(cx - 1, cz);
  if (back) extra(cx, cz - 1);
  // The diagonal patch is touched only when both edges are crossed.
  if (left && back) extra(cx - 1, cz - 1);
}

// Fills the group's bone matrices with the owner's bones as seen by the camera of land patch (x,
// y). Without an owning model or a bone array the group is left unchanged.
void enMeshInstance::CompleteBonesTransforms(enShadingGroup* group, unsigned long x,
                                             unsigned long y) {
  auto* owner = dynamic_cast<enMeshInstance*>(getTransformOwner());
  if (!owner || !group->boneMatrices) return;
  D3DXMATRIX a, b;
  // The first matrix leaves out this node's world transform and serves detached bones, which are
  // already in world space; the second includes it for attached ones.
  getVisualizationTransform(&a, 1, 1, x, y, 0);
  getVisualizationTransform(&b, 0, 1, x, y, 0);
  // Never past either palette: the smaller of the two skeletons' counts.
  const size_t count = std::min<size_t>(
      {group->boneCount, owner->PaletteMatrices.size(), owner->CombinedMatrices.size()});
  // The group sees its bones as const, but the memory is this model's palette or one of its pass
  // arrays, both writable.
  auto* out = const_cast<D3DMATRIX*>(group->boneMatrices);
  for (size_t i = 0; i < count; ++i) {
    D3DXMATRIX m;
    const bool attached = owner->Bones[i]->getTransformOwner() != nullptr;
    D3DXMatrixMultiply(&m, &owner->CombinedMatrices[i], attached ? &b : &a);
    out[i] = transposed(m);
  }
  // The bones already carry the projector's view and projection.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  group->projectionMatrix = identity;
  group->patchX = static_cast<int32_t>(x);
  group->patchY = static_cast<int32_t>(y);
}

// --- Bones.

enBoneTransform* enMeshInstance::apiGetBone(EN_BONE_TYPE role, unsigned long n) {
  if (!RigidMesh) return nullptr;
  // n counts down on bones of the wanted role only, so n = 1 returns the second such bone in mesh
  // order. Running out of bones gives null.
  for (size_t i = 0; i < Bones.size(); ++i)
    if (RigidMesh->bones[i].type == role && n-- == 0) return Bones[i];
  return nullptr;
}

enBoneTransform* enMeshInstance::findBone(EN_BONE_TYPE role, int n) {
  // Rejects a negative number before the conversion, which would turn -1 into the largest unsigned
  // value.
  return n < 0 ? nullptr : apiGetBone(role, static_cast<unsigned long>(n));
}

// Returns the first fire spot with no bullet effect on it. The loop ends because apiGetBone
// answers null past the last spot, and that null is also the result when every spot is taken.
enBoneTransform* enMeshInstance::apiFindFreeFireSpot1() {
  for (unsigned long n = 0;; ++n) {
    enBoneTransform* spot = apiGetBone(kBoneFireSpot, n);
    if (!spot || !spot->apiFindBulletEffect(nullptr)) return spot;
  }
}

// Same walk as for a free spot, but looking for one that carries the loaded weapon effect; null
// when none does.
enBoneTransform* enMeshInstance::apiFindLoadedFireSpot1() {
  for (unsigned long n = 0;; ++n) {
    enBoneTransform* spot = apiGetBone(kBoneFireSpot, n);
    if (!spot || spot->apiFindEffect(LoadedWeaponEffect, 0)) return spot;
  }
}

int enMeshInstance::getCurrentAnimationInfo(float* frame, float* start, float* end) {
  // The frame is reported even without a mesh, in which case start and end are not written.
  if (frame) *frame = Animation.CurrentFrame;
  if (!RigidMesh) return 0;
  return RigidMesh->getAnimationInfo(static_cast<EN_ANIMATION_TYPE>(Animation.CurrentAnimation),
                                     start, end);
}

// --- Tree operations over the bones.

void enMeshInstance::recalculateMergedBBox() {
  // The base call comes first because the bones' boxes are added to the merged box it works out.
  enTransform::recalculateMergedBBox();
  if (!sceneHooks()->boundingBoxesOn() || !MergedBoundingBox) return;
  for (enBoneTransform* bone : Bones)
    if (bone->MergedBoundingBox) MergedBoundingBox->uniteWithWorldBox(bone->MergedBoundingBox);
}

void enMeshInstance::setCameraSpaceFlag(int flag) {
  // Bones are kept in their own array and not among the child effects, so the flag has to be
  // passed to them here, as in the other tree operations below.
  for (enBoneTransform* bone : Bones) bone->setCameraSpaceFlag(flag);
  CameraSpaceFlag = flag;
}

bool enMeshInstance::isParentOfEffect(enEffect* e) {
  if (enTransform::isParentOfEffect(e)) return true;
  for (enBoneTransform* bone : Bones)
    if (bone->isParentOfEffect(e)) return true;
  return false;
}

// setDeathFlag(1) and other callers reach this override, so the scripts on the bones end together
// with the model's own.
void enMeshInstance::flushCommandsList() {
  for (enBoneTransform* bone : Bones) bone->flushCommandsList();
  enTransform::flushCommandsList();
}

const char* enMeshInstance::getResFileName(unsigned long) {
  return RigidMesh ? RigidMesh->mFileName : nullptr;
}

// Aims at the centre of the bounding box instead of the model's origin; without a box the origin
// is used.
D3DXVECTOR3* enMeshInstance::getWorldTargettingPosition(D3DXVECTOR3* out) {
  getWorldPosition(out);
  if (BoundingBox) *out += BoundingBox->Centre;
  return out;
}

D3DXMATRIX* enMeshInstance::getWorldTargettingTransform(D3DXMATRIX* out) {
  getWorldTransform(out);
  if (BoundingBox) {
    out->_41 += BoundingBox->Centre.x;
    out->_42 += BoundingBox->Centre.y;
    out->_43 += BoundingBox->Centre.z;
  }
  return out;
}

// The model counts as stopped only when it and all its bones are; the first one still running ends
// the search.
int enMeshInstance::IsAllProgramsStopped() {
  if (!enTransform::IsAllProgramsStopped()) return 0;
  for (enBoneTransform* bone : Bones)
    if (!bone->IsAllProgramsStopped()) return 0;
  return 1;
}

// Bones count as children, so each is asked for its whole state, while a command running on the
// model itself does not matter.
int enMeshInstance::IsChildrenProgramsStopped() {
  if (!enTransform::IsChildrenProgramsStopped()) return 0;
  for (enBoneTransform* bone : Bones)
    if (!bone->IsAllProgramsStopped()) return 0;
  return 1;
}

int enMeshInstance::IsFiringProgramsStopped() {
  if (!enTransform::IsFiringProgramsStopped()) return 0;
  for (enBoneTransform* bone : Bones)
    if (!bone->IsFiringProgramsStopped()) return 0;
  return 1;
}

void enMeshInstance::removeAllEffects() {
  for (enBoneTransform* bone : Bones) bone->removeAllEffects();
  enTransform::removeAllEffects();
}

int enMeshInstance::reSetup(enCommandData* cmd) {
  // Every bone restarts with the same command before the model does; only the model's result is
  // returned.
  for (enBoneTransform* bone : Bones) bone->reSetup(cmd);
  return enTransform::reSetup(cmd);
}

// The effect may hang on the model or on a bone, so all of them are asked.
void enMeshInstance::apiRemoveEffect(enEffect* e) {
  enTransform::apiRemoveEffect(e);
  for (enBoneTransform* bone : Bones) bone->apiRemoveEffect(e);
}

// Each search starts again with the same n, so matches passed over on the model or an earlier bone
// are not subtracted. The depth search differs: its n is a reference and carries on from one bone
// to the next.
enEffect* enMeshInstance::apiFindEffect(EN_EFFECT_TYPE type, unsigned long n) {
  if (enEffect* e = enTransform::apiFindEffect(type, n)) return e;
  for (enBoneTransform* bone : Bones)
    if (enEffect* e = bone->apiFindEffect(type, n)) return e;
  return nullptr;
}

enEffect* enMeshInstance::apiFindEffectDepthSearch(EN_EFFECT_TYPE type, unsigned long& n) {
  if (enEffect* e = enTransform::apiFindEffectDepthSearch(type, n)) return e;
  for (enBoneTransform* bone : Bones)
    if (enEffect* e = bone->apiFindEffectDepthSearch(type, n)) return e;
  return nullptr;
}

enTransform* enMeshInstance::apiFindEffectDepthSearchByUID(unsigned long id) {
  if (enTransform* e = enTransform::apiFindEffectDepthSearchByUID(id)) return e;
  for (enBoneTransform* bone : Bones)
    if (enTransform* e = bone->apiFindEffectDepthSearchByUID(id)) return e;
  return nullptr;
}

// The same counter pointer goes to the model and to each bone. It may be null, as in the call from
// apiFindFreeFireSpot1.
enEffect* enMeshInstance::apiFindBulletEffect(unsigned long* n) {
  if (enEffect* e = enTransform::apiFindBulletEffect(n)) return e;
  for (enBoneTransform* bone : Bones)
    if (enEffect* e = bone->apiFindBulletEffect(n)) return e;
  return nullptr;
}

// --- Life.

void enMeshInstance::lua_setLifeParams(float hitPoints, float life) {
  // The effect is added without a parameter block, so both values are put in the current command
  // before the call. The fraction of hitPoints is dropped.
  CurrentCommand.Value = life;
  CurrentCommand.Number = static_cast<int32_t>(hitPoints);
  apiAddEffect(EN_EFFECT_TYPE{38}, nullptr);
}

void enMeshInstance::lua_applyDamage(float damage) {
  // Stored first for the same reason: the effect gets no block of its own.
  CurrentCommand.Value = damage;
  apiAddEffect(EN_EFFECT_TYPE{225}, nullptr);
}

// Turns life into one of five damage levels and reloads the skin for it. Each bound belongs to the
// better level: 0.75 gives 0, 0.6 gives 1, 0.1 gives 3, and zero or less gives 4.
void enMeshInstance::setLifeAmount(float life) {
  LifeAmount = life;
  if (life >= 0.75f)
    DamageAmount = 0;
  else if (life >= 0.5f)
    DamageAmount = 1;
  else if (life >= 0.25f)
    DamageAmount = 2;
  else if (life > 0)
    DamageAmount = 3;
  else
    DamageAmount = 4;
  fetchSkinTextures();
}

void enMeshInstance::setFireEffectParams(float life) {
  const EN_EFFECT_TYPE fire = DamageFireEffect;
  if (static_cast<int32_t>(fire) == 0) return;  // the description burns with nothing
  // Outside the burning range a finish effect is added that names the fire as its target.
  if (life >= kFireLimit || life <= 0) {
    enEffectParameters finish;
    finish.emitterEffectType = static_cast<int32_t>(fire);
    apiAddEffect(EN_EFFECT_TYPE{kFinishEffectType}, &finish);
  }
  enEffect* effect = apiFindEffect(fire, 0);
  // Starts the fire only if none is found, so repeated calls while burning adjust the same effect.
  // It is looked up again because adding it here does not keep the pointer.
  if (!effect && life > 0 && life < kFireLimit) {
    enEffectParameters zero;
    enTransform::apiAddEffect(fire, &zero);
    effect = apiFindEffect(fire, 0);
  }
  if (!effect) return;
  float intensity = 0;
  // The fire grows as life falls: life 0.1 gives 0.6, while life 0.35 would give 0.1 and is raised
  // to 0.3.
  if (life < kFireLimit) intensity = std::clamp(2 * (kFireLimit - life), 0.3f, 1.0f);
  effect->SetIntensity(&intensity);
}

void enMeshInstance::updateHitPointsIndicator() {
  enEffect* label = apiFindEffect(EN_EFFECT_TYPE{kHitPointLabelEffectType}, 0);
  if (!label) return;
  // Life is a fraction of the hit points: 25 points at 0.5 make 12.5, shown as 13.
  const int n = vRound(static_cast<float>(HitPoints) * LifeAmount);
  const bool numbers = enEngine::theEngine && enEngine::theEngine->mParams.HitPointsByNumbers == 1;
  std::string text;
  if (numbers) {
    // Sixteen bytes hold any 32-bit number with its sign and terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", n);
    text = buffer;
  } else {
    // One character stands for each point, up to the label's limit. The lower bound matters
    // because a negative count would become a huge size.
    text.assign(static_cast<size_t>(std::clamp(n, 0, static_cast<int>(kMaxLabelLength))), '\x7F');
  }
  label->SetText(text.c_str());
}

// --- What the scene's hooks answer.

bool meshInstanceBonePose(enTransform* model, unsigned index, D3DXMATRIX* out) {
  // The hooks pass plain scene nodes; one that is not a unit model, or is null, gives false and
  // leaves out alone.
  auto* m = dynamic_cast<enMeshInstance*>(model);
  return m && m->bonePose(index, out);
}

enTransform* meshInstanceBone(enTransform* model, int role, int n) {
  auto* m = dynamic_cast<enMeshInstance*>(model);
  return m ? m->findBone(static_cast<EN_BONE_TYPE>(role), n) : nullptr;
}

enTransform* meshInstanceFreeFireSpot(enTransform* model) {
  // Null can mean either that the node is not a unit model or that no fire spot is free.
  auto* m = dynamic_cast<enMeshInstance*>(model);
  return m ? m->apiFindFreeFireSpot1() : nullptr;
}

int meshInstanceIntersection(enTransform* model, D3DXVECTOR3* out, const D3DXVECTOR3& a,
                             const D3DXVECTOR3& b) {
  auto* m = dynamic_cast<enMeshInstance*>(model);
  // The conditional covers the whole test, so a node of another class and a missed line both give
  // 0.
  return m && m->intersect(out, a, b) ? 1 : 0;
}

}  // namespace Windows
