// What the sound buffers read of the sound manager, the sound controller and
// the engine settings: the DirectSound object, the hardware flag, the 3D
// algorithm, the music fade-in flag and the three volumes in device units.
// Those owners fill it as they start; until then sound is off (no object).
#pragma once

#include "dx8/sound/dsound_types.h"

namespace Windows {

struct enSoundContext {
  IDirectSound8* directSound = nullptr;
  int useHardware = 0;
  GUID algorithm3D{};
  int musicFadeIn = 1;
  LONG effectsVolume = 0;
  LONG interfaceVolume = 0;
  LONG musicVolume = 0;
};

enSoundContext& soundContext();

// A linear volume 0..1 in device units (hundredths of a decibel): 1 gives 0,
// 0.5 gives -865, 0 gives -10000.
LONG floatVolumeToD3Dvolume(float volume);

}  // namespace Windows
