// The tool's plain-text readers (sound, texture, mesh and map descriptions):
// the first byte picks the reader, the rest is its text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/mapwriter.h"
#include "lib/meshwriter.h"
#include "lib/soundwriter.h"
#include "lib/texturewriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Descriptions are a few lines; longer texts only cost time.
  if (size < 1 || size > 8192) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  switch (data[0] % 4) {
    case 0: {
      Tools::SoundSamples sound;
      Tools::ParseSoundDescription(text, &sound, &error);
      break;
    }
    case 1: {
      Tools::TextureDescription texture;
      Tools::ParseTextureDescription(text, &texture, &error);
      break;
    }
    case 2: {
      Tools::MeshDescription mesh;
      Tools::ParseMeshDescription(text, &mesh, &error);
      break;
    }
    default: {
      Tools::MapDesc map;
      Tools::ParseMapText(text, &map, &error);
      break;
    }
  }
  return 0;
}
