// The scene's shared numbers and the effect parameter block: class ids, the
// dead and animation-wait results, and the fields effects and nodes read.
#pragma once

#include <cstdint>

#include "dx8/core/d3dx8math.h"
#include "engine/base/effecttype.h"

namespace Windows {

// The class id a node keeps in its resource kind word.
using EN_CLASS_ID = uint32_t;
constexpr EN_CLASS_ID ENCLASS_TRANSFORM = 1;
constexpr EN_CLASS_ID ENCLASS_MESHINSTANCE = 2;
constexpr EN_CLASS_ID ENCLASS_LIGHTSOURCE = 3;
constexpr EN_CLASS_ID ENCLASS_ANIMATEDGEOMETRY = 4;
constexpr EN_CLASS_ID ENCLASS_GEOMETRY = 5;  // geometry effects, the sky among them
constexpr EN_CLASS_ID ENCLASS_DUMMYEFFECT = 6;
constexpr EN_CLASS_ID ENCLASS_DYNAMICGEOMETRY = 8;
constexpr EN_CLASS_ID ENCLASS_STRING = 9;
constexpr EN_CLASS_ID ENCLASS_BOUNDINGBOX = 11;
constexpr EN_CLASS_ID ENCLASS_PARTICLESYSTEM = 13;
constexpr EN_CLASS_ID ENCLASS_CAMERA = 14;
constexpr EN_CLASS_ID ENCLASS_ORIENTEDSPRITE = 15;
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

// The node-level effect type that detaches a node from its owner into the
// world, keeping its world placement.
constexpr int32_t kDetachEffectType = 15;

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
// has nothing to say. One record of 32-bit fields; every reader takes only the
// fields its type uses, so one block can serve several steps.
struct enEffectParameters {
  float time = 0;           // seconds: a timer's base duration
  int32_t timerTag = 0;     // copied into a type-11 timer
  int32_t repeatCount = 0;  // a type-11 timer's periods; 0 never ends
  float colorRed = 0;       // a label's colour, 0 to 1
  float colorGreen = 0;
  float colorBlue = 0;
  float colorAlpha = 0;           // stored with the colour, read by nobody
  uint32_t index = 0;             // which one of several, from 0: bone, fire spot
  int32_t stepSkip = 0;           // script steps skipped
  int32_t emitterEffectType = 0;  // the particle effect whose emission stops
  int32_t addEffectType = 0;      // found or added without a block
  int32_t targetEffectType = 0;   // the effect an operation acts on
  int32_t spotEffectType = 0;     // added at fire spots; 0: the description's
  int32_t bySurface[3] = {};      // by surface kind: 0 none yet, 1 land, 2 water
  int32_t animation = 0;
  int32_t nextAnimation = 0;  // the animation that follows
  float animationTime = 0;
  uint32_t animationRepeat = 0;  // 0xFFFFFF repeats without end
  float speed = 0;               // first trajectory value
  float step = 0;                // second trajectory value
  float acceleration = 0;        // third trajectory value
  D3DXVECTOR3 position;          // placement for local position type 16
  uint32_t divisor = 0;          // divides the node's command amount
  int32_t commandType = 0;       // the command an operation sends
  float timeSpread = 0;          // a timer's extra duration
  int32_t boneType = 0;
  float radius = 0;            // ring radius; scatter radius
  float interpolatorTime = 0;  // start time of a sprite's curves
  float emissiveAlpha = 0;     // written into a material's emissive alpha
};

}  // namespace Windows
