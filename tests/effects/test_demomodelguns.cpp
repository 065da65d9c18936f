// The demo models carry every gun their unit types' scripts aim: a turret
// (bone type 3) runs its description's bone script set 3, a mount (bone
// type 4) set 4, and a gun-aiming step (effect 40 or 56) with index n turns
// the n-th gun bone below it (bone type 8, else 9). A model with fewer guns
// logs an assertion line each time such a unit fires.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "effects/table/effecttable.h"
#include "lib/meshwriter.h"
#include "scene/node/script.h"
#include "scene/node/transform.h"
#include "scenescripts/tabletext.h"

namespace {

using namespace Windows;

constexpr int kTurretBone = 3;
constexpr int kMountBone = 4;
constexpr uint32_t kGunBone = 8;
constexpr uint32_t kSecondGunBone = 9;
constexpr int kLastEffectType = 1779;

// How many guns the steps of a script set aim: the highest index of an aiming
// step, plus one; 0 when no step aims.
uint32_t gunsAimed(int set) {
  if (set <= 0 || set >= static_cast<int>(kScriptSetCount)) return 0;
  uint32_t guns = 0;
  for (const enSimpleScript* s : enTransform::ScriptSets[set].Scripts) {
    if (!s) continue;
    for (uint32_t i = 0; i < s->Count; ++i) {
      const enSimpleScriptInstruction& step = s->Instructions[i];
      const int type = static_cast<int>(step.Type);
      if (type != 40 && type != 56) continue;
      guns = std::max(guns, (step.Params ? static_cast<uint32_t>(step.Params->index) : 0u) + 1);
    }
  }
  return guns;
}

// Gun bones of one type below bone b (at any depth).
uint32_t gunsBelow(const Tools::MeshDescription& d, size_t b, uint32_t role) {
  uint32_t n = 0;
  for (size_t c = 0; c < d.bones.size(); ++c) {
    if (d.bones[c].role != role) continue;
    for (int up = d.bones[c].parent; up >= 0; up = d.bones[up].parent)
      if (up == static_cast<int>(b)) {
        ++n;
        break;
      }
  }
  return n;
}

std::map<std::string, Tools::MeshDescription> demoModelsByName() {
  std::map<std::string, Tools::MeshDescription> byName;
  const std::filesystem::path dir = std::filesystem::path(TESSARCH_DEMO_DIR) / "models";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".txt") continue;
    Tools::MeshDescription d;
    std::string error;
    if (!Tools::ReadMeshDescription(entry.path().string(), &d, &error)) {
      ADD_FAILURE() << error;
      continue;
    }
    for (const std::string& n : d.names) byName[n] = d;
  }
  return byName;
}

TEST(DemoModels, BonesHoldEveryGunTheirScriptsAim) {
  ScriptTable::buildTable(nullptr);
  ASSERT_EQ(gunsAimed(90), 2u);  // the alien battleship's mounts fire twin guns
  enEffectDescriptionTable table;
  table.InitializeEffectsDescriptions();
  const auto models = demoModelsByName();
  int checked = 0;
  for (int t = 0; t <= kLastEffectType; ++t) {
    const enEffectsCreationParameters* e = table.GetEffectDescription(EN_EFFECT_TYPE{t});
    if (!e) continue;
    const auto model = models.find(e->resourceName);
    if (model == models.end()) continue;
    const Tools::MeshDescription& d = model->second;
    for (const auto& [role, set] : {std::pair{kTurretBone, static_cast<int>(e->boneScriptSet3)},
                                    std::pair{kMountBone, static_cast<int>(e->boneScriptSet4)}}) {
      const uint32_t aimed = gunsAimed(set);
      if (aimed == 0) continue;
      for (size_t b = 0; b < d.bones.size(); ++b) {
        if (d.bones[b].role != static_cast<uint32_t>(role)) continue;
        ++checked;
        EXPECT_GE(std::max(gunsBelow(d, b, kGunBone), gunsBelow(d, b, kSecondGunBone)), aimed)
            << e->resourceName << " (type " << t << "): bone " << d.bones[b].name << ", set "
            << set;
      }
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
