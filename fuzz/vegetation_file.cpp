// The editor's vegetation file: arbitrary bytes loaded with loadVegetation
// through a factory that makes a plain effect for the vegetation types and
// nothing for any other. Each whole record with a known type and a finite
// position places one object; the rest are skipped.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scene/base/hooks.h"
#include "scene/node/effect.h"
#include "scene/node/effectsfactory.h"
#include "scene/vegetation/vegetationfile.h"
#include "scene/view/editor.h"

namespace {

class PlantFactory : public Windows::enEffectsFactory {
 public:
  Windows::enEffect* apiAddEffect(Windows::EN_EFFECT_TYPE type, Windows::enTransform*,
                                  Windows::enEffectParameters*) override {
    if (type < 304 || type > 329) return nullptr;
    ++made;
    auto* e = new Windows::enDummyEffect;
    e->setType(type);
    return e;
  }
  size_t made = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/tessarch-fuzz-vegetation-" + std::to_string(getpid());
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  size_t expected = 0;
  const size_t records =
      std::min(size / Windows::kVegetationRecordSize, Windows::kVegetationMaxRecords);
  for (size_t k = 0; k < records; ++k) {
    const Windows::enVegetationRecord r =
        Windows::decodeVegetationRecord(data + k * Windows::kVegetationRecordSize);
    const bool finite =
        std::isfinite(r.position.x) && std::isfinite(r.position.y) && std::isfinite(r.position.z);
    if (finite && r.type >= 304 && r.type <= 329) ++expected;
  }
  PlantFactory factory;
  {
    Windows::ScopedSceneHooks hooks(
        {.effectsFactory = Quarn::hookTo<Windows::enEffectsFactory>(&factory)});
    Windows::enEditor editor;
    editor.loadVegetation(path.c_str());
  }
  std::remove(path.c_str());
  if (factory.made != expected) std::abort();
  return 0;
}
