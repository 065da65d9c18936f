// The effect description record: which class of effect a type creates and
// with which resources and values. The effects library keeps one per type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dx8/core/d3dx8math.h"
#include "engine/device/shadinggroup.h"
#include "scene/node/effectparameters.h"
#include "scene/node/interpolator.h"

namespace Windows {

// Class codes of descriptions; 0 means the type has none.
constexpr int32_t kEffectClassNone = 0;
constexpr int32_t kEffectClassOrientedSprite = 1;
constexpr int32_t kEffectClassGeometry = 2;
constexpr int32_t kEffectClassParticleSystem = 3;
constexpr int32_t kEffectClassLightSource = 4;
constexpr int32_t kEffectClassTrajectory = 5;
constexpr int32_t kEffectClassSound = 8;
constexpr int32_t kEffectClassEffectsEmitter = 9;

// One key of a timed curve or particle track.
struct enTimedBehaviorKey {
  float time = 0;
  float value = 0;
};

// One sub-emitter of a particle system's emitter.
struct enParticleSubEmitter {
  static constexpr uint32_t kTrackKeys = 10;
  static constexpr uint32_t kTextureNameSize = 200;

  uint32_t coordinateMode = 0;  // 1: particles stay relative to the node
  int32_t sortBias = 0;
  EN_MATERIAL_TYPE materialType = 0;
  char textureName[kTextureNameSize] = {};  // zero-terminated
  float emissionRate = 0;                   // particles per second at intensity 1
  uint32_t burstCount = 0;                  // particles emitted at once on the first update
  float lifeTime = 0;
  float size = 0;
  float speed1 = 0;
  float speed2 = 0;
  float spin = 0;
  float startAngle = 0;
  // Relative variations: x is drawn as x * (1 + v * (2r - 1)).
  float lifeTimeVariation = 0;
  float startAngleVariation = 0;
  float sizeVariation = 0;
  float speed1Variation = 0;
  float speed2Variation = 0;
  float spinVariation = 0;
  uint32_t randomSpinSign = 0;
  uint32_t directionMode = 0;  // 0 by the owner's matrix, 1 unchanged, 2 radial
  D3DXVECTOR3 direction1{};
  D3DXVECTOR3 direction2{};
  float spreadAngleMin = 0;
  float spreadAngleMax = 0;
  uint32_t speed2FollowsSpeed1 = 0;
  D3DXVECTOR3 emitterCenter{};
  D3DXVECTOR3 emitterExtent{};
  uint32_t emittingSurface = 0;  // EN_EMITTINGSURFACE_TYPE
  // Tracks over the particle's normalised age; unused keys are zero.
  enTimedBehaviorKey sizeTrack[kTrackKeys]{};
  enTimedBehaviorKey speed1Track[kTrackKeys]{};
  enTimedBehaviorKey speed2Track[kTrackKeys]{};
  enTimedBehaviorKey liftTrack[kTrackKeys]{};  // an upward acceleration
  enTimedBehaviorKey spinTrack[kTrackKeys]{};
  enTimedBehaviorKey redTrack[kTrackKeys]{};
  enTimedBehaviorKey greenTrack[kTrackKeys]{};
  enTimedBehaviorKey blueTrack[kTrackKeys]{};
  enTimedBehaviorKey alphaTrack[kTrackKeys]{};
};

// A particle system's emitter: only the first subEmitterCount blocks are used.
struct enParticleEmitter {
  static constexpr uint32_t kMaxSubEmitters = 10;
  enParticleSubEmitter subEmitters[kMaxSubEmitters];
  uint32_t subEmitterCount = 0;
};

// The six values handed to a trajectory.
struct enTrajectoryDescription {
  int32_t targetPointMode = 0;
  int32_t cutMode = 0;
  int32_t trajectoryKind = 0;
  int32_t pathInterpolation = 0;
  int32_t orientationMode = 0;
  int32_t oneIntervalPerFrame = 0;
};

// The block of an oriented sprite.
struct enOrientedSpriteEffectCreationParameters {
  void setOrientAxis(float x, float y, float z) { orientAxis = D3DXVECTOR3(x, y, z); }
  void setBindAxis(float x, float y, float z) { bindAxis = D3DXVECTOR3(x, y, z); }

  D3DXVECTOR3 orientAxis;
  D3DXVECTOR3 bindAxis;
  int32_t orientMode = 0;  // 0 camera-facing, 1 orient axis passed, 2 both axes
  float width = 0;
  float height = 0;
  int32_t centering = 0;          // EN_CENTERING_TYPE
  int32_t bindToTarget = 0;       // stretched to a point of the target's box
  int32_t localPositionType = 0;  // which point of the target's box
  int32_t followOwnerRotation = 0;
};

// The block of a light source: four absolute curves and its time on.
struct enLightDescription {
  enInterpolator rangeCurve;
  enInterpolator redCurve;
  enInterpolator greenCurve;
  enInterpolator blueCurve;
  float lifeTime = 0;  // seconds on, 0 = no limit
};

// A child effect added to every new effect of a type.
struct AdditionalEffectsInfo_tag {
  EN_EFFECT_TYPE type{};
  enEffectParameters params;
};

// One interpolator curve of a description and the member it drives (one of
// the scene's kMember selectors).
struct InterpolatorInfo_tag {
  enInterpolator curve;
  uint32_t targetMember = 0;
};

// One effect description. A default-constructed record is all zero with
// empty strings and lists; the table's default record holds the real
// defaults. Copies are deep.
struct enEffectsCreationParameters {
  void setLocalPosition(float x, float y, float z) { localPosition = D3DXVECTOR3(x, y, z); }
  // The colour setters take the alpha first; colours are stored r, g, b, a.
  void setMaterialDiffuseColor(float a, float r, float g, float b) {
    material.Diffuse = {r, g, b, a};
  }
  void setMaterialAmbientColor(float a, float r, float g, float b) {
    material.Ambient = {r, g, b, a};
  }
  void setMaterialEmissiveColor(float a, float r, float g, float b) {
    material.Emissive = {r, g, b, a};
  }

  static constexpr uint32_t kMaxStepFadeKeys = 10;
  static constexpr uint32_t kMaxStepAnimationTimes = 10;

  int32_t animatedTexture = 0;
  int32_t renderType = 0;
  EN_MATERIAL_TYPE materialType = 0;
  D3DXVECTOR3 localPosition;
  int32_t localPositionType = 0;  // EN_LOCALPOSITION_TYPE
  D3DMATERIAL8 material{};
  std::string resourceName;
  EN_SCRIPTSET_TYPE scriptSet{};
  int32_t moveType = 0;  // EN_MOVE_TYPE
  float lifeTime = 0;
  int32_t geometryKind = 0;
  int32_t effectClass = kEffectClassNone;
  int32_t activityType = 0;
  int32_t usageType = 0;  // EN_EFFECTUSAGE_TYPE: 0 none, 1 projectile, 2 vegetation
  EN_EFFECT_TYPE emittedEffectType{};
  float effectsPerSecond = 0;
  enParticleEmitter particleEmitter;
  enTrajectoryDescription trajectory;
  EN_EFFECT_TYPE fireSpotEffect1{};
  EN_EFFECT_TYPE fireSpotEffect2{};
  EN_SCRIPTSET_TYPE boneScriptSet3{};
  EN_SCRIPTSET_TYPE boneScriptSet4{};
  EN_SCRIPTSET_TYPE boneScriptSetOther{};
  EN_EFFECT_TYPE fireParticleEffect{};
  int32_t ignoredByMouse = 0;  // 1: a left click picks the hex under the mouse
  std::string textureSkinName;
  int32_t geometryMoveType = 0;  // EN_MOVE_TYPE
  EN_COMMAND_TYPE creationCommand{};
  // The strategic arrow (type 383): direction (unit), length, value and the
  // world point it starts at; the 3D view sets them in its copy.
  D3DXVECTOR3 arrowDirection{0, 0, 0};
  float arrowLength = 0;
  float arrowValue = 0;
  D3DXVECTOR3 arrowPosition{0, 0, 0};
  int32_t isRing = 0;
  float ringWidth = 0;
  float ringSegmentLength = 0;
  float stepLength = 0;
  float stepWidth = 0;
  float stepSpacing = 0;
  float stepLifeTime = 0;
  enTimedBehaviorKey stepFadeKeys[kMaxStepFadeKeys];
  uint32_t stepFadeKeyCount = 0;
  int32_t stepsOnAnimation = 0;
  float stepAnimationTimes[kMaxStepAnimationTimes] = {};
  uint32_t stepAnimationTimeCount = 0;
  int32_t stepCentred = 0;
  enOrientedSpriteEffectCreationParameters orientedSprite;
  enLightDescription light;
  int32_t soundStopWithEffect = 0;
  int32_t soundLooped = 0;
  int32_t soundType = 0;  // EN_SOUND_TYPE: 0 3D, 1 2D, 2 streamed
  std::vector<AdditionalEffectsInfo_tag> additionalEffects;
  std::vector<InterpolatorInfo_tag> interpolators;
};

}  // namespace Windows
