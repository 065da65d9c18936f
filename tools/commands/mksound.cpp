// mksound IN OUT: a WAV (".wav") or Ogg Vorbis (".ogg") file from a
// plain-text sound description.
#include <string>

#include "lib/soundwriter.h"
#include "lib/toolcommand.h"
#include "lib/writers.h"

namespace {

// Picks the sound format from the output name, parses the text description into samples, encodes
// them and writes the result. The name is checked before the input is read, and the file is
// written only once encoding is done.
int RunMksound(int argc, char** argv);

const Tools::Command kMksound{"mksound", "mksound IN.txt OUT.wav|OUT.ogg",
                              "write a sound file from tones, sweeps, noise and silence",
                              RunMksound};

// The size test comes first because the subtraction is unsigned: for "a" and ".ogg", 1 - 4 would
// wrap and compare would throw.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int RunMksound(int argc, char** argv) {
  if (argc != 3) return Tools::ToolUsage(kMksound);
  const std::string outPath = argv[2];
  // The match is case-sensitive, so "OUT.OGG" is refused below.
  const bool ogg = endsWith(outPath, ".ogg");
  if (!ogg && !endsWith(outPath, ".wav"))
    return Tools::ToolError("mksound", outPath + ": not .wav or .ogg");
  Tools::Bytes text;
  std::string error;
  if (!Tools::ReadFileBytes(argv[1], &text, &error)) return Tools::ToolError("mksound", error);
  Tools::SoundSamples sound;
  if (!Tools::ParseSoundDescription(std::string(text.begin(), text.end()), &sound, &error))
    return Tools::ToolError("mksound", std::string(argv[1]) + ": " + error);
  std::string bytes;
  if (ogg) {
    // Only the Ogg encoder reports failure; WavBytes returns its bytes directly.
    if (!Tools::OggBytes(sound, &bytes, &error)) return Tools::ToolError("mksound", error);
  } else {
    bytes = Tools::WavBytes(sound);
  }
  if (!Tools::WriteFileBytes(outPath, Tools::Bytes(bytes.begin(), bytes.end()), &error))
    return Tools::ToolError("mksound", error);
  return 0;
}

Tools::CommandRegistrar registerMksound(kMksound);

}  // namespace
