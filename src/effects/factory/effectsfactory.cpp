// The effects factory: lookups, creation by type and attachment.
#include "effects/factory/effectsfactory.h"

#include "engine/core/engine.h"
#include "platform/base/logging.h"
#include "platform/settings/profile.h"
#include "scene/move/mover.h"
#include "scene/node/effect.h"
#include "scene/node/transform.h"

namespace Windows {

namespace {
// Turns effect types into live effects, using a table of descriptions and two sets of registered
// builders. A request to add an effect picks the node that will hold it, creates the effect and
// puts it in that node's list. Creation checks the type and its inputs, then prefers the builder
// registered for the type over the one for the description's class. A caller's own description
// takes the same path after being copied into a scratch slot of the table. Builders therefore have
// to be registered before the effects that need them are requested.
QN_FILE_LOGGER(sEffectsFactoryLog);

bool inTable(EN_EFFECT_TYPE type) {
  const int32_t t = static_cast<int32_t>(type);
  return t >= 0 && t < kEffectTypeCount;
}

// Without an engine the switch counts as on.
bool moverSwitchOn() {
  return !enEngine::theEngine || enEngine::theEngine->mMoverSwitch != 0;
}

// A path mover on owner over the ground points of its current command.
enEffect* makeMover(enTransform* owner, const enEffectParameters* params) {
  if (!owner) return nullptr;
  auto* path = new std::list<D3DXVECTOR3>;
  const enCommandData& command = owner->CurrentCommand;
  // A command without a point array gives an empty path. The heights are dropped, so the path lies
  // at y = 0.
  for (uint32_t i = 0; command.Points && i < command.PointCount; ++i)
    path->emplace_back(command.Points[i].x, 0.0f, command.Points[i].z);
  auto* mover = new enMover;
  mover->setTransformOwner(owner);
  mover->Initialize(path, params ? params->speed : 0.0f);
  return mover;
}

// A strategic arrow's description carries its start, unit direction, length
// and value: the sprite stands at the start, points along the direction, is
// as long as the arrow and as wide as its value.
void applyArrow(enEffectsCreationParameters* d) {
  const D3DXVECTOR3 none(0, 0, 0);
  // Only when all four fields are zero is the description taken as no arrow and its sprite fields
  // left alone; one nonzero field is enough to overwrite them.
  if (d->arrowLength == 0 && d->arrowValue == 0 && d->arrowDirection == none &&
      d->arrowPosition == none)
    return;
  d->localPosition = d->arrowPosition;
  d->orientedSprite.orientAxis = d->arrowDirection;
  d->orientedSprite.height = d->arrowLength;
  d->orientedSprite.width = d->arrowValue;
}

// Whether a request lacks the block or owner that its type reads: the timer
// 11 reads its block, the turn 65 its owner's command, and the pause 18 and
// the gun and camera trajectories both.
bool lacksInput(int32_t type, const enTransform* owner, const enEffectParameters* params) {
  switch (type) {
    case 11:
      return !params;
    case 65:
      return !owner;
    case 18:
    case 40:
    case 41:
    case 56:
    case 57:
    case 64:
    case 385:
      return !params || !owner;
    default:
      return false;
  }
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

enTableEffectsFactory::enTableEffectsFactory() {
  mTable.InitializeEffectsDescriptions();
}

enTableEffectsFactory::~enTableEffectsFactory() = default;

enEffect* enTableEffectsFactory::apiAddEffect(EN_EFFECT_TYPE type, enTransform* owner,
                                              enEffectParameters* params) {
  // A negative mShowAI means the profile has not been read yet. The answer is kept as 0 or 1, so
  // later profile changes go unnoticed by this factory.
  if (mShowAI < 0) mShowAI = enVelkorProfile::GetInt("Misc", "ShowAI", 0) != 0 ? 1 : 0;
  const int32_t t = static_cast<int32_t>(type);
  if (!mShowAI && t == kShowAILabelEffectType) return nullptr;

  enTransform* holder = nullptr;
  // The command may name another node to carry the effect. That node then serves as owner for the
  // builder as well as for the list.
  if (owner) holder = owner->CurrentCommand.EffectHost ? owner->CurrentCommand.EffectHost : owner;
  enEffect* effect = CreateEffect(type, holder, params);
  // The holder's list takes over the creation reference.
  if (effect && holder) holder->ShadingGroup.effects.push_front(effect);

  // The attack arrow is detached straight after creation and its caller gets null, even on
  // success, so null does not prove failure for this type.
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
  // The type indexes mTypeBuilders further down, so it must be within the table before anything
  // else happens.
  if (!inTable(type)) {
    sEffectsFactoryLog.error("Effect type %d is outside the effect table; nothing is created",
                             static_cast<int>(type));
    return nullptr;
  }
  const int32_t t = static_cast<int32_t>(type);
  // With the switch on, movers bypass the description and the builders. With it off, the type goes
  // through them like the others.
  if (t == kPathMoverEffectType && moverSwitchOn()) {
    enEffect* mover = makeMover(owner, params);
    if (mover) mover->setType(type);
    return mover;
  }
  const enEffectsCreationParameters& d = *mTable.GetEffectDescription(type);
  // Checking here means builders of the listed types can read the block or owner without testing
  // for null.
  if (lacksInput(t, owner, params)) {
    QN_assert_failed("params && owner", __FILE__, __LINE__);
    sEffectsFactoryLog.error(
        "Effect type %d needs a parameter block and an owner; nothing is created", t);
    return nullptr;
  }
  const enEffectBuilder* builder = &mTypeBuilders[static_cast<size_t>(t)];
  if (!*builder) {
    // The class is checked before it is used as an index, so an unlisted code never reaches
    // mClassBuilders.
    if (!knownClass(d.effectClass)) {
      QN_assert_failed("0 && \"Unknown effect type!!! time to crash...\"", __FILE__, __LINE__);
      sEffectsFactoryLog.error("Effect type %d has no builder and no known class (%d)", t,
                               static_cast<int>(d.effectClass));
      return nullptr;
    }
    builder = &mClassBuilders[static_cast<size_t>(d.effectClass)];
    // A known class whose builder was not registered yields null without a log entry.
    if (!*builder) return nullptr;
  }
  enEffect* effect = (*builder)(*this, type, d, owner, params);
  // This covers builders that do not set the type themselves. One that calls
  // AddInterpolantsToEffect must set it earlier, as buildEffectsEmitter does, because the curves
  // are looked up by the effect's type.
  if (effect) effect->setType(type);
  return effect;
}

enEffect* enTableEffectsFactory::CreateEffect(enEffectsCreationParameters* description,
                                              enTransform* owner, enEffectParameters* params) {
  if (!description) return nullptr;
  const EN_EFFECT_TYPE scratch{kScratchEffectType};
  // This is a reference into the table, so each call replaces the previous scratch description.
  // Effects made this way share the scratch type, and a later look-up by that type finds the
  // latest description.
  enEffectsCreationParameters& d = *mTable.GetEffectDescription(scratch);
  // The arrow fields are applied to this copy, which leaves a caller's separate description
  // unchanged.
  d = *description;
  applyArrow(&d);
  // This overload does not put the effect in the owner's list, unlike apiAddEffect.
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
  // The table entry itself is overwritten, so later creations of this type use the new
  // description.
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
  // The description comes from the type the effect carries now, so setType has to come before this
  // call.
  if (const enEffectsCreationParameters* d = mTable.GetEffectDescription(e->getType()))
    addInterpolantsFromDescription(*d, startTime, e);
}

void enTableEffectsFactory::updateCreatedEffects() {
  while (!createdEffects.empty()) {
    enTransform* node = createdEffects.front();
    // The node leaves the list before its update runs, so effects queued during that update are
    // handled by this same loop.
    createdEffects.pop_front();
    // A count of 1 means the list holds the last reference; such a node is released without being
    // updated.
    if (node->mRefCount > 1) node->apiUpdate(0.0001f);
    node->Release();
  }
}

void enTableEffectsFactory::setClassBuilder(int32_t effectClass, enEffectBuilder builder) {
  // The negative test comes first because the cast would turn -1 into a huge index.
  if (effectClass < 0 || static_cast<size_t>(effectClass) >= kClassCodes) return;
  mClassBuilders[static_cast<size_t>(effectClass)] = std::move(builder);
}

void enTableEffectsFactory::setTypeBuilder(EN_EFFECT_TYPE type, enEffectBuilder builder) {
  if (!inTable(type)) return;
  // Storing an empty builder removes the type's own one, and creation then falls back to the
  // builder of its class.
  mTypeBuilders[static_cast<size_t>(static_cast<int32_t>(type))] = std::move(builder);
}

}  // namespace Windows
