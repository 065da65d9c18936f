// Scene node: the effect types a node handles itself, and its list of child
// effects (adding, removing, finding).
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/base/logging.h"
#include "scene/node/effect.h"
#include "scene/node/effectsfactory.h"
#include "scene/node/scenehooks.h"
#include "scene/node/transform.h"

namespace Windows {

namespace {
const enEffectParameters kZeroBlock{};

// A child's kill: death flag, its commands flushed and its own children
// removed; its holder drops it at its next update.
void kill(enTransform* e) {
  e->DeathFlag = 1;
  e->flushCommandsList();
  e->removeAllEffects();
}

D3DXMATRIX placementUnder(enTransform* node, enTransform* owner) {
  D3DXMATRIX world, ownerWorld, inverse, local;
  node->getWorldTransform(&world);
  owner->getWorldTransform(&ownerWorld);
  D3DXMatrixInverse(&inverse, nullptr, &ownerWorld);
  D3DXMatrixMultiply(&local, &world, &inverse);
  return local;
}

// The camera rows of types 378 and 379 with a position.
D3DXMATRIX cameraBehind(const D3DXVECTOR3& position) {
  const float h = 0.70710677f;
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  m._22 = h, m._23 = h;
  m._32 = -h, m._33 = h;
  m._41 = position.x, m._42 = position.y, m._43 = position.z;
  return m;
}
}  // namespace

void enTransform::sendCommand(enTransform* receiver, int type, const float* value) {
  if (!receiver) return;
  enCommandData copy = CurrentCommand;
  copy.Type = EN_COMMAND_TYPE{type};
  if (value) copy.Value = *value;
  receiver->apiExecuteCommand(&copy, 0);
}

enAddResult enTransform::apiAddEffect(EN_EFFECT_TYPE type, enEffectParameters* block) {
  const bool known = type >= 0 && type < kEffectTypeCount;
  QN_ASSERT(known);
  if (!known) return 0;
  const enEffectParameters& p = block ? *block : kZeroBlock;
  enSceneHooks* hooks = sceneHooks();
  enTransform* host = CurrentCommand.EffectHost ? CurrentCommand.EffectHost : this;
  enTransform* target = CurrentCommand.Target;
  const auto targetType = EN_EFFECT_TYPE{p.targetEffectType};
  switch (static_cast<int32_t>(type)) {
    case 15:
    case 16: {
      enTransform* old = TransformOwner;
      if (!old) return 0;
      AddRef();
      const uint32_t count = ActiveCommandsCount;
      decActiveCommandsCountOnTree(count);
      incActiveCommandsCount(count);
      D3DXMATRIX world;
      getWorldTransform(&world);
      setLocalTransform(&world);
      setTransformOwner(nullptr);
      if (OrientationMode == 1) {
        const D3DXVECTOR3 facing(world._41 + world._31, world._42 + world._32,
                                 world._43 + world._33);
        setLocalOrientationLandRelative(&facing, nullptr);
      }
      if (!hooks->feedTree(this)) hooks->addOuterObject(this);
      if (type == 15) {
        if (enEffect* self = dynamic_cast<enEffect*>(this)) old->apiRemoveEffect(self);
      }
      Release();
      return 0;
    }
    case 17:
      DeathFlag = 1;
      return 0;
    case 23:
      Animation.CurrentAnimation = p.animation;
      Animation.DefaultAnimation = p.nextAnimation;
      Animation.AnimationTime = p.animationTime;
      Animation.AnimationRepeats = static_cast<int32_t>(p.animationRepeat);
      return kWaitAnimation;
    case 24:
      Animation.CurrentAnimation = 0;
      Animation.AnimationTime = 0;
      return 0;
    case 25:
      if (enEffect* e = apiFindEffect(EN_EFFECT_TYPE{p.emitterEffectType}, 0))
        e->addParticleFlags(1);
      return 0;
    case 27: {
      enEffect* e = host->apiFindEffect(EN_EFFECT_TYPE{p.emitterEffectType}, 0);
      if (!e) return 0;
      e->addParticleFlags(3);
      return reinterpret_cast<enAddResult>(e);
    }
    case 28:
      Flags &= ~1;
      return 0;
    case 29:
      Flags |= 1;
      return 0;
    case 30:
      if (enEffect* e = host->apiFindEffect(targetType, 0)) kill(e);
      return WaitValue;
    case 31: {
      for (unsigned long n = 0;; ++n) {
        unsigned long counter = n;
        enEffect* e = host->apiFindEffectDepthSearch(targetType, counter);
        if (!e) break;
        kill(e);
      }
      return 0;
    }
    case 51:
      return reinterpret_cast<enAddResult>(apiFindEffect(EN_EFFECT_TYPE{p.addEffectType}, 0));
    case 101:
      return reinterpret_cast<enAddResult>(apiFindEffect(targetType, 0));
    case 107:
      return kWaitChildren;
    case 112:
    case 425:
      return 0;
    case 163:
      releaseOnTarget(&CurrentCommand);
      CurrentCommand.Target = Parent;
      addRefOnTarget(&CurrentCommand);
      return 0;
    case 164: {
      enTransform* parent = Parent;
      // A child that was never detached hangs on its owner already: nothing
      // to re-attach, nothing to report (replaying interpolators ask so).
      if (!parent && !TransformOwner) QN_assert_failed("Parent != NULL", __FILE__, __LINE__);
      if (!parent || TransformOwner == parent) return 0;
      AddRef();
      hooks->removeTransform(this);
      const D3DXMATRIX local = placementUnder(this, parent);
      setLocalTransform(&local);
      // The running commands leave the old owner chain and join the new one
      // whenever the owner changes, so the counts stay balanced when they end.
      if (TransformOwner) TransformOwner->decActiveCommandsCountOnTree(ActiveCommandsCount);
      setTransformOwner(parent);
      parent->incActiveCommandsCountOnTree(ActiveCommandsCount);
      enEffect* self = dynamic_cast<enEffect*>(this);
      if (self && !parent->isEffectPresent(self)) parent->apiAddEffect(self);
      Release();
      return 0;
    }
    case 165: {
      if (TransformOwner && Parent && TransformOwner != Parent)
        QN_assert_failed(
            "(TransformOwner != NULL && Parent != NULL) ? TransformOwner == Parent : 1", __FILE__,
            __LINE__);
      if (TransformOwner) return 0;
      if (!Parent) {
        QN_assert_failed("Parent != NULL", __FILE__, __LINE__);
        return 0;
      }
      // The world's reference may be the last one: hold the node while it
      // moves (a node that nobody else holds goes when this call ends).
      enTransform* parent = Parent;
      AddRef();
      hooks->removeTransform(this);
      const D3DXMATRIX local = placementUnder(this, parent);
      setLocalTransform(&local);
      setTransformOwner(parent);
      parent->incActiveCommandsCountOnTree(ActiveCommandsCount);
      Release();
      return 0;
    }
    case 173: {
      enEffect* self = dynamic_cast<enEffect*>(this);
      if (!target || !self) return 0;
      AddRef();
      if (Parent) Parent->apiRemoveEffect(self);
      setParentNode(target);
      target->apiAddEffect(self);
      Release();
      return 0;
    }
    case 174:
      if (target)
        if (enTransform* spot = hooks->findFreeFireSpot(target)) setParentNode(spot);
      return 0;
    case 189:
      CurrentCommand.EffectHost = this;
      return 0;
    case 218:
      sendCommand(target, p.commandType);
      return 0;
    case 219:
      // A zero divisor would leave an infinite value; the value stays.
      if (p.divisor != 0) CurrentCommand.Value /= static_cast<float>(p.divisor);
      return 0;
    case 220: {
      const float value = CurrentCommand.Value + 0.0001f;
      sendCommand(target, 14, &value);
      return 0;
    }
    case 276:
    case 397: {
      const int32_t kind = CurrentCommand.SurfaceKind;
      if (kind < 0 || kind > 2 || p.bySurface[kind] == 0) return 0;
      if (type == 276) {
        enEffectParameters zero{};
        apiAddEffect(EN_EFFECT_TYPE{p.bySurface[kind]}, &zero);
      } else {
        sendCommand(this, p.bySurface[kind]);
      }
      return 0;
    }
    case 279:
      if (enEffect* e = apiFindEffect(targetType, 0)) sendCommand(e, p.commandType);
      return 0;
    case 280: {
      unsigned long n = 0;
      if (enEffect* e = apiFindEffectDepthSearch(targetType, n)) {
        char text[24];
        std::snprintf(text, sizeof text, "$%d", CurrentCommand.HexX);
        e->SetText(text);
      }
      return 0;
    }
    case 288: {
      enTransform* e = host->apiFindEffect(targetType, 0);
      if (!e) e = hooks->findEffectOfParent(this, targetType);
      if (e) {
        e->Suspended = 1;
        e->LifeTime = e->Age + p.time;
      }
      return WaitValue;
    }
    case 370:
      if (target)
        if (enTransform* bone = hooks->getBone(target, 5, CurrentCommand.HexY)) setParentNode(bone);
      return 0;
    case 375:
      // A command that names this type again would add itself without end.
      if (CurrentCommand.EffectType == 375) return 0;
      return apiAddEffect(CurrentCommand.EffectType, CurrentCommand.Parameters);
    case 376:
      if (enEffect* e = apiFindEffect(targetType, 0)) e->setTransparency(p.emissiveAlpha);
      return 0;
    case 377:
      setTransparency(p.emissiveAlpha);
      return 0;
    case 378:
      if (enTransform* camera = hooks->activeCamera()) {
        const D3DXMATRIX m = cameraBehind(D3DXVECTOR3(0, 10, -100));
        camera->setLocalTransform(&m);
        camera->setTransformOwner(this);
      }
      return 0;
    case 379:
      if (enTransform* camera = hooks->activeCamera()) {
        D3DXVECTOR3 at;
        camera->getWorldPosition(&at);
        const D3DXMATRIX m = cameraBehind(at + D3DXVECTOR3(0, 100, -100));
        camera->setLocalTransform(&m);
        camera->setTransformOwner(nullptr);
      }
      return 0;
    case 390:
      if (enEffect* e = host->apiFindEffect(targetType, 0))
        e->apiAddEffect(EN_EFFECT_TYPE{15}, nullptr);
      return 0;
    case 392: {
      CurrentCommand.SurfaceKind = 1;
      D3DXVECTOR3 at;
      getWorldPosition(&at);
      if (hooks->landGeometryLevel(at.x, at.z) <= hooks->mapWaterLevel() + 0.2f)
        CurrentCommand.SurfaceKind = 2;
      return 0;
    }
    case 394:
      hooks->removeEffectsOfParent(Parent, targetType);
      return 0;
    case 414:
      if (hooks->viewCentring()) {
        if (enTransform* camera = hooks->activeCamera()) {
          D3DXVECTOR3 at;
          camera->getWorldPosition(&at);
          if (at.y < 400) camera->setLocalPosition(at.x, 400, at.z);
        }
        hooks->setFollowedNodes(target, nullptr);
      }
      return 0;
    case 420:
      hooks->shakeCamera(1.0f, 6.0f);
      return 0;
    case 421:
      hooks->shakeCamera(0.5f, 5.0f);
      return 0;
    case 422:
      hooks->shakeCamera(0.5f, 4.0f);
      return 0;
    case 434:
      if (!hooks->hasDemoPlayer()) StepIndex += static_cast<uint32_t>(p.stepSkip);
      return 0;
    case 453: {
      D3DXVECTOR3 at;
      getWorldPosition(&at);
      std::vector<enTransform*> models;
      hooks->findEffectsByClassIDAndMaxDistance(ENCLASS_MESHINSTANCE, at, 100.0f, &models);
      const float value = 1.0f;
      for (enTransform* model : models) sendCommand(model, 14, &value);
      return 0;
    }
    case 454:
      setLocalOrientationLandRelative(&CurrentCommand.StartPoint, nullptr);
      return 0;
    default:
      return reinterpret_cast<enAddResult>(effectsFactory()->apiAddEffect(type, this, block));
  }
}

void enTransform::apiAddEffect(enEffect* e) {
  e->AddRef();
  ShadingGroup.effects.push_front(e);
}

void enTransform::apiRemoveEffect(enEffect* e) {
  auto& list = ShadingGroup.effects;
  auto at = std::find(list.begin(), list.end(), e);
  if (at == list.end()) return;
  list.erase(at);
  e->Release();
}

void enTransform::apiRemoveEffect(EN_EFFECT_TYPE type, int all) {
  auto& list = ShadingGroup.effects;
  for (auto it = list.begin(); it != list.end();) {
    enEffect* e = *it;
    if (e->getType() != type) {
      ++it;
      continue;
    }
    it = list.erase(it);
    e->Release();
    if (!all) return;
  }
}

void enTransform::removeAllEffects() {
  sceneHooks()->removeEffectsOfParent(this, EN_EFFECT_TYPE{0});
  auto& list = ShadingGroup.effects;
  while (!list.empty()) {
    enEffect* e = list.front();
    list.pop_front();
    kill(e);
    e->Release();
  }
}

int enTransform::isEffectPresent(enEffect* e) {
  const auto& list = ShadingGroup.effects;
  return std::find(list.begin(), list.end(), e) != list.end() ? 1 : 0;
}

bool enTransform::isParentOfEffect(enEffect* e) {
  return e && e->getParent() == this;
}

enEffect* enTransform::apiFindEffect(EN_EFFECT_TYPE type, unsigned long n) {
  for (enEffect* e : ShadingGroup.effects) {
    if (e->getType() != type) continue;
    if (n == 0) return e;
    --n;
  }
  return nullptr;
}

enEffect* enTransform::apiFindEffectDepthSearch(EN_EFFECT_TYPE type, unsigned long& n) {
  for (enEffect* e : ShadingGroup.effects) {
    if (e->getType() == type) {
      if (n == 0) return e;
      --n;
      continue;
    }
    if (enEffect* found = e->apiFindEffectDepthSearch(type, n)) return found;
  }
  return nullptr;
}

enTransform* enTransform::apiFindEffectDepthSearchByUID(unsigned long id) {
  if (static_cast<unsigned long>(static_cast<uint32_t>(mId)) == id) return this;
  for (enEffect* e : ShadingGroup.effects) {
    if (static_cast<unsigned long>(static_cast<uint32_t>(e->mId)) == id) return e;
    if (enTransform* found = e->apiFindEffectDepthSearchByUID(id)) return found;
  }
  return nullptr;
}

enEffect* enTransform::apiFindBulletEffect(unsigned long* n) {
  enEffectsFactory* factory = effectsFactory();
  for (enEffect* e : ShadingGroup.effects) {
    if (factory->getEffectUsageType(e->getType()) != kUsageBullet) continue;
    if (!n || *n == 0) return e;
    --*n;
  }
  return nullptr;
}

}  // namespace Windows
