// The root builder: the scripts that many sets share (add effect, remove,
// move, select, unselect, hide, show, damage, destroyed), then the further
// builders in their fixed order.
#include "scene/node/transform.h"
#include "scenescripts/builder.h"

namespace Windows::ScriptTable {

namespace {

using F = BlockField;

// The unit-model sets (and 18, 28) that share most of these scripts, in the
// order the builder registers them.
const std::vector<int32_t> kSharedList = {1,  5,  7,  8,  11, 13, 15, 17, 18, 20, 28, 34, 35, 45,
                                          39, 42, 47, 49, 51, 46, 74, 72, 70, 76, 59, 58, 65};

// Gives one registration for each set in kSharedList, in list order and with the default flag 1.
// Joined with +, further sets follow: forShared(17) + forSets({83}, 17) yields the 27 shared sets
// and then 83.
std::vector<Registration> forShared(int32_t command) {
  return forSets(kSharedList, command);
}

}  // namespace

// Built on the first call, which must come after kSharedList is initialised, so not from another
// file's static initialiser. Many steps depend on values left by earlier scripts. "destroyed A"
// leaves time 70 and radius 200: B stores time 0.25 again but takes radius 200 over for step 42. C
// waits with B's 0.25, then leaves radius 35 and target 217, which D uses unchanged. For command
// 12 the four "destroyed" scripts split kSharedList between them, each set in exactly one, so a
// set added to the list must also be added to one of these.
const std::vector<ScriptRows>& rootScripts() {
  // clang-format off
  static const std::vector<ScriptRows> scripts = {
    {"empty", {}, forCommands(95, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})},
    {"add-effect",
     {
      {375, 0, kNone},
     },
     forShared(17) + forSets({83}, 17)},
    {"remove",
     {
      {17, 0, kNone},
     },
     forShared(16) + forSets({83}, 16)},
    {"common move",
     {
      {30, 0, set({{F::targetEffectType, 8}})},
      {30, 0, set({{F::targetEffectType, 7}})},
      {23, 0, set({{F::animation, 5}, {F::animationRepeat, 16777215}})},
      {8, 1, set({{F::speed, 5.6548667f}})},
      {73, 0, kUnchanged},
      {7, 1, set({{F::speed, 100.0f}})},
      {24, 0, kNone},
      {74, 0, kUnchanged},
     },
     forSets({18, 15, 28, 76, 65}, 1)},
    {"empty select", {}, forSets({18, 28}, 6)},
    {"select mesh",
     {
      {94, 0, kUnchanged},
     },
     forShared(10)},
    {"select ring",
     {
      {386, 0, set({{F::radius, 15.0f}})},
     },
     forShared(18)},
    {"unselect",
     {
      {30, 0, set({{F::targetEffectType, 301}})},
      {30, 0, set({{F::targetEffectType, 94}})},
      {30, 0, set({{F::targetEffectType, 374}})},
      {30, 0, set({{F::targetEffectType, 386}})},
     },
     forSets({64, 63}, 7) + forShared(7)},
    {"hide",
     {
      {28, 0, kNone},
     },
     forShared(4)},
    {"show",
     {
      {29, 0, kNone},
     },
     forShared(5)},
    {"damage",
     {
      {225, 0, kUnchanged},
     },
     forShared(8)},
    {"damage again",
     {
      {225, 0, kUnchanged},
     },
     forShared(14)},
    {"destroyed A",
     {
      {589, 0, kNone},
      {30, 0, set({{F::targetEffectType, 589}})},
      {27, 0, set({{F::emitterEffectType, 67}})},
      {27, 0, set({{F::emitterEffectType, 4}})},
      {131, 0, kUnchanged},
      {18, 1, set({{F::time, 0.25f}})},
      {368, 0, kNone},
      {369, 0, kNone},
      {18, 1, kUnchanged},
      {420, 0, kNone},
      {18, 1, kUnchanged},
      {408, 0, kNone},
      {288, 0, set({{F::time, 70.0f}, {F::targetEffectType, 408}})},
      {390, 0, kUnchanged},
      {42, 0, set({{F::radius, 200.0f}})},
      {31, 0, set({{F::targetEffectType, 217}})},
      {27, 1, set({{F::emitterEffectType, 131}})},
     },
     forSets({1, 7, 15, 17, 18, 28, 47, 72, 76, 59, 65}, 12)},
    {"destroyed B",
     {
      {589, 0, kNone},
      {30, 0, set({{F::targetEffectType, 589}})},
      {27, 0, set({{F::emitterEffectType, 67}})},
      {27, 0, set({{F::emitterEffectType, 4}})},
      {131, 0, kUnchanged},
      {18, 1, set({{F::time, 0.25f}})},
      {368, 0, kNone},
      {369, 0, kNone},
      {42, 0, kUnchanged},
      {31, 0, set({{F::targetEffectType, 217}})},
      {27, 1, set({{F::emitterEffectType, 131}})},
     },
     forSets({34, 35, 45, 74, 20, 51, 46, 58}, 12)},
    {"destroyed C",
     {
      {589, 0, kNone},
      {27, 0, set({{F::emitterEffectType, 67}})},
      {27, 0, set({{F::emitterEffectType, 4}})},
      {133, 0, kUnchanged},
      {18, 1, kUnchanged},
      {368, 0, kNone},
      {369, 0, kNone},
      {18, 1, kUnchanged},
      {408, 0, kNone},
      {288, 0, set({{F::time, 70.0f}, {F::targetEffectType, 408}})},
      {390, 0, kUnchanged},
      {42, 0, set({{F::radius, 35.0f}})},
      {31, 0, set({{F::targetEffectType, 217}})},
      {27, 1, set({{F::emitterEffectType, 133}})},
     },
     forSets({13, 5, 39, 42, 8, 70}, 12)},
    {"destroyed D",
     {
      {589, 0, kNone},
      {27, 0, set({{F::emitterEffectType, 67}})},
      {27, 0, set({{F::emitterEffectType, 4}})},
      {133, 0, kUnchanged},
      {18, 1, set({{F::time, 0.25f}})},
      {368, 0, kNone},
      {369, 0, kNone},
      {42, 0, kUnchanged},
      {31, 0, kUnchanged},
      {27, 1, set({{F::emitterEffectType, 133}})},
     },
     forSets({11, 49}, 12)},
  };
  // clang-format on
  return scripts;
}

}  // namespace Windows::ScriptTable

namespace Windows {

// Entry point of the whole build: the root's own scripts are registered first, and only then do
// the other builders run. If building the root's scripts throws, none of the others is started.
void enTransform::InitializeScriptSets() {
  // The lambda captures nothing, which is what lets it convert to the plain function pointer that
  // runBuilder takes; a capture here would not compile. The root's running block is still alive
  // during these calls but is not passed on.
  ScriptTable::runBuilder(ScriptTable::kRootBuilder, ScriptTable::rootScripts(), [] {
    InitializeScriptSets_1();
    InitializeScriptSets_3();
    InitializeScriptSets_4();
    InitializeScriptSets_5();
    InitializeScriptSets_6();
    InitializeScriptSets_7();
    InitializeScriptSets_8();
    InitializeScriptSets_9();
    // Builder 2 comes last, after 9, despite its number. Its start and end both reach the observer
    // before the root builder's end is reported.
    InitializeScriptSets_2();
  });
}

}  // namespace Windows
