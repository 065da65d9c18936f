// Scene node: the script-callable operations and the animation queue.
#include <cstring>

#include "scene/node/effect.h"
#include "scene/node/effectsfactory.h"
#include "scene/node/transform.h"

namespace Windows {

namespace {
// Turns script calls into node operations. Most calls fill a parameter block and pass an effect
// type to apiAddEffect, whose result may be a small wait code or an effect's address. The others
// end or suspend nodes through DeathFlag and LifeTime, which apiUpdate checks, or feed the
// animation queue, which updateAnimationQueue advances whenever the current animation has no
// repeats left.
enEffect* asEffect(enAddResult r) {
  // Node operations return small codes; only the factory's results and found
  // children are effects.
  return r > kWaitTargetBullet && r != kWaitAnimation ? reinterpret_cast<enEffect*>(r) : nullptr;
}
}  // namespace

enAddResult enTransform::lua_addEffectWithParams(int type, enEffectParameters* p) {
  return apiAddEffect(EN_EFFECT_TYPE{type}, p);
}

enAddResult enTransform::lua_addSimpleEffect(int type) {
  enEffectParameters p{};
  return apiAddEffect(EN_EFFECT_TYPE{type}, &p);
}

enAddResult enTransform::lua_addBulletEffect(int type) {
  // No block at all goes along here, where lua_addSimpleEffect passes a zeroed one.
  return apiAddEffect(EN_EFFECT_TYPE{type}, nullptr);
}

enAddResult enTransform::lua_addEffectWithRadius(int type, float r) {
  enEffectParameters p{};
  p.radius = r;
  return apiAddEffect(EN_EFFECT_TYPE{type}, &p);
}

enAddResult enTransform::lua_addRotationEffect(int type, float a, enTransform* t) {
  // A null t keeps the target the command already has; lua_aimGun stores null as well.
  if (t) CurrentCommand.Target = t;
  enEffectParameters p{};
  p.speed = a;
  return apiAddEffect(EN_EFFECT_TYPE{type}, &p);
}

enAddResult enTransform::lua_addMoveEffect(int type, float a) {
  enEffectParameters p{};
  p.speed = a;
  p.step = 1000.0f;
  return apiAddEffect(EN_EFFECT_TYPE{type}, &p);
}

enAddResult enTransform::lua_aimGun(int bone, float a, enTransform* t) {
  CurrentCommand.Target = t;
  enEffectParameters p{};
  p.index = static_cast<uint32_t>(bone);
  p.speed = a;
  return apiAddEffect(EN_EFFECT_TYPE{40}, &p);
}

enAddResult enTransform::lua_gunRecoil(int bone, float a, float b) {
  enEffectParameters p{};
  p.index = static_cast<uint32_t>(bone);
  p.speed = a;
  p.step = b;
  return apiAddEffect(EN_EFFECT_TYPE{41}, &p);
}

enAddResult enTransform::lua_addLifeIndicator(float a, float b, float c, float d) {
  enEffectParameters p{};
  // Alpha is the first argument, ahead of red, green and blue.
  p.colorAlpha = a;
  p.colorRed = b;
  p.colorGreen = c;
  p.colorBlue = d;
  return apiAddEffect(EN_EFFECT_TYPE{78}, &p);
}

enAddResult enTransform::lua_addFireArrow() {
  return apiAddEffect(EN_EFFECT_TYPE{106}, nullptr);
}

boost::intrusive_ptr<enEffect> enTransform::lua_addPSEffect(EN_EFFECT_TYPE type) {
  enEffectParameters p{};
  // A wait code becomes a null pointer here; a real effect gains a reference held by the result.
  return boost::intrusive_ptr<enEffect>(asEffect(apiAddEffect(type, &p)));
}

void enTransform::lua_killEffect(int type) {
  enTransform* host = CurrentCommand.EffectHost ? CurrentCommand.EffectHost : this;
  for (unsigned long n = 0;; ++n) {
    enEffect* e = host->apiFindEffect(EN_EFFECT_TYPE{type}, n);
    if (!e) return;
    // Effects already dying are passed over, so with two of a type and the first one flagged, n =
    // 1 finds the second. One call ends at most one effect.
    if (e->DeathFlag != 0) continue;
    e->DeathFlag = 1;
    e->flushCommandsList();
    e->removeAllEffects();
    return;
  }
}

enEffect* enTransform::lua_findEffect(int type, int n) {
  return apiFindEffect(EN_EFFECT_TYPE{type}, static_cast<unsigned long>(n));
}

void enTransform::lua_executeCommand(int type, enCommandData* c) {
  // Changing the type on a copy leaves the caller's command as it was.
  enCommandData copy = *c;
  copy.Type = EN_COMMAND_TYPE{type};
  apiExecuteCommand(&copy, 0);
}

void enTransform::lua_resetCommandData() {
  // Every field to zero; the owned path, block and text are freed, not lost.
  enCommandData cleared;
  cleared.EffectHost = nullptr;
  CurrentCommand = cleared;
}

void enTransform::lua_destroy() {
  DeathFlag = 1;
  flushCommandsList();
  removeAllEffects();
}

void enTransform::lua_suspend() {
  Suspended = 1;
  LifeTime = Age + kNeverDies;
}

void enTransform::lua_suspendedDestroy(float t) {
  Suspended = 1;
  // LifeTime is compared with Age, so the delay counts from now: at age 12, t = 3 ends the node on
  // the first update that reaches 15.
  LifeTime = Age + t;
}

void enTransform::lua_setTransformOwner(enTransform* t) {
  if (!t) {
    apiAddEffect(EN_EFFECT_TYPE{15}, nullptr);
    return;
  }
  // The parent is set first so that it is in place when the type 164 effect is added.
  setParentNode(t);
  apiAddEffect(EN_EFFECT_TYPE{164}, nullptr);
}

void enTransform::lua_resetAnimations() {
  AnimationQueue.clear();
  Animation.DefaultAnimation = 0;
  Animation.AnimationTime = 0;
  Animation.AnimationRepeats = kRepeatsUntilReplaced;
  Animation.CurrentAnimation = 0;
}

void enTransform::lua_addAnimationToQueue(int id, int repeats) {
  AnimationQueue.push_back({id, repeats, 0.0f});
  // Animation 0 means idle. On an idle node with an empty queue, adding (7, 2) starts 7 at once
  // with 2 repeats; a following (9, 1) stays queued until updateAnimationQueue takes it.
  if (Animation.CurrentAnimation != 0) return;
  const enQueuedAnimation first = AnimationQueue.front();
  AnimationQueue.pop_front();
  Animation.CurrentAnimation = first.id;
  Animation.AnimationRepeats = first.repeats;
  Animation.AnimationTime = first.startTime;
}

void enTransform::updateAnimationQueue() {
  // An idle node with queued entries counts as finished, so the next one starts in this same call.
  if (Animation.CurrentAnimation == 0 && !AnimationQueue.empty()) Animation.AnimationRepeats = 0;
  if (Animation.AnimationRepeats != 0) return;
  // A script step waiting for the animation goes on when the current one ends, even if more are
  // queued.
  if (WaitValue == kWaitAnimation) WaitValue = 0;
  if (!AnimationQueue.empty()) {
    const enQueuedAnimation first = AnimationQueue.front();
    AnimationQueue.pop_front();
    Animation.CurrentAnimation = first.id;
    Animation.AnimationRepeats = first.repeats;
    Animation.AnimationTime = first.startTime;
    // Clearing the default means that after the last queued entry the node falls back to 0, unless
    // a new default is set meanwhile.
    Animation.DefaultAnimation = 0;
  } else {
    Animation.AnimationTime = 0;
    Animation.AnimationRepeats = kRepeatsUntilReplaced;
    Animation.CurrentAnimation = Animation.DefaultAnimation;
  }
}

enEffect* enTransform::lua_play3DSound(const char* file, int a, int b) {
  enEffectsFactory* factory = effectsFactory();
  enEffectsCreationParameters d;
  if (!factory->getEffectDescription(EN_EFFECT_TYPE{777}, &d)) return nullptr;
  d.resourceName = file ? file : "";
  d.soundStopWithEffect = b;
  d.soundLooped = a;
  enEffect* e = factory->CreateEffect(&d, this, nullptr);
  if (!e) return nullptr;
  apiAddEffect(e);
  // Gives up the creation reference once the node has the effect, so the returned pointer carries
  // none for the caller.
  e->Release();
  return e;
}

}  // namespace Windows
