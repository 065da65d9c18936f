// Fillers still to be written.
#include "effects/table/effecttable.h"

namespace Windows {

void enEffectDescriptionTable::InitializeParticleSystemCreationParameters() {}

}  // namespace Windows
