// Builders of the hand-built effect types.
#include "effects/factory/handbuilt.h"

#include <cstdlib>

#include "effects/control/controlcontainer.h"
#include "effects/control/rendermodifier.h"
#include "effects/control/timereffect.h"
#include "effects/factory/aim.h"
#include "effects/factory/effectsfactory.h"
#include "effects/factory/glowbuilders.h"
#include "effects/factory/textlabels.h"
#include "effects/trajectory/trajectory.h"
#include "effects/trajectory/trajectorybuilder.h"
#include "platform/base/logging.h"
#include "scene/camera/camera.h"
#include "ui/controls/icon.h"

namespace Windows {

namespace {

using Builder = enEffect* (*)(enTableEffectsFactory&, EN_EFFECT_TYPE, enTransform*,
                              enEffectParameters*);

constexpr uint32_t kFillModeState = 8;
constexpr uint32_t kWireframe = 2;
constexpr uint32_t kColourOpState = 1;
constexpr uint32_t kColourOpValue = 5;
// At this rate a half turn takes three seconds.
constexpr float kTurnRate = 1.0471976f;  // pi / 3 per second
constexpr float kDefaultFlightSpeed = 600.0f;
constexpr float kCameraFlightDistance = 400.0f;
// The bone type that onGunBone tries first; its fallback depends on the effect type.
constexpr EN_BONE_TYPE kHandBuiltGunBones = 8;

// Scales std::rand() by 2^-31. Where RAND_MAX is 2^31 - 1 the result runs from 0 to 1, and 1
// itself can occur, because the largest integers round up to 2^31 when converted to float.
float randUnit() {
  return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
}

enEffect* renderModifier(enTableEffectsFactory&, EN_EFFECT_TYPE, enTransform* owner,
                         enEffectParameters*) {
  auto* e = new enRenderModifierEffect;
  e->addRenderState(kFillModeState, kWireframe);
  e->addStageState(0, kColourOpState, kColourOpValue);
  e->mStageCount = 0;  // the stage entry is kept but never applied
  if (owner) e->setTransformOwner(owner);
  return e;
}

enEffect* beam(enTableEffectsFactory&, EN_EFFECT_TYPE, enTransform* owner, enEffectParameters*) {
  return buildDirectFireBeam(owner);
}

enEffect* lightMap(enTableEffectsFactory&, EN_EFFECT_TYPE type, enTransform* owner,
                   enEffectParameters*) {
  return buildLightMap(type, owner);
}

// Type 11: time + r x timeSpread, the block's tag and repeats.
enEffect* timer(enTableEffectsFactory&, EN_EFFECT_TYPE, enTransform*, enEffectParameters* p) {
  // With time 2 and timeSpread 0.5, a random value of 0.5 gives 2.25. The block is read without a
  // test: the factory must refuse this type without one before it calls here.
  return new enTimerEffect(p->time + randUnit() * p->timeSpread, p->repeatCount, p->timerTag);
}

// Type 18, the scripts' pause: time + n x timeSpread for the index word n
// (HexX, read unsigned) of the owner's command, the number a model gives each
// bone it hands an order to; once.
enEffect* pause(enTableEffectsFactory&, EN_EFFECT_TYPE, enTransform* owner, enEffectParameters* p) {
  // Staggers the bones of one model: with time 1 and timeSpread 0.25, the indices 0, 1, 2 and 3
  // wait 1, 1.25, 1.5 and 1.75. Both the owner and the block must be present.
  const auto n = static_cast<uint32_t>(owner->CurrentCommand.HexX);
  return new enTimerEffect(p->time + static_cast<float>(n) * p->timeSpread, 1, 0);
}

// Shared by types 40, 56 and 65. The turn carries its start, its end and the node to hang on, so
// the trajectory goes on that node, which need not be the owner of the request.
enEffect* turning(const enTurn& turn, float rate) {
  auto* e = new enTrajectoryEffect;
  e->Initialize(&turn.start, &turn.end, rate);
  e->setTransformOwner(turn.hangOn);
  return e;
}

enEffect* gunAimOf(enTableEffectsFactory&, EN_EFFECT_TYPE type, enTransform* owner,
                   enEffectParameters* p) {
  // Types 40 and 56 differ only in the last flag given to gunAim. The rate comes from the block,
  // whereas turnToward uses the fixed kTurnRate and so needs no block.
  return turning(gunAim(owner, p->index, p->step, static_cast<int32_t>(type) == 56), p->speed);
}

enEffect* turnToward(enTableEffectsFactory&, EN_EFFECT_TYPE, enTransform* owner,
                     enEffectParameters*) {
  return turning(turnToTarget(owner), kTurnRate);
}

// Types 41 and 57: the described trajectory made for the gun bone.
enEffect* onGunBone(enTableEffectsFactory& f, EN_EFFECT_TYPE type, enTransform* owner,
                    enEffectParameters* p) {
  const int index = static_cast<int>(p->index);
  enTransform* bone = owner->lua_getBone(static_cast<int>(kHandBuiltGunBones), index);
  // The second try keeps the same index but changes the bone type: 10 for type 41, 9 for type 57.
  // If that fails too, no effect is made and no command has been changed.
  if (!bone) bone = owner->lua_getBone(static_cast<int32_t>(type) == 41 ? 10 : 9, index);
  if (!bone) return nullptr;
  // The bone takes over the owner's whole command, target and destination included, but must keep
  // its own effect host, which the copy would overwrite with the owner's.
  enTransform* host = bone->CurrentCommand.EffectHost;
  bone->CurrentCommand = owner->CurrentCommand;
  bone->CurrentCommand.EffectHost = host;
  // With the type cleared, the bone carries the data of the order without the order's type.
  bone->CurrentCommand.Type = EN_COMMAND_TYPE{0};
  return CreateTrajectoryEffect(type, *f.table().GetEffectDescription(type), bone, p, nullptr);
}

// Runs build with the owner's command target hidden.
template <class Fn>
enEffect* withoutTarget(enTransform* owner, Fn build) {
  // Used by the flights to a position (types 64 and 385), so that the trajectory builder finds no
  // target in the command. The target is put back before returning, which leaves the owner's order
  // as it was.
  enTransform* target = owner->CurrentCommand.Target;
  owner->CurrentCommand.Target = nullptr;
  enEffect* e = build();
  owner->CurrentCommand.Target = target;
  return e;
}

// Type 64: to the command's position and angles; speed 0 flies at 600.
enEffect* toPose(enTableEffectsFactory& f, EN_EFFECT_TYPE type, enTransform* owner,
                 enEffectParameters* p) {
  // Works on a copy, so the default speed does not leak into the caller's block.
  enEffectParameters copy{};
  copy = *p;
  if (copy.speed == 0) copy.speed = kDefaultFlightSpeed;
  // Computed before withoutTarget runs, while the command still has its target.
  const D3DXMATRIX pose = commandPose(owner);
  return withoutTarget(owner, [&] {
    return CreateTrajectoryEffect(type, *f.table().GetEffectDescription(type), owner, &copy, &pose);
  });
}

// Type 385: the camera flies to the point that centres on its command's
// position, faster the farther it is (double speed at 400 units).
enEffect* cameraFlight(enTableEffectsFactory& f, EN_EFFECT_TYPE type, enTransform* owner,
                       enEffectParameters* p) {
  // A null owner fails the cast just as a node of another class does, so both end in the
  // assertion.
  auto* camera = dynamic_cast<enCamera*>(owner);
  if (!camera) {
    QN_assert_failed("0 && \"Camera flight without a camera\"", __FILE__, __LINE__);
    return nullptr;
  }
  enEffectParameters copy = *p;
  // A reference, so the centring point is written into the camera's command itself and stays there
  // after this call. The asked position is copied first because the same field serves as input and
  // output.
  D3DXVECTOR3& destination = camera->CurrentCommand.Destination;
  const D3DXVECTOR3 asked = destination;
  camera->getPointForCenteringOnPosition(&destination, &asked);
  D3DXVECTOR3 at;
  camera->getWorldPosition(&at);
  const D3DXVECTOR3 way = destination - at;
  // With a speed of 100, a way of 200 units gives 150 and one of 1200 units gives 400. The way is
  // measured to the centring point, not to the position asked for.
  copy.speed = copy.speed * D3DXVec3Length(&way) / kCameraFlightDistance + copy.speed;
  return withoutTarget(owner, [&] {
    return CreateTrajectoryEffect(type, *f.table().GetEffectDescription(type), owner, &copy,
                                  nullptr);
  });
}

// This and the next two functions only fit the label builders to the Builder signature; of the
// three, only the hit-point label reads the block.
enEffect* aiLabel(enTableEffectsFactory&, EN_EFFECT_TYPE, enTransform* owner, enEffectParameters*) {
  return buildAILabel(owner);
}

enEffect* hitPointLabel(enTableEffectsFactory&, EN_EFFECT_TYPE, enTransform* owner,
                        enEffectParameters* p) {
  return buildHitPointLabel(owner, p);
}

enEffect* plainLabel(enTableEffectsFactory&, EN_EFFECT_TYPE, enTransform* owner,
                     enEffectParameters*) {
  return buildPlainLabel(owner);
}

// Types 126 and 224: the air-unit count icon over the owner.
enEffect* airUnitsIcon(enTableEffectsFactory&, EN_EFFECT_TYPE, enTransform* owner,
                       enEffectParameters*) {
  auto* container = new enControlContainerEffect;
  if (owner) container->setTransformOwner(owner);
  container->setControl(new XTextIcon("0", "8400.tga", "Air units"));
  return container;
}

}  // namespace

// The adapter drops the description argument, so the builders that need one (types 41, 57, 64 and
// 385) fetch it from the factory's table by type. The stored lambda captures just the function
// pointer, by value; the reference to the factory is used only while registering.
void registerHandBuiltTypes(enTableEffectsFactory& factory) {
  const auto hand = [&factory](int32_t type, Builder build) {
    factory.setTypeBuilder(
        EN_EFFECT_TYPE{type},
        [build](enTableEffectsFactory& f, EN_EFFECT_TYPE t, const enEffectsCreationParameters&,
                enTransform* owner,
                enEffectParameters* params) { return build(f, t, owner, params); });
  };
  hand(1, renderModifier);
  hand(5, beam);
  hand(11, timer);
  hand(18, pause);
  // Types that share a builder are told apart inside it by the type argument, as with 36 and 118,
  // 40 and 56, or 41 and 57. Types 126 and 224 are not told apart and get the same icon.
  hand(36, lightMap);
  hand(118, lightMap);
  hand(40, gunAimOf);
  hand(56, gunAimOf);
  hand(41, onGunBone);
  hand(57, onGunBone);
  hand(64, toPose);
  hand(65, turnToward);
  hand(385, cameraFlight);
  hand(kShowAILabelEffectType, aiLabel);
  hand(kHitPointLabelType, hitPointLabel);
  hand(kPlainLabelEffectType, plainLabel);
  hand(126, airUnitsIcon);
  hand(224, airUnitsIcon);
}

}  // namespace Windows
