// Shared pieces of the particle, sprite and light tests: scene hooks with a
// light list, a light-map list and a recorded land-region camera, and
// particle descriptions built from a few numbers.
#pragma once

#include <gtest/gtest.h>

#include <list>

#include "scene/base/random.h"
#include "scene/node/effectdescription.h"
#include "scene/world/lightsources.h"
#include "scene_fakes.h"

namespace glowtest {

using namespace Windows;

class GlowHooks : public scenetest::FakeHooks {
 public:
  GlowHooks() {
    setSceneHooks(this);
    setLightSources(&lights);
  }
  ~GlowHooks() override {
    clearWorld();
    setSceneHooks(nullptr);
    setLightSources(nullptr);
  }
  std::list<enTransform*>* lightMaps() override { return hasWorld ? &maps : nullptr; }
  void viewMatrix(D3DXMATRIX* out) override { *out = viewTransform; }
  void landRegionCamera(unsigned long x, unsigned long y, D3DXMATRIX* v, D3DXMATRIX* p) override {
    regions.push_back({x, y});
    D3DXMatrixIdentity(v);
    D3DXMatrixIdentity(p);
  }

  enLightSourceList lights;  // the view's list of lights
  std::list<enTransform*> maps;
  D3DXMATRIX viewTransform = identity();
  std::vector<std::pair<unsigned long, unsigned long>> regions;

 private:
  static D3DXMATRIX identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
  }
};

inline void constantTrack(enTimedBehaviorKey* track, float value) {
  track[0] = {0.0f, value};
  track[1] = {1.0f, value};
}

// A sub-emitter of white, unit-sized, still particles in a box of extent 0
// at the node.
inline enParticleSubEmitter stillSubEmitter(float rate, float life, uint32_t burst) {
  enParticleSubEmitter d;
  d.emissionRate = rate;
  d.lifeTime = life;
  d.burstCount = burst;
  d.size = 1;
  d.directionMode = 1;
  d.direction1 = D3DXVECTOR3(0, 1, 0);
  d.direction2 = D3DXVECTOR3(1, 0, 0);
  d.emittingSurface = 0;
  for (enTimedBehaviorKey* t : {d.sizeTrack, d.speed1Track, d.speed2Track, d.spinTrack, d.redTrack,
                                d.greenTrack, d.blueTrack, d.alphaTrack})
    constantTrack(t, 1.0f);
  constantTrack(d.liftTrack, 0.0f);
  return d;
}

inline enParticleEmitter emitterOf(std::initializer_list<enParticleSubEmitter> subs) {
  enParticleEmitter e;
  for (const enParticleSubEmitter& s : subs) e.subEmitters[e.subEmitterCount++] = s;
  return e;
}

}  // namespace glowtest
