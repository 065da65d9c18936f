// The random draws of the scene and the effects: one seedable source, kept
// apart from the rules' draws so that showing a view never changes a game.
#pragma once

#include <cstdint>

namespace Windows {

// Draws lie in 0 ... kSceneRandMax.
constexpr int32_t kSceneRandMax = 0x7FFFFFFF;

// A source of draws; tests install one that plays back scripted values.
class enRandomSource {
 public:
  virtual ~enRandomSource() = default;
  // The next draw, 0 ... kSceneRandMax.
  virtual int32_t next() = 0;
};

// One draw of the installed source (the scene's rand()).
int32_t sceneRand();
// One draw as a unit value: the draw converted to float, times 2^-31. The
// conversion rounds, so draws from 2^31 - 64 upward give exactly 1.
float sceneRandUnit();
// Restarts the built-in source from a seed.
void seedSceneRand(uint32_t seed);
// Installs a source (null restores the built-in one). The caller keeps it.
void setSceneRandomSource(enRandomSource* source);

}  // namespace Windows
