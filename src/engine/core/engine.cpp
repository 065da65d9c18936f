// The engine object's construction and destruction.
#include "engine/core/engine.h"

#include "engine/core/timer.h"
#include "engine/device/device.h"
#include "engine/device/devicehost.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/resourcemanager.h"
#include "engine/sound/soundcontroller.h"
#include "engine/sound/soundmanager.h"
#include "platform/win32/stubs.h"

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
  const bool started = mTimer != nullptr;
  safeDelete(mScene);
  if (engineTimer() == mTimer) setEngineTimer(nullptr);
  safeDelete(mTimer);
  safeDelete(mRenderer);
  safeDelete(mResourceManager);
  safeDelete(mFileSystem);
  if (mDevice && engineDevice() == mDevice) setEngineDevice(nullptr);
  safeDelete(mDevice);
  safeDelete(mDeviceHost);
  safeDelete(mInput);
  if (started) {
    mHooks->deleteCameras();
    mHooks->uninitializeView();
  }
  safeDelete(mSoundController);
  safeDelete(mSoundManager);
  if (started) {
    cleanupWindowMessages();
    CoUninitialize();
  }
  if (theEngine == this) theEngine = nullptr;
}

}  // namespace Windows
