// Writes Ogg Vorbis test files: a sine tone of a given length and layout.
#pragma once

#include <string>

namespace media_test {

struct Tone {
  int rate = 44100;
  int channels = 2;
  double seconds = 1.0;
  double frequency = 440.0;
  double amplitude = 0.5;
};

// Writes the tone to path with libvorbisenc; false on any failure.
bool writeOggTone(const std::string& path, const Tone& tone);

}  // namespace media_test
