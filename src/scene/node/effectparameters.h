// The scene's shared numbers and the 212-byte effect parameter block: class
// ids, the dead and animation-wait results, and the fields the node reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dx8/d3dx/d3dx8math.h"
#include "engine/core/effecttype.h"

namespace Windows {

// The class id a node keeps in its resource kind word.
using EN_CLASS_ID = uint32_t;
constexpr EN_CLASS_ID ENCLASS_TRANSFORM = 1;
constexpr EN_CLASS_ID ENCLASS_MESHINSTANCE = 2;
constexpr EN_CLASS_ID ENCLASS_SKY = 5;
constexpr EN_CLASS_ID ENCLASS_DUMMYEFFECT = 6;
constexpr EN_CLASS_ID ENCLASS_DYNAMICGEOMETRY = 8;
constexpr EN_CLASS_ID ENCLASS_BOUNDINGBOX = 11;
constexpr EN_CLASS_ID ENCLASS_PARTICLESYSTEM = 13;
constexpr EN_CLASS_ID ENCLASS_CAMERA = 14;
constexpr EN_CLASS_ID ENCLASS_WATERSURFACE = 17;
constexpr EN_CLASS_ID ENCLASS_ANY = 21;

// Effect types are 0 to 1779.
constexpr int32_t kEffectTypeCount = 1780;

// Command types index a script set; 119 slots, 119 itself marks the 3D
// view's idle command and never runs.
enum EN_COMMAND_TYPE : int32_t {};
constexpr uint32_t kCommandTypeCount = 119;

// Script set numbers (a node's ScriptSetIndex); 0 runs nothing.
enum EN_SCRIPTSET_TYPE : int32_t {};
constexpr uint32_t kScriptSetCount = 1096;

// What apiUpdate returns when the node has died and its holder must drop it.
constexpr uint32_t kDeadResult = 0xFFFF00FFu;

// Results of adding an effect that a waiting script step keeps: pointer-sized,
// because an effect's address is one of them.
using enAddResult = uintptr_t;
constexpr enAddResult kWaitChildren = 1;
constexpr enAddResult kWaitTargetIdle = 2;
constexpr enAddResult kWaitTargetBullet = 3;
constexpr enAddResult kWaitAnimation = 0xAAAAAAAAu;

// The parameter block handed with an effect type; all zero when the caller
// has nothing to say. Fields sit at fixed byte offsets (checked below); the
// reserved words belong to effect classes that fill them in place.
struct enEffectParameters {
  uint32_t reserved0 = 0;
  float time = 0;                  // 4: duration in seconds
  uint32_t reserved8[15] = {};     // 8..67
  float colorRed = 0;              // 68
  float colorGreen = 0;            // 72
  float colorBlue = 0;             // 76
  float lifeValue = 0;             // 80
  uint32_t reserved84[2] = {};     // 84..91
  uint32_t index = 0;              // 92: bone or fire spot
  uint32_t reserved96 = 0;         // 96
  int32_t stepSkip = 0;            // 100
  int32_t emitterEffectType = 0;   // 104
  int32_t addEffectType = 0;       // 108
  int32_t targetEffectType = 0;    // 112
  int32_t spotEffectType = 0;      // 116
  int32_t bySurface[3] = {};       // 120: by surface kind 0, 1 land, 2 water
  int32_t animation = 0;           // 132
  int32_t nextAnimation = 0;       // 136: the default animation
  float animationTime = 0;         // 140
  uint32_t animationRepeat = 0;    // 144
  float speed = 0;                 // 148
  float step = 0;                  // 152
  float acceleration = 0;          // 156
  uint32_t reserved160[3] = {};    // 160..171
  D3DXVECTOR3 position;            // 172
  uint32_t divisor = 0;            // 184
  int32_t commandType = 0;         // 188
  float timeSpread = 0;            // 192
  int32_t boneType = 0;            // 196
  float radius = 0;                // 200
  float interpolatorTime = 0;      // 204
  float emissiveAlpha = 0;         // 208
};

constexpr size_t kEffectParametersSize = 212;
static_assert(sizeof(enEffectParameters) == kEffectParametersSize);
static_assert(offsetof(enEffectParameters, time) == 4);
static_assert(offsetof(enEffectParameters, colorRed) == 68);
static_assert(offsetof(enEffectParameters, lifeValue) == 80);
static_assert(offsetof(enEffectParameters, index) == 92);
static_assert(offsetof(enEffectParameters, stepSkip) == 100);
static_assert(offsetof(enEffectParameters, targetEffectType) == 112);
static_assert(offsetof(enEffectParameters, bySurface) == 120);
static_assert(offsetof(enEffectParameters, animation) == 132);
static_assert(offsetof(enEffectParameters, speed) == 148);
static_assert(offsetof(enEffectParameters, divisor) == 184);
static_assert(offsetof(enEffectParameters, commandType) == 188);
static_assert(offsetof(enEffectParameters, boneType) == 196);
static_assert(offsetof(enEffectParameters, radius) == 200);
static_assert(offsetof(enEffectParameters, emissiveAlpha) == 208);

}  // namespace Windows
