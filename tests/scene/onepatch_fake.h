// A world of one land patch 400 units square for the 3D view's tests, and
// scene hooks under which every box a ray meets is a mesh hit.
#pragma once

#include "scene/node/boundingbox.h"
#include "scene/node/effect.h"
#include "scene/node/scenehooks.h"
#include "scene/world/world.h"

namespace scenetest {

constexpr float kOnePatchSide = 400.0f;

class OnePatchLand : public Windows::enDummyEffect {
 public:
  OnePatchLand() {
    BoundingBox->setCorners(Windows::D3DXVECTOR3(0, 0, -kOnePatchSide),
                            Windows::D3DXVECTOR3(kOnePatchSide, 10, 0));
  }
};

class OnePatch : public Windows::enWorldView {
 public:
  ~OnePatch() override { land->Release(); }
  unsigned long patchColumns() override { return 1; }
  unsigned long patchRows() override { return 1; }
  Windows::enTransform* landPatch(unsigned long x, unsigned long y) override {
    return x == 0 && y == 0 ? land : nullptr;
  }
  XPOS worldToLogic(const Windows::D3DXVECTOR3&) override { return XPOS(0, 0); }
  OnePatchLand* land = new OnePatchLand;
};

class MeshHitHooks : public Windows::enSceneHooks {
 public:
  int modelIntersection(Windows::enTransform*, Windows::D3DXVECTOR3* out,
                        const Windows::D3DXVECTOR3&, const Windows::D3DXVECTOR3&) override {
    *out = Windows::D3DXVECTOR3(0, 0, 0);
    return 1;
  }
};

}  // namespace scenetest
