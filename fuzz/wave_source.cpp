// The wave sound source: an arbitrary file opened from memory and read
// whole, once without looping and once looped past its end.
#include "sound_source_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ReadSoundSource<Windows::enWaveFile>(data, size);
}
