// The last builder: the camera (set 25), the city flag (83), set 18 and the
// falling stones (94).
#include "scene/node/transform.h"
#include "scenescripts/builder.h"

namespace Windows::ScriptTable {

namespace {
using F = BlockField;
}  // namespace

// Built once, on the first call, and then shared by reference. The order of scripts and steps is
// part of the data, because kUnchanged copies whatever earlier rows left. In "camera track move
// 25", step 18 gets time 0.0001 and timeSpread 0 from the end of "camera track fire 25"; placed
// before that script, it would get time 0.3 from "camera fly to 25". Likewise the first step of
// "stones fall 94" still has speed 250 from "camera flight 25", and only the next step stores 500.
// Scripts with no steps are registered all the same, as empty scripts.
const std::vector<ScriptRows>& builder2Scripts() {
  // clang-format off
  static const std::vector<ScriptRows> scripts = {
    // The camera: flights, the command's own effect and the tracking camera.
    {"camera fly to 25",
     {
      {385, 1, set({{F::speed, 400.0f}})},
      {18, 1, set({{F::time, 0.3f}})},
     },
     forSets({25}, 1)},
    {"camera flight 25",
     {
      {431, 1, set({{F::speed, 250.0f}})},
     },
     forSets({25}, 13)},
    {"camera command effect 25",
     {
      {375, 1, kNone},
     },
     forSets({25}, 17, 0)},
    {"camera track fire 25",
     {
      {438, 0, kNone},
      {451, 1, kNone},
      {452, 0, kNone},
      {440, 1, kNone},
      {18, 1, set({{F::time, 1.0f}, {F::timeSpread, 0.9f}})},
      {444, 1, kNone},
      {18, 1, set({{F::time, 0.0001f}, {F::timeSpread, 0.0f}})},
      {439, 0, kNone},
     },
     forSets({25}, 2)},
    {"camera track move 25",
     {
      {438, 0, kNone},
      {435, 1, kNone},
      {436, 0, kNone},
      {441, 0, kNone},
      {444, 1, kNone},
      {18, 1, kUnchanged},
      {442, 0, kNone},
      {449, 1, kNone},
      {439, 0, kNone},
     },
     forSets({25}, 6)},
    // The city flag.
    {"flag set up 83",
     {},
     forCommands(83, {11, 19})},
    {"flag wave 83",
     {
      {23, 1, set({{F::animation, 7}, {F::nextAnimation, 18}, {F::animationRepeat, 1}})},
     },
     forCommands(83, {2, 3})},
    // Set 18: set-up scripts only.
    {"set up 18",
     {
      {24, 0, kNone},
      {78, 0, set({{F::colorGreen, 1.0f}})},
      {75, 0, kUnchanged},
      {213, 0, kUnchanged},
      {38, 0, kUnchanged},
      {381, 0, kNone},
      {592, 0, kUnchanged},
      {30, 0, set({{F::targetEffectType, 592}})},
      {400, 0, kUnchanged},
      {27, 0, set({{F::emitterEffectType, 400}})},
      {390, 0, set({{F::targetEffectType, 400}})},
     },
     forSets({18}, 11)},
    {"set up again 18",
     {
      {24, 0, kNone},
      {78, 0, kUnchanged},
      {75, 0, kUnchanged},
      {213, 0, kUnchanged},
      {38, 0, kUnchanged},
      {381, 0, kNone},
     },
     forSets({18}, 19)},
    // The falling stones.
    {"stones set up 94",
     {},
     forSets({94}, 11)},
    {"stones fall 94",
     {
      {430, 0, kUnchanged},
      {429, 1, set({{F::speed, 500.0f}, {F::step, 100.0f}})},
      {276, 0, set({{F::bySurface0, 408}, {F::bySurface1, 408}, {F::bySurface2, 273}})},
      {27, 0, set({{F::emitterEffectType, 430}})},
      {131, 0, kUnchanged},
      {27, 0, set({{F::emitterEffectType, 131}})},
      {420, 0, kNone},
      {453, 0, kNone},
     },
     forSets({94}, 2)},
  };
  // clang-format on
  return scripts;
}

}  // namespace Windows::ScriptTable

namespace Windows {

// Runs these rows as builder 2 with a running block of its own, zeroed at the start, so no value
// left by the root builder or another builder reaches them. The number passed only identifies the
// builder to the observer; it does not set its place in the order.
void enTransform::InitializeScriptSets_2() {
  ScriptTable::runBuilder(2, ScriptTable::builder2Scripts());
}

}  // namespace Windows
