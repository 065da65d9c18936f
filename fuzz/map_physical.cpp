// The physical section of a ".map" file: enMap's Load and reLoad on arbitrary
// bytes over the recording device, then a few land queries on what loaded.
// A refused section must leave the map as it was; one that loads must
// answer every query.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/device/texture.h"
#include "recording_engine.h"
#include "scene/map/map.h"
#include "stream_input.h"
#include "testsupport/imagereader.h"

namespace {

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  fuzzing::RecordingEngineDevice();
  static const Windows::enTextureReader reader{testsupport::readImage, testsupport::readCubeImage};
  Windows::setTextureReader(&reader);
}

bool loadInto(Windows::enMap& map, const uint8_t* data, size_t size, bool again) {
  Windows::XMemoryStream s;
  fuzzing::LoadInput(s, data, size);
  return again ? map.reLoadFrom(&s, s.Size()) : map.LoadFrom(&s, s.Size());
}

void query(const Windows::enMap& map) {
  using Windows::D3DXVECTOR3;
  const float xs[] = {-1e9f, 0.0f, map.extentX() * 0.37f, map.extentX(), 1e9f};
  for (float x : xs) {
    const float z = -x * 0.5f;
    volatile float level = map.getLandLevel(x, z) + map.getLandGeometryLevel(x, z);
    (void)level;
    D3DXVECTOR3 n, side, up, forward;
    map.GetNormal(&n, x, z);
    map.GetBasis(&side, &up, &forward, x, z, z, x, Windows::EN_MOVE_LAND);
    XPOS hex;
    map.WorldToLogic(hex, D3DXVECTOR3(x, 0, z));
    map.LogicToWorld(n, hex);
    const D3DXVECTOR3 origin(x, 500, z), down(0.3f, -1, -0.2f);
    map.apiGetIntersectionPoint(&n, &down, &origin);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (16u << 20)) return 0;
  setUp();
  Windows::enMap map;
  if (!loadInto(map, data, size, false)) {
    if (map.patchColumns() != 0 || map.mHeightField) std::abort();
    return 0;
  }
  query(map);
  loadInto(map, data, size, true);
  query(map);
  return 0;
}
