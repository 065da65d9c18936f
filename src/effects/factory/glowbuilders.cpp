// Creation of particle systems, oriented sprites, light sources, the beam
// and light maps from their descriptions.
#include "effects/factory/glowbuilders.h"

#include "effects/common/creation.h"
#include "effects/common/effecttextures.h"
#include "effects/lights/lightmap.h"
#include "effects/lights/lightsource.h"
#include "effects/particles/particlesystem.h"
#include "effects/sprites/orientedsprite.h"
#include "effects/sprites/sprite.h"
#include "engine/device/texture.h"
#include "scene/node/boundingbox.h"

namespace Windows {

namespace {

// Makes the glowing effects, the first three kinds from a description and the beam and light maps
// from fixed values. Particle systems and oriented sprites share one course: owner and type,
// placing and initialising, curves, a first update, child effects, then the lifetime, activity
// type and script set. Light sources, beams and light maps take a shorter way without curves. The
// factory is passed in only to add the curves, and an owner may be missing throughout.
constexpr int32_t kBeamScriptSet = 24;
constexpr int32_t kSmallLightMapType = 118;
constexpr int32_t kGroundSpotType = 361;

}  // namespace

enEffect* buildParticleSystem(enEffectsFactory& factory, EN_EFFECT_TYPE type,
                              const enEffectsCreationParameters& d, enTransform* owner) {
  // Tested before anything is allocated, so there is nothing to release on this way out.
  if (enSimpleParticleSystemEffect::intensityCap == 0.0f) return nullptr;
  auto* ps = new enSimpleParticleSystemEffect;
  ps->emissionFlags = 0;
  if (owner) ps->setTransformOwner(owner);
  ps->setType(type);
  ps->Initialize(&d.particleEmitter);
  placeByLocalPositionType(ps, d, nullptr);
  // Clears the stop bit alone and keeps any other flag set since the zeroing above.
  ps->emissionFlags &= ~enSimpleParticleSystemEffect::kStopEmitting;
  // Read after the owner and the placing are set, so the stored previous position is where the
  // system really starts; read earlier, it would be the position before placing.
  ps->getWorldPosition(&ps->emitterState.previousPosition);
  // The curves go in before the first update, so that update already finds them attached.
  factory.AddInterpolantsToEffect(0.0f, ps);
  firstUpdate(ps, owner);
  addChildEffects(ps, d);
  ps->setActivityType(d.activityType);
  ps->LifeTime = d.lifeTime;
  ps->ScriptSetIndex = static_cast<int32_t>(d.scriptSet);
  return ps;
}

enEffect* buildOrientedSprite(enEffectsFactory& factory, EN_EFFECT_TYPE type,
                              const enEffectsCreationParameters& d, enTransform* owner,
                              enEffectParameters* params) {
  const enOrientedSpriteEffectCreationParameters& s = d.orientedSprite;
  auto* sprite = new enOrientedSpriteEffect;
  if (owner) sprite->setTransformOwner(owner);
  sprite->setType(type);
  // Mode 1 passes the orient axis alone, mode 2 passes both axes, and any other mode passes two
  // nulls.
  const D3DXVECTOR3* orient = s.orientMode == 1 || s.orientMode == 2 ? &s.orientAxis : nullptr;
  const D3DXVECTOR3* bind = s.orientMode == 2 ? &s.bindAxis : nullptr;
  placeByLocalPositionType(sprite, d, params);
  // The target is the one in the owner's command at the moment of creation; without an owner there
  // is none.
  sprite->Initialize(d.resourceName.c_str(), s.width, s.height, &d.material, orient, bind,
                     s.centering, owner ? owner->CurrentCommand.Target : nullptr, s.bindToTarget,
                     static_cast<EN_LOCALPOSITION_TYPE>(s.localPositionType),
                     s.followOwnerRotation);
  sprite->setMaterialTypeAll(d.materialType);
  sprite->setRenderType(d.renderType);
  // A caller can start the curves part-way: a block with interpolatorTime 0.5 passes 0.5 as the
  // start time, and no block means 0.
  factory.AddInterpolantsToEffect(params ? params->interpolatorTime : 0.0f, sprite);
  firstUpdate(sprite, owner);
  addChildEffects(sprite, d);
  sprite->LifeTime = d.lifeTime;
  sprite->setActivityType(d.activityType);
  sprite->animatedTexture = d.animatedTexture;
  sprite->ScriptSetIndex = static_cast<int32_t>(d.scriptSet);
  return sprite;
}

enEffect* buildLightSource(const enEffectsCreationParameters& d, EN_EFFECT_TYPE type,
                           enTransform* owner) {
  auto* light = new enLightSource;
  light->Initialize(&d.light, 0.0f, 0);
  light->setType(type);
  if (owner) light->setTransformOwner(owner);
  // The spot is added to the light itself, not to the owner.
  light->apiAddEffect(EN_EFFECT_TYPE{kGroundSpotType}, nullptr);
  // Entered last, so the list receives a light that already has its type, owner and ground spot.
  registerLightSource(light);
  return light;
}

enEffect* buildDirectFireBeam(enTransform* owner) {
  enTexture* texture = effectTexture("Laser_Beam.dds", 1);
  auto* beam = new enDirectFireEffect;
  beam->Initialize(texture, owner ? owner->CurrentCommand.Target : nullptr);
  SAFE_RELEASE(texture);  // the beam holds its own
  if (owner) beam->setTransformOwner(owner);
  // A fixed value, because this builder is given no description to read a script set from.
  beam->ScriptSetIndex = kBeamScriptSet;
  return beam;
}

enEffect* buildLightMap(EN_EFFECT_TYPE type, enTransform* owner) {
  // Only type 118 is tested for; any other type passed in gets the larger map, which in practice
  // means type 36.
  const bool small = static_cast<int32_t>(type) == kSmallLightMapType;
  auto* map = small ? new enLigtMapEffect(50.0f, 0x00A0A080u, 0)
                    : new enLigtMapEffect(100.0f, 0x80804040u, 0);
  if (owner) map->setTransformOwner(owner);
  map->setMaterialTypeAll(enLigtMapEffect::kMaterial);
  return map;
}

}  // namespace Windows
