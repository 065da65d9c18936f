// The effects emitter: spawns at its rate, each spawn placed by the box it
// relates to and then set free in the world.
#include "effects/control/emitter.h"

#include <algorithm>
#include <cmath>

#include "effects/common/creation.h"
#include "scene/node/boundingbox.h"
#include "scene/node/effectsfactory.h"

namespace Windows {

namespace {

constexpr float kFirstUpdate = 0.0001f;
// The extent an emitter without a real box spawns over.
const D3DXVECTOR3 kFixedBoxMinimum(-100.0f, 0.0f, -100.0f);
const D3DXVECTOR3 kFixedBoxMaximum(100.0f, 10.0f, 100.0f);

bool isTiny(const enBoundingBox* box) {
  if (!box) return true;
  const float extent = std::max(D3DXVec3Length(&box->Minimum), D3DXVec3Length(&box->Maximum));
  return extent < enEffectsEmitter::kTinyBox;
}

}  // namespace

enEffectsEmitter::enEffectsEmitter(EN_EFFECT_TYPE emittedType, float rate)
    : mEmittedType(emittedType), mRate(rate) {}

uint32_t enEffectsEmitter::apiUpdate(float dt) {
  const uint32_t result = enTransform::apiUpdate(dt);
  if (result == kDeadResult) return result;
  getWorldPosition(&mWorldPosition);
  if (Suspended) return 0;

  const float perSecond = mRate * mRateScale;
  if (!std::isfinite(perSecond) || perSecond <= 0.0f) return 0;
  mAccumulator += dt;
  const float period = 1.0f / perSecond;
  if (!(mAccumulator >= period)) return 0;
  // Computed in double so that a huge frame cannot overflow the count.
  const double due = std::floor(static_cast<double>(mAccumulator) / period);
  mAccumulator = static_cast<float>(mAccumulator - due * period);
  const auto n = static_cast<uint32_t>(std::min(due, static_cast<double>(kMaxSpawnsPerUpdate)));
  for (uint32_t i = 0; i < n; ++i) spawn();
  return 0;
}

int enEffectsEmitter::apiRenderEffect() {
  return addEmptyShadingGroup(*this);
}

enBoundingBox* enEffectsEmitter::spawnBox() {
  enBoundingBox* own = BoundingBox;
  enBoundingBox* box = own;
  enTransform* node = this;
  while (isTiny(box) && node->getParent()) {
    node = node->getParent();
    box = node->BoundingBox;
  }
  if (box != own && !isTiny(box)) return box;
  if (!own) return nullptr;
  own->setCorners(kFixedBoxMinimum, kFixedBoxMaximum);
  return own;
}

void enEffectsEmitter::spawn() {
  enBoundingBox* own = BoundingBox;
  BoundingBox = spawnBox();
  const enAddResult made = apiAddEffect(mEmittedType, nullptr);
  BoundingBox = own;
  auto* e = reinterpret_cast<enEffect*>(made);
  // Sets it free where it stands; it no longer follows the emitter.
  if (e) e->apiAddEffect(EN_EFFECT_TYPE{kDetachEffectType}, nullptr);
}

enEffect* buildEffectsEmitter(enEffectsFactory& factory, EN_EFFECT_TYPE type,
                              const enEffectsCreationParameters& d, enTransform* owner) {
  auto* emitter = new enEffectsEmitter(d.emittedEffectType, d.effectsPerSecond);
  if (owner) emitter->setTransformOwner(owner);
  emitter->setType(type);
  placeByLocalPositionType(emitter, d, nullptr);
  factory.AddInterpolantsToEffect(0.0f, emitter);
  if (owner) emitter->apiUpdate(kFirstUpdate);
  addChildEffects(emitter, d);
  emitter->setActivityType(d.activityType);
  return emitter;
}

}  // namespace Windows
