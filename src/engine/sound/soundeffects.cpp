// The installed effect layer of the sound controller.
#include "engine/sound/soundeffects.h"

namespace Windows {

namespace {

enSoundEffectsSeam* gSeam = nullptr;

}  // namespace

void setSoundEffectsSeam(enSoundEffectsSeam* seam) { gSeam = seam; }

enSoundEffectsSeam* soundEffectsSeam() { return gSeam; }

}  // namespace Windows
