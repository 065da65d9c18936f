// The ".map" container: arbitrary bytes as a map file in a maps folder of
// its own; the header, the preview image through the scene's hooks (texture
// and sprite over the recording device), then the logic and 3D parts.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/device/texture.h"
#include "recording_engine.h"
#include "rules/board/logicmap.h"
#include "rules/board/mapfile.h"
#include "rules/data/hooks.h"
#include "scene/map/map.h"
#include "scene/map/mapfilehooks.h"
#include "testsupport/imagereader.h"

namespace {

constexpr char kName[] = "fuzz.map";

// The process works in a folder of its own holding "maps/".
void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("tessarch_fuzz_map_" + std::to_string(getpid()));
  fs::create_directories(dir / "maps");
  fs::current_path(dir);
  fuzzing::RecordingEngineDevice();
  static const Windows::enTextureReader reader{testsupport::readImage, testsupport::readCubeImage};
  Windows::setTextureReader(&reader);
  Windows::RulesHooks rules;
  Windows::provideMapFileHooks(rules);
  Windows::installRulesHooks(std::move(rules));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (4u << 20)) return 0;
  setUp();
  fuzzing::RecordingEngineDevice();
  FILE* f = std::fopen("maps/fuzz.map", "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  Windows::XMap map;
  if (!map.Assign(kName)) return 0;
  map.GetSprite();
  Windows::XLogicMap logic;
  Windows::enMap land;
  map.Load(&logic, &land);
  map.Release();
  return 0;
}
