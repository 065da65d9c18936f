// The simple effects container: a node holding one ground effect per
// position of a list, rebuilt whenever the list is handed over again.
#pragma once

#include <cstdint>
#include <list>

#include "scene/node/effect.h"
#include "scene/node/geometryshapes.h"

namespace Windows {

// The ground effect the container places at each position.
constexpr int32_t kContainerGroundEffectType = 105;
// How far above the land level the ground effects stand.
constexpr float kContainerHeightAboveLand = 5.0f;

class enSimpleEffectsContainer : public enEffect {
 public:
  enSimpleEffectsContainer() = default;

  // Removes every effect, then adds one effect of type 105 per entry in
  // order, at the entry's x and z and the land level there + 5.0 (given as
  // the block's position). A null or empty list only clears.
  void Initialize(const std::list<enSimpleEffectsContainerData>* list);
  int apiApplyEffect() override { return 0; }
  // Takes part in the frame without geometry; 0.
  int apiRenderEffect() override;
};

}  // namespace Windows
