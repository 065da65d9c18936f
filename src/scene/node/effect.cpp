// Effect base, dummy effect and bone node.
#include "scene/node/effect.h"

#include "scene/node/boundingbox.h"
#include "scene/node/effectdescription.h"
#include "scene/node/effectsfactory.h"
#include "scene/node/scenehooks.h"

namespace Windows {

// Sets up the boxes of effect nodes, queues dummies and bones for drawing, and carries out the
// bone operations. For a bone, apiAddEffect treats certain effect types as orders to the fire
// spots among its descendants, and the model's description supplies the effects to add or find
// there. Types outside that list go to the base node. Bone matrices follow the model's pose and
// fall back to the node's own when there is none.
enEffect::enEffect() {
  BoundingBox = new enBoundingBox;
  BoundingBox->setTransformOwner(this);
  MergedBoundingBox = new enBoundingBox;
}

enDummyEffect::enDummyEffect() {
  setClassID(ENCLASS_DUMMYEFFECT);
}

int enDummyEffect::apiRenderEffect() {
  // With both buffers null, the queued group brings no geometry of its own.
  ShadingGroup.vertexBuffer = nullptr;
  ShadingGroup.indexBuffer = nullptr;
  sceneHooks()->addShadingGroup(&ShadingGroup, 0, 1);
  return 0;
}

namespace {
// Bone types of the two kinds of fire spots.
constexpr EN_BONE_TYPE kFirstFireSpots = 5;
constexpr EN_BONE_TYPE kSecondFireSpots = 6;
}  // namespace

enBoneTransform::~enBoneTransform() {
  for (enBoneTransform*& child : Descendants) child = nullptr;
  DescendantCount = 0;
}

// n counts matching bones only. For types 5, 6, 5 with type 5 and n = 1, the first match lowers n
// to 0, the 6 is skipped and the third bone is returned.
enBoneTransform* enBoneTransform::FindChildren(EN_BONE_TYPE type, unsigned long n) {
  for (uint32_t k = 0; k < DescendantCount; ++k) {
    enBoneTransform* child = Descendants[k];
    if (!child || child->BoneType != type) continue;
    if (n == 0) return child;
    --n;
  }
  return nullptr;
}

template <class Fn>
void enBoneTransform::forType(EN_BONE_TYPE type, Fn fn) {
  for (uint32_t k = 0; k < DescendantCount; ++k)
    if (Descendants[k] && Descendants[k]->BoneType == type) fn(Descendants[k]);
}

void enBoneTransform::fireSpotEffects(EN_EFFECT_TYPE* a, EN_EFFECT_TYPE* b) {
  *a = EN_EFFECT_TYPE{0};
  *b = EN_EFFECT_TYPE{0};
  // The cast gives null both without an owner and for an owner that is not an effect; the two
  // outputs then stay 0.
  auto* model = dynamic_cast<enEffect*>(getTransformOwner());
  if (!model) return;
  enEffectsCreationParameters d;
  if (!effectsFactory()->getEffectDescription(model->getType(), &d)) return;
  *a = d.fireSpotEffect1;
  *b = d.fireSpotEffect2;
}

// The types handled here return 0, so a script step that asks to wait on one of them continues at
// once.
enAddResult enBoneTransform::apiAddEffect(EN_EFFECT_TYPE type, enEffectParameters* p) {
  const int32_t t = static_cast<int32_t>(type);
  switch (t) {
    case 19:
    case 68:
    case 198:
    case 199:
    case 169:
    case 171:
    case 20:
    case 14:
    case 62:
    case 63:
    case 362:
    case 363:
    case 190:
    case 191:
      break;
    default:
      return enTransform::apiAddEffect(type, p);
  }
  // Picks bone type and effect together: 19 uses type 5 spots with the first effect, 68 uses type
  // 6 spots with the second.
  const bool second = t == 68 || t == 199 || t == 171 || t == 14 || t == 63 || t == 363 || t == 191;
  const EN_BONE_TYPE spots = second ? kSecondFireSpots : kFirstFireSpots;
  const unsigned long index = p ? p->index : 0;
  EN_EFFECT_TYPE a, b;
  if (t != 62 && t != 362 && t != 363 && t != 190 && t != 191) fireSpotEffects(&a, &b);
  const EN_EFFECT_TYPE effect = second ? b : a;
  switch (t) {
    case 19:
    case 68:
      // Adds to every matching spot; effect 0 means there is nothing to add.
      if (effect != 0) forType(spots, [&](enBoneTransform* c) { c->apiAddEffect(effect, p); });
      break;
    case 198:
    case 199:
      // Unlike 19 and 68, a spot that already carries the effect is passed over, so repeating the
      // order does not stack copies.
      if (effect != 0)
        forType(spots, [&](enBoneTransform* c) {
          if (!c->apiFindEffect(effect, 0)) c->apiAddEffect(effect, p);
        });
      break;
    case 169:
    case 171:
      // A bone thrown off its model, or left by it, still runs the rest of
      // its fire script: without a model it has no weapon effect to give.
      if (!getTransformOwner()) break;
      // One spot only, chosen by the parameter index; an index past the last spot adds nothing.
      if (enBoneTransform* c = FindChildren(spots, index)) c->apiAddEffect(effect, p);
      break;
    case 20:
    case 14:
      // Adds nothing: effects already on the spots receive this bone's current command, and spots
      // without one are skipped.
      forType(spots, [&](enBoneTransform* c) {
        if (enEffect* e = c->apiFindEffect(effect, 0)) e->apiExecuteCommand(&CurrentCommand, 0);
      });
      break;
    case 62:
    case 362:
    case 363: {
      // 362 and 363 take the command's index word, as the model numbers its bones.
      const unsigned long n = t == 62 ? index : static_cast<uint32_t>(CurrentCommand.HexX);
      // A negative HexX turns into a huge number, -1 into 4294967295, which matches no spot.
      if (enBoneTransform* c = FindChildren(spots, n))
        if (enEffect* bullet = c->apiFindBulletEffect(nullptr))
          bullet->apiExecuteCommand(&CurrentCommand, 0);
      break;
    }
    case 63:
      // The single-spot form of 14, with the spot chosen by index.
      if (enBoneTransform* c = FindChildren(spots, index))
        if (enEffect* e = c->apiFindEffect(effect, 0)) e->apiExecuteCommand(&CurrentCommand, 0);
      break;
    case 190:
    case 191:
      // The choice lasts until apiExecuteCommand starts another command, which resets the host;
      // reSetup keeps it.
      if (enBoneTransform* c = FindChildren(spots, index)) CurrentCommand.EffectHost = c;
      break;
  }
  return 0;
}

int enBoneTransform::apiRenderEffect() {
  sceneHooks()->addShadingGroup(&ShadingGroup, 1, 1);
  return 0;
}

D3DXMATRIX* enBoneTransform::getLocalTransform(D3DXMATRIX* out) {
  // Without an owner, or when no pose is available, the node's own local matrix is used.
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
    // D3DX matrices apply left to right, so the bone's pose comes first and the model's world
    // matrix second; swapping them would misplace the bone.
    D3DXMatrixMultiply(out, &pose, &world);
    return out;
  }
  return enTransform::getWorldTransform(out);
}

}  // namespace Windows
