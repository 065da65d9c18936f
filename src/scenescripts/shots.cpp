// The ninth builder: the shots of the land units, ships and towers, the
// aircraft's bomb, and the aircraft themselves (aircraft.cpp), in
// registration order. Every shot registers one script under command 2, which
// appends the end pause, and the same script under command 3.
#include "scene/node/transform.h"
#include "scenescripts/builder.h"

namespace Windows::ScriptTable {

namespace {

using F = BlockField;

// The shots registered before the aircraft.
const std::vector<ScriptRows>& firstShots() {
  // clang-format off
  static const std::vector<ScriptRows> scripts = {
    // The mortar's and the alien battleship's plasma ball (effect type 52).
    {"shot 23",
     {
      {15, 0, kNone},
      {53, 0, kUnchanged},
      {55, 0, kNone},
      {488, 0, kNone},
      {423, 1, set({{F::speed, 150.0f}, {F::step, 8.0f}})},
      {30, 0, set({{F::targetEffectType, 488}})},
      {30, 0, set({{F::targetEffectType, 55}})},
      {28, 0, kNone},
      {27, 0, set({{F::emitterEffectType, 53}})},
      {487, 0, kNone},
      {30, 0, set({{F::targetEffectType, 487}})},
      {123, 0, kUnchanged},
      {124, 0, kNone},
      {18, 1, set({{F::time, 0.3f}})},
      {220, 0, kNone},
      {27, 1, set({{F::emitterEffectType, 123}})},
      {17, 0, kUnchanged},
     },
     forCommands(23, {2, 3})},

    // The alien mortar's shell (effect type 233): fire sound, light and a pause before it leaves.
    {"shot 84",
     {
      {553, 0, kNone},
      {249, 0, kNone},
      {232, 0, kUnchanged},
      {18, 1, set({{F::time, 1.35f}})},
      {15, 0, kNone},
      {235, 0, kUnchanged},
      {54, 1, kUnchanged},
      {30, 0, set({{F::targetEffectType, 553}})},
      {554, 0, kNone},
      {30, 0, set({{F::targetEffectType, 554}})},
      {30, 0, set({{F::targetEffectType, 232}})},
      {27, 0, set({{F::emitterEffectType, 235}})},
      {236, 0, kUnchanged},
      {18, 1, set({{F::time, 0.1f}})},
      {237, 0, kUnchanged},
      {30, 0, set({{F::targetEffectType, 249}})},
      {250, 0, kNone},
      {18, 1, set({{F::time, 0.3f}})},
      {220, 0, kNone},
      {27, 0, set({{F::emitterEffectType, 236}})},
      {18, 1, set({{F::time, 0.1f}})},
      {27, 1, set({{F::emitterEffectType, 237}})},
      {27, 1, set({{F::emitterEffectType, 236}})},
      {17, 0, kUnchanged},
     },
     forCommands(84, {2, 3})},

    // The torpedo ship's torpedo (effect type 222).
    {"shot 81",
     {
      {15, 0, kNone},
      {268, 0, kUnchanged},
      {528, 0, kNone},
      {269, 1, set({{F::speed, 100.0f}, {F::step, 100.0f}})},
      {30, 0, set({{F::targetEffectType, 528}})},
      {28, 0, kNone},
      {529, 0, kNone},
      {30, 0, set({{F::targetEffectType, 529}})},
      {277, 0, kNone},
      {220, 0, kNone},
      {27, 0, set({{F::emitterEffectType, 268}})},
      {27, 1, set({{F::emitterEffectType, 277}})},
      {17, 0, kUnchanged},
     },
     forCommands(81, {2, 3})},

    // The alien torpedo ship's torpedo (effect type 223).
    {"shot 82",
     {
      {15, 0, kNone},
      {268, 0, kUnchanged},
      {572, 0, kNone},
      {269, 1, kUnchanged},
      {30, 0, set({{F::targetEffectType, 572}})},
      {28, 0, kNone},
      {573, 0, kNone},
      {30, 0, set({{F::targetEffectType, 573}})},
      {277, 0, kNone},
      {220, 0, kNone},
      {27, 0, set({{F::emitterEffectType, 268}})},
      {27, 1, set({{F::emitterEffectType, 277}})},
      {17, 0, kUnchanged},
     },
     forCommands(82, {2, 3})},

    // The nodes of effect type 208.
    {"shot 79",
     {
      {15, 0, kNone},
      {209, 0, kUnchanged},
      {54, 1, set({{F::speed, 150.0f}, {F::step, 15.0f}})},
      {27, 0, set({{F::emitterEffectType, 209}})},
      {210, 0, kUnchanged},
      {18, 1, set({{F::time, 0.3f}})},
      {220, 0, kNone},
      {27, 1, set({{F::emitterEffectType, 210}})},
      {17, 0, kUnchanged},
     },
     forCommands(79, {2, 3})},

    // The alien light tank's shot (effect type 103).
    {"shot 30",
     {
      {15, 0, kNone},
      {253, 0, kUnchanged},
      {102, 0, kUnchanged},
      {39, 1, set({{F::speed, 300.0f}, {F::step, 1000.0f}})},
      {30, 0, set({{F::targetEffectType, 253}})},
      {254, 0, kUnchanged},
      {238, 0, kUnchanged},
      {27, 1, set({{F::emitterEffectType, 102}})},
      {220, 0, kNone},
      {27, 1, set({{F::emitterEffectType, 238}})},
      {17, 0, kUnchanged},
     },
     forCommands(30, {2, 3})},

    // The alien robot's shot (effect type 245).
    {"shot 86",
     {
      {15, 0, kNone},
      {248, 0, kUnchanged},
      {246, 0, kUnchanged},
      {39, 1, kUnchanged},
      {247, 0, kUnchanged},
      {30, 0, set({{F::targetEffectType, 246}})},
      {30, 0, set({{F::targetEffectType, 248}})},
      {220, 0, kNone},
      {27, 1, set({{F::emitterEffectType, 247}})},
      {17, 0, kUnchanged},
     },
     forCommands(86, {2, 3})},

    // The small robot's shot (effect type 114).
    {"shot 33",
     {
      {15, 0, kNone},
      {113, 0, kUnchanged},
      {116, 0, kUnchanged},
      {39, 1, set({{F::speed, 500.0f}})},
      {115, 0, kUnchanged},
      {27, 1, set({{F::emitterEffectType, 113}})},
      {30, 0, set({{F::targetEffectType, 116}})},
      {18, 1, set({{F::time, 0.2f}})},
      {220, 0, kNone},
      {27, 1, set({{F::emitterEffectType, 115}})},
      {17, 0, kUnchanged},
     },
     forCommands(33, {2, 3})},

    // The torpedo ships' laser (effect type 120).
    {"shot 37",
     {
      {526, 0, kNone},
      {30, 0, set({{F::targetEffectType, 526}})},
      {15, 0, kNone},
      {119, 0, kUnchanged},
      {122, 0, kUnchanged},
      {39, 1, kUnchanged},
      {121, 0, kUnchanged},
      {27, 1, set({{F::emitterEffectType, 119}})},
      {30, 0, set({{F::targetEffectType, 122}})},
      {18, 1, kUnchanged},
      {220, 0, kNone},
      {27, 1, set({{F::emitterEffectType, 121}})},
      {17, 0, kUnchanged},
     },
     forCommands(37, {2, 3})},

    // The alien small robot's shot (effect type 152).
    {"shot 41",
     {
      {15, 0, kNone},
      {151, 0, kUnchanged},
      {154, 0, kUnchanged},
      {39, 1, kUnchanged},
      {153, 0, kUnchanged},
      {27, 1, set({{F::emitterEffectType, 151}})},
      {30, 0, set({{F::targetEffectType, 154}})},
      {18, 1, kUnchanged},
      {220, 0, kNone},
      {27, 1, set({{F::emitterEffectType, 153}})},
      {17, 0, kUnchanged},
     },
     forCommands(41, {2, 3})},

    // The robot's heavy laser (effect type 166).
    {"shot 67",
     {
      {15, 0, kNone},
      {167, 0, kUnchanged},
      {463, 0, kNone},
      {39, 1, set({{F::speed, 2500.0f}})},
      {168, 0, kUnchanged},
      {27, 1, set({{F::emitterEffectType, 167}})},
      {220, 0, kNone},
      {27, 1, set({{F::emitterEffectType, 168}})},
      {17, 0, kUnchanged},
     },
     forCommands(67, {2, 3})},

    // The alien guard tower's lightning (effect type 240).
    {"shot 85",
     {
      {542, 0, kNone},
      {251, 0, kNone},
      {241, 0, kUnchanged},
      {243, 0, set({{F::speed, 30.0f}})},
      {18, 1, kUnchanged},
      {25, 0, set({{F::emitterEffectType, 241}})},
      {15, 0, kNone},
      {39, 1, set({{F::speed, 500.0f}})},
      {30, 0, set({{F::targetEffectType, 542}})},
      {30, 1, set({{F::targetEffectType, 251}})},
      {30, 0, kUnchanged},
      {252, 0, kUnchanged},
      {242, 0, kUnchanged},
      {220, 0, kNone},
      {27, 1, set({{F::emitterEffectType, 242}})},
      {17, 0, kUnchanged},
     },
     forCommands(85, {2, 3})},

    // The guard tower's shot (effect type 193).
    {"shot 69",
     {
      {15, 0, kNone},
      {194, 0, kUnchanged},
      {192, 1, set({{F::speed, 1000000.0f}})},
      {220, 0, kNone},
      {255, 0, kUnchanged},
      {25, 1, set({{F::emitterEffectType, 194}})},
      {18, 1, set({{F::time, 0.3f}})},
      {27, 1, kUnchanged},
      {18, 1, kUnchanged},
      {27, 1, set({{F::emitterEffectType, 255}})},
      {17, 0, kUnchanged},
     },
     forCommands(69, {2, 3})},

    // The lightning sprite nodes (effect type 108).
    {"shot 31",
     {
      {77, 0, kUnchanged},
      {18, 1, set({{F::time, 0.2f}})},
      {17, 0, kNone},
     },
     forCommands(31, {2, 3})},

    // The red laser ray nodes (effect type 109).
    {"shot 32",
     {
      {80, 0, kUnchanged},
      {111, 0, kUnchanged},
      {18, 1, set({{F::time, 0.8f}})},
      {30, 0, set({{F::targetEffectType, 80}})},
      {220, 0, kNone},
      {27, 1, set({{F::emitterEffectType, 111}})},
      {17, 0, kNone},
     },
     forCommands(32, {2, 3})},

    // The direct-fire effect (effect type 5): a pause, the hit and the removal.
    {"shot 24",
     {
      {18, 1, set({{F::time, 0.25f}})},
      {220, 0, kNone},
      {17, 0, kNone},
     },
     forCommands(24, {2, 3})},

    // The "robot.fmd" nodes (effect type 66): one animation run as they are created.
    {"shot 26",
     {
      {23, 1, set({{F::animation, 1}, {F::animationRepeat, 1}})},
     },
     forCommands(26, {2, 3})},
  };
  // clang-format on
  return scripts;
}

// The bomb, registered between the two aircraft.
const std::vector<ScriptRows>& bombShot() {
  // clang-format off
  static const std::vector<ScriptRows> scripts = {
    // The aircraft's bomb (effect type 270): impact sound and particles by surface kind.
    {"shot 89",
     {
      {533, 0, kNone},
      {15, 0, kNone},
      {274, 1, kUnchanged},
      {30, 0, set({{F::targetEffectType, 533}})},
      {28, 1, kUnchanged},
      {276, 0, set({{F::bySurface0, 257}, {F::bySurface1, 272}, {F::bySurface2, 273}})},
      {276, 0, set({{F::bySurface0, 534}, {F::bySurface1, 536}, {F::bySurface2, 535}})},
      {30, 1, set({{F::targetEffectType, 534}})},
      {30, 1, set({{F::targetEffectType, 536}})},
      {30, 1, set({{F::targetEffectType, 535}})},
      {25, 0, set({{F::emitterEffectType, 257}})},
      {25, 0, set({{F::emitterEffectType, 272}})},
      {25, 0, set({{F::emitterEffectType, 273}})},
      {220, 0, kNone},
      {18, 1, kUnchanged},
      {30, 1, set({{F::targetEffectType, 257}})},
      {30, 1, set({{F::targetEffectType, 272}})},
      {30, 1, set({{F::targetEffectType, 273}})},
      {17, 0, kNone},
     },
     forCommands(89, {2, 3})},
  };
  // clang-format on
  return scripts;
}

// The shots registered after the aircraft.
const std::vector<ScriptRows>& lastShots() {
  // clang-format off
  static const std::vector<ScriptRows> scripts = {
    // The light tank's shell (effect type 184).
    {"shot 68",
     {
      {15, 0, kNone},
      {39, 1, set({{F::speed, 2000.0f}, {F::step, 50.0f}})},
      {471, 0, kUnchanged},
      {186, 0, kUnchanged},
      {18, 1, set({{F::time, 0.2f}})},
      {220, 0, kNone},
      {27, 1, set({{F::emitterEffectType, 186}})},
      {17, 0, kNone},
     },
     forCommands(68, {2, 3})},

    // The amphibia's shot (effect type 264).
    {"shot 88",
     {
      {15, 0, kNone},
      {39, 1, set({{F::speed, 66.0f}, {F::step, 500.0f}})},
      {265, 0, kUnchanged},
      {18, 1, set({{F::time, 2.5f}})},
      {267, 0, kUnchanged},
      {220, 0, kNone},
      {18, 1, set({{F::time, 0.5f}})},
      {27, 1, set({{F::emitterEffectType, 265}})},
      {18, 1, set({{F::time, 2.5f}})},
      {27, 1, set({{F::emitterEffectType, 267}})},
      {17, 0, kNone},
     },
     forCommands(88, {2, 3})},

    // The battleship's shell (effect type 260): impact particles by surface kind.
    {"shot 87",
     {
      {15, 0, kNone},
      {282, 1, set({{F::speed, 2000.0f}, {F::step, 50.0f}})},
      {276, 0, set({{F::bySurface0, 257}, {F::bySurface1, 272}, {F::bySurface2, 273}})},
      {220, 0, kNone},
      {18, 1, set({{F::time, 2.0f}})},
      {30, 1, set({{F::targetEffectType, 257}})},
      {30, 1, set({{F::targetEffectType, 272}})},
      {30, 1, set({{F::targetEffectType, 273}})},
      {17, 0, kNone},
     },
     forCommands(87, {2, 3})},

    // The alien amphibia's shot (effect type 200).
    {"shot 78",
     {
      {15, 0, kNone},
      {39, 1, kUnchanged},
      {204, 0, kUnchanged},
      {202, 0, kUnchanged},
      {18, 1, set({{F::time, 1.0f}})},
      {30, 0, set({{F::targetEffectType, 204}})},
      {220, 0, kNone},
      {27, 1, set({{F::emitterEffectType, 202}})},
      {17, 0, kNone},
     },
     forCommands(78, {2, 3})},
  };
  // clang-format on
  return scripts;
}

}  // namespace

const std::vector<ScriptRows>& builder9Scripts() {
  static const std::vector<ScriptRows> scripts = [] {
    std::vector<ScriptRows> all;
    for (const auto* part :
         {&firstShots(), &aircraftScripts(), &bombShot(), &alienAircraftScripts(), &lastShots()})
      all.insert(all.end(), part->begin(), part->end());
    return all;
  }();
  return scripts;
}

}  // namespace Windows::ScriptTable

namespace Windows {

void enTransform::InitializeScriptSets_9() {
  ScriptTable::runBuilder(9, ScriptTable::builder9Scripts());
}

}  // namespace Windows
