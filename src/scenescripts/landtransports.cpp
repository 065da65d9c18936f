// The sixth builder: the land transports of both races (sets 17 and 59) and
// the fire scripts of sets 18 and 19.
#include "scene/node/transform.h"
#include "scenescripts/builder.h"

namespace Windows::ScriptTable {

namespace {
using F = BlockField;
}  // namespace

// Lists the scripts of sets 17, 59, 18 and 19 as rows of effect number, wait and parameters, built
// on the first call and then shared by const reference. The order is part of the data: set()
// changes the named fields of one block that runs on from script to script, and kUnchanged uses
// that block as it stands. So "set up 59" has to put colorGreen back to 0 after "set up 17" made
// it 1, and "move 59" names no time for effect 288 because "move 17" left 70 there. Moving or
// dropping a row can therefore change the later ones.
const std::vector<ScriptRows>& builder6Scripts() {
  // clang-format off
  static const std::vector<ScriptRows> scripts = {
    // The human land transport; it has no gun, so its fire scripts are empty.
    {"select 17",
     {
      {301, 0, set({{F::radius, 25.0f}})},
     },
     forSets({17}, 6)},
    {"set up 17",
     {
      {24, 0, kNone},
      {78, 0, set({{F::colorGreen, 1.0f}})},
      {75, 0, kUnchanged},
      {340, 0, kNone},
      {213, 0, kUnchanged},
      {215, 0, kUnchanged},
      {38, 0, kUnchanged},
      {381, 0, kNone},
      {592, 0, kUnchanged},
      {30, 0, set({{F::targetEffectType, 592}})},
      {400, 0, kUnchanged},
      {27, 0, set({{F::emitterEffectType, 400}})},
      {390, 0, set({{F::targetEffectType, 400}})},
     },
     forSets({17}, 11)},
    {"set up again 17",
     {
      {24, 0, kNone},
      {78, 0, kUnchanged},
      {75, 0, kUnchanged},
      {340, 0, kNone},
      {213, 0, kUnchanged},
      {215, 0, kUnchanged},
      {38, 0, kUnchanged},
      {381, 0, kNone},
     },
     forSets({17}, 19)},
    {"move 17",
     {
      {477, 0, kNone},
      {295, 0, set({{F::boneType, 13}})},
      {382, 0, kNone},
      {295, 0, set({{F::index, 1}})},
      {382, 0, kNone},
      {189, 0, kNone},
      {8, 1, set({{F::speed, 5.6548667f}})},
      {73, 0, kUnchanged},
      {295, 0, set({{F::index, 0}})},
      {296, 0, kNone},
      {295, 0, set({{F::index, 1}})},
      {296, 0, kNone},
      {189, 0, kNone},
      {7, 1, set({{F::speed, 100.0f}})},
      {295, 0, set({{F::index, 0}})},
      {288, 0, set({{F::time, 70.0f}, {F::targetEffectType, 296}})},
      {390, 0, kUnchanged},
      {295, 0, set({{F::index, 1}})},
      {288, 0, kUnchanged},
      {390, 0, kUnchanged},
      {189, 0, kNone},
      {295, 0, set({{F::index, 0}})},
      {27, 0, set({{F::emitterEffectType, 382}})},
      {295, 0, set({{F::index, 1}})},
      {27, 0, kUnchanged},
      {189, 0, kNone},
      {74, 0, kUnchanged},
      {30, 0, set({{F::targetEffectType, 477}})},
      {478, 0, kNone},
      {30, 0, set({{F::targetEffectType, 478}})},
     },
     forSets({17}, 1)},
    {"empty fire 17", {}, forCommands(17, {2, 3})},

    // The alien land transport.
    {"select 59",
     {
      {301, 0, kUnchanged},
     },
     forSets({59}, 6)},
    {"set up 59",
     {
      {24, 0, kNone},
      {78, 0, set({{F::colorRed, 1.0f}, {F::colorGreen, 0.0f}})},
      {75, 0, kUnchanged},
      {357, 0, kNone},
      {213, 0, kUnchanged},
      {38, 0, kUnchanged},
      {381, 0, kNone},
      {592, 0, kUnchanged},
      {30, 0, set({{F::targetEffectType, 592}})},
      {400, 0, kUnchanged},
      {27, 0, set({{F::emitterEffectType, 400}})},
      {390, 0, set({{F::targetEffectType, 400}})},
     },
     forSets({59}, 11)},
    {"set up again 59",
     {
      {24, 0, kNone},
      {78, 0, kUnchanged},
      {75, 0, kUnchanged},
      {357, 0, kNone},
      {213, 0, kUnchanged},
      {38, 0, kUnchanged},
      {381, 0, kNone},
     },
     forSets({59}, 19)},
    {"move 59",
     {
      {578, 0, kNone},
      {295, 0, set({{F::index, 0}})},
      {382, 0, kNone},
      {295, 0, set({{F::index, 1}})},
      {382, 0, kNone},
      {189, 0, kNone},
      {8, 1, set({{F::speed, 5.6548667f}})},
      {73, 0, kUnchanged},
      {295, 0, set({{F::index, 0}})},
      {296, 0, kNone},
      {295, 0, set({{F::index, 1}})},
      {296, 0, kNone},
      {189, 0, kNone},
      {7, 1, set({{F::speed, 100.0f}})},
      {295, 0, set({{F::index, 0}})},
      {288, 0, set({{F::targetEffectType, 296}})},
      {390, 0, kUnchanged},
      {295, 0, set({{F::index, 1}})},
      {288, 0, kUnchanged},
      {390, 0, kUnchanged},
      {189, 0, kNone},
      {295, 0, set({{F::index, 0}})},
      {27, 0, set({{F::emitterEffectType, 382}})},
      {295, 0, set({{F::index, 1}})},
      {27, 0, kUnchanged},
      {189, 0, kNone},
      {74, 0, kUnchanged},
      {30, 0, set({{F::targetEffectType, 578}})},
      {579, 0, kNone},
      {30, 0, set({{F::targetEffectType, 579}})},
     },
     forSets({59}, 1)},
    {"empty fire 59", {}, forCommands(59, {2, 3})},

    // A unit model that hands fire to its kind-3 bones, and a gun tower.
    {"fire 18",
     {
      {12, 0, kNone},
      {107, 1, kNone},
      {106, 0, kNone},
     },
     forCommands(18, {2, 3})},
    {"fire 19",
     {
      {9, 1, set({{F::speed, 6.2831855f}})},
      {40, 1, set({{F::index, 0}, {F::speed, 1.0471976f}})},
      {20, 0, kUnchanged},
     },
     forCommands(19, {2, 3})},
  };
  // clang-format on
  return scripts;
}

}  // namespace Windows::ScriptTable

namespace Windows {

// The id 6 ties the registrations to this builder in a recorded build, so it has to match the
// number in the method's name and in the builder6Scripts call. The list covers 16 pairs of set and
// command: six each for sets 17 and 59, and two each for sets 18 and 19. A new pair raises the
// count that the summary shows for builder 6.
void enTransform::InitializeScriptSets_6() {
  // Hand over the whole list in one call. The running block links the scripts, and BuildRecorder
  // adds one entry for each builder start but counts a registration on every entry with that id,
  // so a second run under 6 would blur the counts. The list is static, so a later build reuses the
  // same rows.
  ScriptTable::runBuilder(6, ScriptTable::builder6Scripts());
}

}  // namespace Windows
