// Writers of the sound files the engine plays: 16-bit PCM WAV and Ogg Vorbis,
// from samples or from a plain-text description.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

struct SoundSamples {
  int channels = 1;
  int rate = 22050;
  std::vector<int16_t> samples;  // interleaved
};

// A description, one command a line ("#" starts a comment):
//   rate HZ | channels 1|2 | tone HZ SECONDS [AMPLITUDE] |
//   sweep HZ HZ SECONDS [AMPLITUDE] | noise SECONDS [AMPLITUDE] | silence SECONDS
// Amplitudes are 0..1 (default 0.5); every channel carries the same sound.
bool ParseSoundDescription(const std::string& text, SoundSamples* out, std::string* error);

std::string WavBytes(const SoundSamples& sound);
// Vorbis at quality 0.4.
bool OggBytes(const SoundSamples& sound, std::string* out, std::string* error);

}  // namespace Tools
