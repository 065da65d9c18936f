// An effect request as display orders carry it: an effect type, a parameter
// block's bytes (or none), an owner or none, and a few frame times. The
// effect is created on a small scene (an owner with a box and a target),
// updated through the frames and destroyed; nothing may crash or leak.
//
// Input: type (2 bytes, little end first), flags (bit 0 owner, bit 1 block),
// the block's bytes when bit 1 is set, then one byte per frame (up to 8), a
// frame lasting byte / 1000 seconds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "effects/factory/effectsfactory.h"
#include "scene/node/boundingbox.h"
#include "scene/node/effect.h"

namespace {

using namespace Windows;

static_assert(std::is_trivially_copyable_v<enEffectParameters>);

constexpr size_t kMaxFrames = 8;

enTableEffectsFactory* factory() {
  static enTableEffectsFactory* f = [] {
    SceneHooks hooks;
    provideEffectsHooks(hooks);
    installSceneHooks(std::move(hooks));
    return createEffectsFactory();
  }();
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int type = (data[0] | data[1] << 8) % kEffectTypeCount;
  const bool withOwner = data[2] & 1;
  const bool withBlock = data[2] & 2;
  data += 3;
  size -= 3;
  enEffectParameters block{};
  if (withBlock) {
    const size_t n = size < sizeof block ? size : sizeof block;
    std::memcpy(&block, data, n);
    data += n;
    size -= n;
  }

  const int64_t liveBefore = enTransform::liveNodes();
  {
    auto* owner = new enDummyEffect;
    auto* target = new enDummyEffect;
    D3DXVECTOR3 lo(-2, 0, -2), hi(2, 3, 2);
    owner->BoundingBox->setCorners(lo, hi);
    target->BoundingBox->setCorners(lo, hi);
    owner->setLocalPosition(10, 0, 10);
    target->setLocalPosition(60, 0, -40);
    owner->CurrentCommand.Target = target;
    owner->CurrentCommand.Destination = D3DXVECTOR3(60, 0, -40);

    enEffect* loose = factory()->apiAddEffect(EN_EFFECT_TYPE{type}, withOwner ? owner : nullptr,
                                              withBlock ? &block : nullptr);
    for (size_t f = 0; f < size && f < kMaxFrames; ++f) {
      const float dt = static_cast<float>(data[f]) / 1000.0f;
      owner->apiUpdate(dt);
      if (loose && !withOwner && loose->apiUpdate(dt) == kDeadResult) break;
    }
    if (loose && !withOwner) loose->Release();
    owner->CurrentCommand.Target = nullptr;
    owner->removeAllEffects();
    owner->Release();
    target->Release();
  }
  if (enTransform::liveNodes() != liveBefore) std::abort();
  return 0;
}
