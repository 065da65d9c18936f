// Filling the table of effect descriptions, and the default record.
#include "effects/table/effecttable.h"

#include "effects/table/tablebuild.h"

namespace Windows {

using tablebuild::makeCurve;
using tablebuild::setTrack;

// Sizes the vector once to the full count of types. The fillers index it directly, so it must keep
// this size.
enEffectDescriptionTable::enEffectDescriptionTable() : mRecords(kEffectTypeCount) {}

const enEffectsCreationParameters* enEffectDescriptionTable::GetEffectDescription(
    EN_EFFECT_TYPE type) const {
  const int32_t t = static_cast<int32_t>(type);
  // Both ends are checked before the cast to size_t, where a negative type would turn into a huge
  // index.
  if (t < 0 || t >= kEffectTypeCount) return nullptr;
  return &mRecords[static_cast<size_t>(t)];
}

enEffectsCreationParameters* enEffectDescriptionTable::GetEffectDescription(EN_EFFECT_TYPE type) {
  // Goes through the const overload so that the range check exists once. Casting the const away is
  // allowed because this object is not const here.
  const auto* self = this;
  return const_cast<enEffectsCreationParameters*>(self->GetEffectDescription(type));
}

void enEffectDescriptionTable::InitializeEffectsDescriptions() {
  InitializeDefaultEffectsCreationParameters();
  // Has to precede the fillers, which set only some fields and rely on the defaults for the rest.
  // It also empties the lists, so a second call does not append child effects twice.
  for (enEffectsCreationParameters& r : mRecords) r = mDefault;
  InitializeParticleSystemCreationParameters();
  InitializeOrientedSpriteCreationParameters();
  InitializeLightSourceCreationParameters();
  InitializeTrajectoryCreationParameters();
  InitializeGeometryCreationParameters();
  InitializeSoundCreationParameters();
  InitializeEffectsEmitterCreationParameters();
  // Particle systems keep the default activity type 3 as 2.
  for (enEffectsCreationParameters& r : mRecords) {
    // Needs the effectClass written by the fillers, so it runs after them. Records of other
    // classes keep 3.
    if (r.effectClass == kEffectClassParticleSystem && r.activityType == 3) r.activityType = 2;
  }
  initializeEffectUsageTypes();
}

void enEffectDescriptionTable::InitializeDefaultEffectsCreationParameters() {
  enEffectsCreationParameters& d = mDefault;
  // Clears whatever an earlier call left before the non-zero defaults are set.
  d = enEffectsCreationParameters{};
  d.materialType = 1;
  d.material.Diffuse = {0, 0, 0, 1};
  d.material.Ambient = {0, 0, 0, 1};
  d.material.Specular = {0, 0, 0, 0};
  d.material.Emissive = {1, 1, 1, 1};
  d.material.Power = 0;
  d.lifeTime = 1.0e10f;
  d.geometryKind = 5;
  d.activityType = 3;

  d.particleEmitter.subEmitterCount = 1;
  enParticleSubEmitter& s = d.particleEmitter.subEmitters[0];
  s.sortBias = 1;
  s.materialType = 7;
  tablebuild::setTextureName(s, "smoke.dds");
  s.emissionRate = 1;
  s.lifeTime = 1;
  s.size = 1;
  s.lifeTimeVariation = 0.2f;
  s.randomSpinSign = 1;
  s.direction1 = D3DXVECTOR3(0, 1, 1);
  // These tracks hold the value 1 at both ends of the 0 to 1 range, while the lift track below
  // holds 0.
  for (auto* track : {&s.sizeTrack, &s.speed1Track, &s.speed2Track, &s.spinTrack, &s.redTrack,
                      &s.greenTrack, &s.blueTrack, &s.alphaTrack}) {
    setTrack(*track, {{0, 1}, {1, 1}});
  }
  setTrack(s.liftTrack, {{0, 0}, {1, 0}});

  d.trajectory.trajectoryKind = 19;
  d.boneScriptSetOther = EN_SCRIPTSET_TYPE{38};

  d.orientedSprite.setOrientAxis(1, 0, 0);
  d.orientedSprite.setBindAxis(0, -1, 0);
  d.orientedSprite.orientMode = 0;
  d.orientedSprite.width = 10;
  d.orientedSprite.height = 10;
  d.orientedSprite.followOwnerRotation = 1;

  d.light.rangeCurve = makeCurve({{0, 100}, {1, 100}}, 1);
  d.light.redCurve = makeCurve({{0, 1}, {1, 1}}, 1);
  d.light.greenCurve = makeCurve({{0, 1}, {1, 1}}, 1);
  d.light.blueCurve = makeCurve({{0, 1}, {1, 1}}, 1);
  d.light.lifeTime = 0;
}

void enEffectDescriptionTable::initializeEffectUsageTypes() {
  // Runs after the default copy, which would otherwise wipe these values. Types in none of the
  // lists keep the default's usage type.
  for (int32_t t : {5,   6,   52,  95,  103, 108, 109, 114, 120, 150, 152, 155, 158, 159,
                    166, 184, 193, 200, 208, 221, 222, 223, 233, 240, 245, 260, 264, 270}) {
    at(t).usageType = 1;
  }
  at(229).usageType = 2;
  // Both ends are included, which makes 26 types.
  for (int32_t t = 304; t <= 329; ++t) at(t).usageType = 2;
  at(427).usageType = 2;
}

size_t enEffectDescriptionTable::memorySize() const {
  // Counts only storage outside the record, by capacity and not by size, since unused reserve
  // takes memory too.
  auto heap = [](const enEffectsCreationParameters& r) {
    size_t n = r.additionalEffects.capacity() * sizeof(AdditionalEffectsInfo_tag) +
               r.interpolators.capacity() * sizeof(InterpolatorInfo_tag);
    // Strings longer than the in-object buffer live on the heap.
    if (r.resourceName.capacity() > 15) n += r.resourceName.capacity() + 1;
    if (r.textureSkinName.capacity() > 15) n += r.textureSkinName.capacity() + 1;
    return n;
  };
  // sizeof(*this) already covers mDefault itself, so only its heap storage is added.
  size_t total =
      sizeof(*this) + mRecords.capacity() * sizeof(enEffectsCreationParameters) + heap(mDefault);
  for (const enEffectsCreationParameters& r : mRecords) total += heap(r);
  return total;
}

}  // namespace Windows
