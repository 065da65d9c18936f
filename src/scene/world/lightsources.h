// The light sources of the 3D view's world: light-source effects register
// themselves while they live; the view updates them every frame and finds
// the nearest one for the shaders. The view owns the list and installs it;
// without one, registering does nothing.
#pragma once

#include <list>

#include "dx8/core/d3dx8math.h"

namespace Windows {

class enEffect;

// What the view reads of a light-source effect.
class enViewLight {
 public:
  virtual ~enViewLight() = default;
  // The effect node itself (updated each frame, its world position read).
  virtual enEffect* lightEffect() = 0;
  // Beyond this distance the source lights nothing.
  virtual float lightRange() = 0;
  // Red, green, blue, alpha.
  virtual void lightColour(float out[4]) = 0;
  // Constant, linear and quadratic attenuation factors.
  virtual void lightAttenuation(float out[3]) = 0;
};

class enLightSourceList {
 public:
  // Puts a source first (a second registration of one source is ignored).
  void add(enViewLight* source);
  void remove(enViewLight* source);
  void clear() { mSources.clear(); }
  const std::list<enViewLight*>& sources() const { return mSources; }

 private:
  std::list<enViewLight*> mSources;
};

// The installed list; null when no view installed one.
enLightSourceList* lightSources();
// Installs a list (null: none). It must outlive its use.
void setLightSources(enLightSourceList* list);
// Registration of a light-source effect in the installed list; nothing
// without one.
void registerLightSource(enViewLight* source);
void unregisterLightSource(enViewLight* source);

}  // namespace Windows
