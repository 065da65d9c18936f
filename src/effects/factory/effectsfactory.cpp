// The effects factory: lookups, creation by type and attachment.
#include "effects/factory/effectsfactory.h"

#include <memory>

#include "effects/factory/glowbuilders.h"
#include "effects/factory/unitmodelbuilder.h"
#include "effects/geometry/geometrybuilder.h"
#include "effects/sound/soundeffect.h"
#include "engine/core/engine.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "scene/move/mover.h"
#include "scene/node/effect.h"
#include "scene/node/transform.h"

namespace Windows {

namespace {
QN_FILE_LOGGER(sLog);

std::unique_ptr<enTableEffectsFactory> gFactory;

bool inTable(EN_EFFECT_TYPE type) {
  const int32_t t = static_cast<int32_t>(type);
  return t >= 0 && t < kEffectTypeCount;
}

bool moverSwitchOn() { return !enEngine::theEngine || enEngine::theEngine->mMoverSwitch != 0; }

// A path mover on owner over the ground points of its current command.
enEffect* makeMover(enTransform* owner, const enEffectParameters* params) {
  if (!owner) return nullptr;
  auto* path = new std::list<D3DXVECTOR3>;
  const enCommandData& command = owner->CurrentCommand;
  for (uint32_t i = 0; command.Points && i < command.PointCount; ++i)
    path->emplace_back(command.Points[i].x, 0.0f, command.Points[i].z);
  auto* mover = new enMover;
  mover->setTransformOwner(owner);
  mover->Initialize(path, params ? params->speed : 0.0f);
  return mover;
}

bool knownClass(int32_t code) {
  switch (code) {
    case kEffectClassOrientedSprite:
    case kEffectClassGeometry:
    case kEffectClassParticleSystem:
    case kEffectClassLightSource:
    case kEffectClassTrajectory:
    case kEffectClassSound:
    case kEffectClassEffectsEmitter:
      return true;
    default:
      return false;
  }
}
}  // namespace

enTableEffectsFactory::enTableEffectsFactory() { mTable.InitializeEffectsDescriptions(); }

enTableEffectsFactory::~enTableEffectsFactory() = default;

enEffect* enTableEffectsFactory::apiAddEffect(EN_EFFECT_TYPE type, enTransform* owner,
                                              enEffectParameters* params) {
  if (mShowAI < 0) mShowAI = enVelkorProfile::GetInt("Misc", "ShowAI", 0) != 0 ? 1 : 0;
  const int32_t t = static_cast<int32_t>(type);
  if (!mShowAI && t == kShowAILabelEffectType) return nullptr;

  enTransform* holder = nullptr;
  if (owner) holder = owner->CurrentCommand.EffectHost ? owner->CurrentCommand.EffectHost : owner;
  enEffect* effect = CreateEffect(type, holder, params);
  // The holder's list takes over the creation reference.
  if (effect && holder) holder->ShadingGroup.effects.push_front(effect);

  if (t != kAttackArrowEffectType) return effect;
  if (effect) {
    effect->apiAddEffect(EN_EFFECT_TYPE{kDetachEffectType}, nullptr);
    // Without an owner nothing took the arrow and nobody gets it back.
    if (!holder) effect->Release();
  }
  return nullptr;
}

enEffect* enTableEffectsFactory::CreateEffect(EN_EFFECT_TYPE type, enTransform* owner,
                                              enEffectParameters* params) {
  if (!inTable(type)) {
    sLog.error("Effect type %d is outside the effect table; nothing is created",
               static_cast<int>(type));
    return nullptr;
  }
  const int32_t t = static_cast<int32_t>(type);
  if (t == kPathMoverEffectType && moverSwitchOn()) {
    enEffect* mover = makeMover(owner, params);
    if (mover) mover->setType(type);
    return mover;
  }
  const enEffectsCreationParameters& d = *mTable.GetEffectDescription(type);
  const enEffectBuilder* builder = &mTypeBuilders[static_cast<size_t>(t)];
  if (!*builder) {
    if (!knownClass(d.effectClass)) {
      QN_assert_failed("0 && \"Unknown effect type!!! time to crash...\"", __FILE__, __LINE__);
      return nullptr;
    }
    builder = &mClassBuilders[static_cast<size_t>(d.effectClass)];
    if (!*builder) return nullptr;
  }
  enEffect* effect = (*builder)(*this, type, d, owner, params);
  if (effect) effect->setType(type);
  return effect;
}

enEffect* enTableEffectsFactory::CreateEffect(enEffectsCreationParameters* description,
                                              enTransform* owner, enEffectParameters* params) {
  if (!description) return nullptr;
  const EN_EFFECT_TYPE scratch{kScratchEffectType};
  *mTable.GetEffectDescription(scratch) = *description;
  return CreateEffect(scratch, owner, params);
}

bool enTableEffectsFactory::getEffectDescription(EN_EFFECT_TYPE type,
                                                 enEffectsCreationParameters* out) {
  const enEffectsCreationParameters* d = mTable.GetEffectDescription(type);
  if (!d || !out) return false;
  *out = *d;
  return true;
}

bool enTableEffectsFactory::setEffectDescription(EN_EFFECT_TYPE type,
                                                 const enEffectsCreationParameters* in) {
  enEffectsCreationParameters* d = mTable.GetEffectDescription(type);
  if (!d || !in) return false;
  *d = *in;
  return true;
}

int32_t enTableEffectsFactory::getEffectClassType(EN_EFFECT_TYPE type) {
  const enEffectsCreationParameters* d = mTable.GetEffectDescription(type);
  return d ? d->effectClass : kEffectClassNone;
}

int32_t enTableEffectsFactory::getEffectUsageType(EN_EFFECT_TYPE type) {
  const enEffectsCreationParameters* d = mTable.GetEffectDescription(type);
  return d ? d->usageType : kUsageOrdinary;
}

void enTableEffectsFactory::AddInterpolantsToEffect(float startTime, enEffect* e) {
  if (!e) return;
  if (const enEffectsCreationParameters* d = mTable.GetEffectDescription(e->getType()))
    addInterpolantsFromDescription(*d, startTime, e);
}

void enTableEffectsFactory::updateCreatedEffects() {
  while (!createdEffects.empty()) {
    enTransform* node = createdEffects.front();
    createdEffects.pop_front();
    if (node->mRefCount > 1) node->apiUpdate(0.0001f);
    node->Release();
  }
}

void enTableEffectsFactory::setClassBuilder(int32_t effectClass, enEffectBuilder builder) {
  if (effectClass < 0 || static_cast<size_t>(effectClass) >= kClassCodes) return;
  mClassBuilders[static_cast<size_t>(effectClass)] = std::move(builder);
}

void enTableEffectsFactory::setTypeBuilder(EN_EFFECT_TYPE type, enEffectBuilder builder) {
  if (!inTable(type)) return;
  mTypeBuilders[static_cast<size_t>(static_cast<int32_t>(type))] = std::move(builder);
}

enTableEffectsFactory* createEffectsFactory() {
  if (!gFactory) {
    gFactory = std::make_unique<enTableEffectsFactory>();
    gFactory->setClassBuilder(kEffectClassGeometry,
                              [](enTableEffectsFactory&, EN_EFFECT_TYPE type,
                                 const enEffectsCreationParameters& d, enTransform* owner,
                                 enEffectParameters*) { return buildUnitModel(type, d, owner); });
    // Particle systems, oriented sprites, lights, the beam and light maps.
    gFactory->setClassBuilder(kEffectClassParticleSystem,
                              [](enTableEffectsFactory& f, EN_EFFECT_TYPE type,
                                 const enEffectsCreationParameters& d, enTransform* owner,
                                 enEffectParameters*) { return buildParticleSystem(f, type, d, owner); });
    gFactory->setClassBuilder(kEffectClassOrientedSprite,
                              [](enTableEffectsFactory& f, EN_EFFECT_TYPE type,
                                 const enEffectsCreationParameters& d, enTransform* owner,
                                 enEffectParameters* p) { return buildOrientedSprite(f, type, d, owner, p); });
    gFactory->setClassBuilder(kEffectClassLightSource,
                              [](enTableEffectsFactory&, EN_EFFECT_TYPE type,
                                 const enEffectsCreationParameters& d, enTransform* owner,
                                 enEffectParameters*) { return buildLightSource(d, type, owner); });
    const auto byType = [](enEffect* (*build)(EN_EFFECT_TYPE, enTransform*)) {
      return [build](enTableEffectsFactory&, EN_EFFECT_TYPE type, const enEffectsCreationParameters&,
                     enTransform* owner, enEffectParameters*) { return build(type, owner); };
    };
    gFactory->setTypeBuilder(EN_EFFECT_TYPE{5}, byType([](EN_EFFECT_TYPE, enTransform* owner) {
                               return buildDirectFireBeam(owner);
                             }));
    for (int32_t lightMap : {36, 118}) gFactory->setTypeBuilder(EN_EFFECT_TYPE{lightMap}, byType(buildLightMap));
    gFactory->setClassBuilder(kEffectClassSound,
                              [](enTableEffectsFactory&, EN_EFFECT_TYPE type,
                                 const enEffectsCreationParameters& d, enTransform* owner,
                                 enEffectParameters*) { return buildSoundEffect(type, d, owner); });
    setEffectsFactory(gFactory.get());
    // Geometry of every kind: unit models and the geometry effects.
    gFactory->setClassBuilder(kEffectClassGeometry,
                              [](enTableEffectsFactory&, EN_EFFECT_TYPE type,
                                 const enEffectsCreationParameters& d, enTransform* owner,
                                 enEffectParameters* params) {
                                if (d.geometryKind == kGeometryKindUnitModel)
                                  return buildUnitModel(type, d, owner);
                                return buildGeometryEffect(type, d, owner, params);
                              });
    installGeometryServices();
  }
  return gFactory.get();
}

void deleteEffectsFactory() {
  if (effectsFactory() == gFactory.get()) setEffectsFactory(nullptr);
  if (gFactory) removeGeometryServices();
  gFactory.reset();
}

}  // namespace Windows
