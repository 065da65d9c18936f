// The scene's random source: a Mersenne twister cut to 31 bits.
#include "scene/base/random.h"

#include <random>

namespace Windows {

namespace {
class BuiltInSource : public enRandomSource {
 public:
  // Dropping the lowest of 32 bits leaves a value that fits int32_t without turning negative.
  int32_t next() override { return static_cast<int32_t>(mEngine() >> 1); }
  void seed(uint32_t s) { mEngine.seed(s); }

 private:
  std::mt19937 mEngine;
};

BuiltInSource gBuiltIn;
enRandomSource* gSource = &gBuiltIn;
}  // namespace

int32_t sceneRand() {
  return gSource->next() & kSceneRandMax;
}

float sceneRandUnit() {
  return static_cast<float>(sceneRand()) * 0x1p-31f;
}

// Reseeds the built-in engine only, even while another source is installed.
void seedSceneRand(uint32_t seed) {
  gBuiltIn.seed(seed);
}

void setSceneRandomSource(enRandomSource* source) {
  // The source is not owned and must outlive its use; null goes back to the built-in one.
  gSource = source ? source : &gBuiltIn;
}

}  // namespace Windows
