// The table of effect descriptions: one record per effect type 0 to 1779 and
// a default record, filled once from the constants built into the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/node/effectdescription.h"

namespace Windows {

// The slot that creation from a caller's description overwrites.
constexpr int32_t kScratchEffectType = 780;

class enEffectDescriptionTable {
 public:
  // An empty table: every record all zero, until InitializeEffectsDescriptions.
  enEffectDescriptionTable();

  // Fills the whole table: the default record, a copy of it in every slot,
  // the class fillers, the particle activity fix-up and the usage types.
  void InitializeEffectsDescriptions();

  // The record of type, or null for a type outside 0 to 1779.
  const enEffectsCreationParameters* GetEffectDescription(EN_EFFECT_TYPE type) const;
  enEffectsCreationParameters* GetEffectDescription(EN_EFFECT_TYPE type);
  const enEffectsCreationParameters& defaultRecord() const { return mDefault; }

  // Bytes the table holds: the records themselves plus their strings' and
  // lists' heap storage.
  size_t memorySize() const;

  // The steps of InitializeEffectsDescriptions, each writing its own types.
  void InitializeDefaultEffectsCreationParameters();
  void InitializeParticleSystemCreationParameters();
  void InitializeOrientedSpriteCreationParameters();
  void InitializeLightSourceCreationParameters();
  void InitializeTrajectoryCreationParameters();
  void InitializeGeometryCreationParameters();
  void InitializeSoundCreationParameters();
  void InitializeEffectsEmitterCreationParameters();
  void initializeEffectUsageTypes();

 private:
  // The record of a type the fillers name (always in range).
  enEffectsCreationParameters& at(int32_t type) { return mRecords[static_cast<size_t>(type)]; }

  enEffectsCreationParameters mDefault;
  std::vector<enEffectsCreationParameters> mRecords;
};

}  // namespace Windows
