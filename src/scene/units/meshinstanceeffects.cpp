// The effect types a unit model handles itself: weapons on fire spots,
// turrets and guns, rotating parts, debris, life and placement. Any other
// type goes to the scene node.
#include <cstdint>

#include "scene/base/random.h"
#include "scene/node/scenehooks.h"
#include "scene/units/meshinstance.h"

namespace Windows {

namespace {

// Spreads the model's effect types over its bone nodes. apiAddEffect switches on the type, reaches
// bones through forRole or findBone, and then adds or removes an effect there or hands
// CurrentCommand on through copyAndStart. CurrentCommand is the shared state: several cases take
// their value, index or position from it, so it must be filled in before the call, and some write
// to it. A handled type returns 0 even when no bone matched.
constexpr float kTwoTo31 = 2147483648.0f;

EN_EFFECT_TYPE effect(int32_t t) {
  return EN_EFFECT_TYPE{t};
}

// A command type as the scene's commands take it.
EN_COMMAND_TYPE command(int32_t t) {
  return EN_COMMAND_TYPE{t};
}

}  // namespace

// Roles are read from the mesh, not from the nodes, so Bones must keep the order of
// RigidMesh->bones. The walk cannot be stopped from fn; callers that want a single bone keep their
// own done flag.
template <class Fn>
void enMeshInstance::forRole(EN_BONE_TYPE role, Fn fn) {
  if (!RigidMesh) return;
  for (size_t i = 0; i < Bones.size(); ++i)
    if (RigidMesh->bones[i].type == role) fn(Bones[i]);
}

// The copy goes in through apiExecuteCommand only: written over the bone's
// current command it would replace a running command (whose counts and
// target reference belong to it) or leave one that never started.
void enMeshInstance::copyAndStart(enBoneTransform* bone) {
  enCommandData copy = CurrentCommand;
  // The bone keeps its own host, so a host that type 295 set on the model does not spread to it.
  copy.EffectHost = bone->CurrentCommand.EffectHost;
  bone->apiExecuteCommand(&copy, 0);
}

void enMeshInstance::startCommand(int32_t type, int32_t effectType, enEffectParameters* params) {
  enCommandData c;
  c.Type = command(type);
  c.EffectType = effect(effectType);
  c.setParameters(params);
  apiExecuteCommand(&c, 0);
}

void enMeshInstance::debris(float extent) {
  // Small and negative extents become 0, which draw tests before its modulo; casting a negative
  // float to unsigned would be undefined.
  const uint32_t e = extent >= 1 ? static_cast<uint32_t>(extent) : 0;
  // A scatter of 0 draws nothing: every offset term is 0.
  auto draw = [e]() -> float {
    return e ? static_cast<float>(static_cast<uint32_t>(sceneRand()) % e) : 0.0f;
  };
  for (enBoneTransform* bone : Bones) {
    bone->apiAddEffect(effect(16), nullptr);
    D3DXVECTOR3 at;
    bone->getWorldPosition(&at);
    float x = at.x + draw() - extent / 2;
    float z = at.z + draw() - extent / 2;
    const float dx = x - at.x, dz = z - at.z;
    // Points nearer than 5 units, compared squared, are shifted by at least 2 towards positive x
    // and z. With an extent of 0 each piece therefore goes to exactly +2, +2.
    if (dx * dx + dz * dz < 25) {
      x += draw() * 0.5f + 2;
      z += draw() * 0.5f + 2;
    }
    enCommandData c;
    c.Type = command(12);
    c.Destination = D3DXVECTOR3(x, sceneHooks()->landLevel(x, z), z);
    c.Target = nullptr;
    bone->apiExecuteCommand(&c, 0);
  }
}

void enMeshInstance::flyingDebris() {
  for (enBoneTransform* bone : Bones) {
    bone->apiAddEffect(effect(16), nullptr);
    enEffectParameters p;
    p.speed = 0.5f;
    p.step = 100.0f;
    p.acceleration = -40.0f;
    enCommandData c;
    c.Type = command(17);
    c.Target = nullptr;
    c.EffectType = effect(389);
    c.setParameters(&p);
    bone->apiExecuteCommand(&c, 0);
  }
}

void enMeshInstance::standUp() {
  for (enBoneTransform* bone : Bones) bone->apiAddEffect(effect(165), nullptr);
  recalculateSkelet(0);
  D3DXMATRIX world;
  getWorldTransform(&world);
  D3DXVECTOR3 target;
  getWorldPosition(&target);
  // The third row of the world matrix is the model's forward axis, so the target lies ahead and
  // the heading is kept: from (10, 0, 20) with forward (0, 0, 1) it is (10, 0, 21).
  target += D3DXVECTOR3(world._31, world._32, world._33);
  setLocalOrientationLandRelative(&target, nullptr);
}

enAddResult enMeshInstance::apiAddEffect(EN_EFFECT_TYPE type, enEffectParameters* p) {
  enEffectParameters scratch;
  // Cases that set a speed write into block, which is the caller's own when one was passed, so the
  // caller finds it changed afterwards.
  enEffectParameters* block = p ? p : &scratch;
  auto loadType = [&](EN_EFFECT_TYPE fallback) {
    return p && p->spotEffectType != 0 ? effect(p->spotEffectType) : fallback;
  };
  auto removeBullet = [](enBoneTransform* bone) {
    if (enEffect* bullet = bone->apiFindBulletEffect(nullptr)) bone->apiRemoveEffect(bullet);
  };
  switch (static_cast<int32_t>(type)) {
    case 12:
      forRole(kBoneTurret, [&](enBoneTransform* b) { copyAndStart(b); });
      return 0;
    case 13:
      forRole(kBoneGun, [&](enBoneTransform* b) { copyAndStart(b); });
      return 0;
    case 19:
      if (LoadedWeaponEffect != 0)
        forRole(kBoneFireSpot, [&](enBoneTransform* b) { b->apiAddEffect(LoadedWeaponEffect, p); });
      return 0;
    case 38: {
      const float value = CurrentCommand.Value;
      setFireEffectParams(value);
      HitPoints = static_cast<uint32_t>(CurrentCommand.Number);
      // Compares the old life with the new, so it has to run before setLifeAmount. Only a rise
      // from 0 or below stands the model up.
      if (LifeAmount <= 0 && value > 0) apiAddEffect(effect(128), nullptr);
      setLifeAmount(value);
      updateHitPointsIndicator();
      return 0;
    }
    case 42:
      debris(p ? p->radius : 0);
      return 0;
    case 68:
      if (Role6WeaponEffect != 0)
        forRole(kBoneWeapon6, [&](enBoneTransform* b) { b->apiAddEffect(Role6WeaponEffect, p); });
      return 0;
    case 73:
      forRole(kBoneTrack, [&](enBoneTransform* b) {
        block->speed = 6.0f;
        b->apiAddEffect(effect(72), block);
      });
      return 0;
    case 74:
      forRole(kBoneTrack, [&](enBoneTransform* b) { b->apiRemoveEffect(effect(72), 0); });
      return 0;
    case 104:
      forRole(kBoneTurret, [&](enBoneTransform* b) { b->apiAddEffect(effect(22), p); });
      return 0;
    case 128:
      standUp();
      return 0;
    case 170:
    case 172: {
      const bool spots = static_cast<int32_t>(type) == 170;
      const EN_EFFECT_TYPE t = loadType(spots ? LoadedWeaponEffect : Role6WeaponEffect);
      bool done = false;
      forRole(spots ? kBoneFireSpot : kBoneWeapon6, [&](enBoneTransform* b) {
        // One call loads one bone, the first of the role that lacks the effect. With two empty
        // spots the first call fills spot 0 and the next spot 1; once all have it, nothing
        // happens.
        if (done || b->enTransform::apiFindEffect(t, 0)) return;
        b->apiAddEffect(t, nullptr);
        done = true;
      });
      return 0;
    }
    case 175:
    case 180: {
      bool done = false;
      forRole(kBoneFireSpot, [&](enBoneTransform* b) {
        if (done) return;
        enEffect* bullet = b->apiFindBulletEffect(nullptr);
        if (!bullet) return;
        // Set only once a bullet is found, so empty spots are passed over and the first loaded one
        // in bone order is served.
        done = true;
        if (static_cast<int32_t>(type) == 175)
          bullet->apiExecuteCommand(&CurrentCommand, 0);
        else
          b->apiRemoveEffect(bullet);
      });
      return 0;
    }
    case 213:
      forRole(kBoneRotor, [&](enBoneTransform* b) {
        // A draw of 2^30 gives 0.5 + 0.5 = 1.0. A second draw picks the direction, afresh for each
        // rotor.
        const float magnitude = 0.5f + static_cast<float>(sceneRand()) / kTwoTo31;
        const float sign = (sceneRand() & 1) ? 1.0f : -1.0f;
        block->speed = sign * magnitude;
        b->apiAddEffect(effect(217), block);
      });
      return 0;
    case 214:
      forRole(kBoneRotor, [&](enBoneTransform* b) { b->apiRemoveEffect(effect(217), 0); });
      return 0;
    case 215:
      forRole(kBoneSpinner, [&](enBoneTransform* b) {
        block->speed = 6.0f;
        b->apiAddEffect(effect(217), block);
      });
      return 0;
    case 216:
      forRole(kBoneSpinner, [&](enBoneTransform* b) { b->apiRemoveEffect(effect(217), 0); });
      return 0;
    case 225: {
      // The command brings the damage and is left holding the remaining life, which is not held at
      // 0: life 0.3 less 0.5 gives -0.2. Negative damage raises life.
      const float value = LifeAmount - CurrentCommand.Value;
      CurrentCommand.Value = value;
      setFireEffectParams(value);
      // Only the crossing to 0 or below starts command 12, so hits on a model already there do not
      // repeat it. This 12 is a command type, unrelated to effect type 12 above.
      if (LifeAmount > 0 && value <= 0) startCommand(12);
      if (LifeAmount <= 0 && value > 0) apiAddEffect(effect(128), nullptr);
      setLifeAmount(value);
      updateHitPointsIndicator();
      return 0;
    }
    case 244:
    case 281: {
      const bool guns = static_cast<int32_t>(type) == 244;
      const auto n = static_cast<int32_t>(p ? p->index : 0);
      // Guns count from 1 here and turrets from 0: index 1 finds gun bone 0, while the bone still
      // receives the 1 in HexX.
      if (guns && n < 1) return 0;
      enBoneTransform* bone = guns ? findBone(kBoneGun, n - 1) : findBone(kBoneTurret, n);
      if (!bone) return 0;
      CurrentCommand.HexX = n;
      copyAndStart(bone);
      return 0;
    }
    case 285:
      return 0;
    case 295: {
      if (!p) return 0;
      if (enBoneTransform* bone =
              findBone(static_cast<EN_BONE_TYPE>(p->boneType), static_cast<int32_t>(p->index)))
        CurrentCommand.EffectHost = bone;
      return 0;
    }
    case 364: {
      // HexX carries the fire spot's number, from 0; a spot that is not found or holds no bullet
      // makes this a no-op.
      enBoneTransform* spot = findBone(kBoneFireSpot, CurrentCommand.HexX);
      if (enEffect* bullet = spot ? spot->apiFindBulletEffect(nullptr) : nullptr)
        bullet->apiExecuteCommand(&CurrentCommand, 0);
      return 0;
    }
    case 366:
    case 367: {
      int32_t k = 0;
      forRole(static_cast<int32_t>(type) == 366 ? kBoneTurret : kBoneGun, [&](enBoneTransform* b) {
        // Each bone is told its own place, from 0 even for guns, unlike type 244. The model's
        // command is left with the last number.
        CurrentCommand.HexX = k++;
        copyAndStart(b);
      });
      return 0;
    }
    case 368:
      forRole(kBoneFireSpot, removeBullet);
      return 0;
    case 369:
      forRole(kBoneWeapon6, removeBullet);
      return 0;
    case 372: {
      const EN_EFFECT_TYPE t = loadType(LoadedWeaponEffect);
      if (enBoneTransform* spot = findBone(kBoneFireSpot, CurrentCommand.HexX))
        spot->apiAddEffect(t, nullptr);
      return 0;
    }
    case 380:
      if (CurrentCommand.Value < 0) return 0;
      setLocalPosition(&CurrentCommand.Destination);
      setLocalOrientationLandRelative(&CurrentCommand.StartPoint, nullptr);
      // Comes last, so that the world tree is checked against the new position.
      relocateInWorldTreeIfNeeded();
      return 0;
    case 381: {
      D3DXMATRIX identity;
      D3DXMatrixIdentity(&identity);
      for (enBoneTransform* bone : Bones) bone->setLocalTransform(&identity);
      return 0;
    }
    case 433:
      flyingDebris();
      return 0;
    default:
      return enTransform::apiAddEffect(type, p);
  }
}

}  // namespace Windows
