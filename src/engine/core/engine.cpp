// The engine object's construction and destruction.
#include "engine/core/engine.h"

#include "engine/core/timer.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/resourcemanager.h"
#include "engine/sound/soundcontroller.h"
#include "engine/sound/soundmanager.h"

namespace Windows {

enEngine* enEngine::theEngine = nullptr;

namespace {
template <class T>
void safeDelete(T*& p) {
  delete p;
  p = nullptr;
}
}  // namespace

enEngine::enEngine() { theEngine = this; }

enEngine::~enEngine() {
  safeDelete(mTimer);
  safeDelete(mRenderer);
  safeDelete(mResourceManager);
  safeDelete(mFileSystem);
  safeDelete(mDevice);
  safeDelete(mInput);
  safeDelete(mSoundController);
  safeDelete(mSoundManager);
  if (theEngine == this) theEngine = nullptr;
}

}  // namespace Windows
