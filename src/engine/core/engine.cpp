// The engine object's construction and destruction.
#include "engine/core/engine.h"

#include "engine/base/hooks.h"
#include "engine/base/timer.h"
#include "engine/core/profiler.h"
#include "engine/device/device.h"
#include "engine/device/devicehost.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/resource/datarchive.h"
#include "engine/resource/resourcemanager.h"
#include "engine/sound/soundcontroller.h"
#include "engine/sound/soundmanager.h"
#include "engine/text/font.h"
#include "engine/text/textstring.h"
#include "platform/base/stubs.h"

namespace Windows {

// Set by the constructor and cleared by the destructor. The callbacks below look it up on every
// call, so each must cope with null.
enEngine* enEngine::theEngine = nullptr;
int enEngine::ProfilerStatus = 0;
enFont* Font10 = nullptr;
enString* Info[kInfoStrings] = {};

namespace {
// Takes the pointer by reference so that the member itself ends up null. A service that was never
// created is fine, since deleting null does nothing.
template <class T>
void safeDelete(T*& p) {
  delete p;
  p = nullptr;
}
// In full screen the pointer stays on the toolkit's screen.
bool pointerBounds(LONG* width, LONG* height) {
  // Without an engine or in a window the result is false, and width and height stay unwritten.
  enEngine* engine = enEngine::theEngine;
  if (!engine || !engine->IsFullScreen()) return false;
  engine->toolkit()->screenSize(width, height);
  return true;
}
// What the renderer's frame reads of the running engine.
class EngineFrameState final : public enFrameState {
 public:
  bool sceneFrozen() const override { return engine() && engine()->mFreezeScene == 1; }
  bool waterReflections() const override { return engine() && engine()->mParams.WaterShading == 1; }
  // Reading clears the flag, so one display change is reported once; the next call gives false
  // until the flag is set again.
  bool takeDisplayChanged() override {
    if (!engine() || !engine()->mDisplayChanged) return false;
    engine()->mDisplayChanged = 0;
    return true;
  }
  void beginFrame() override {
    if (engine() && engine()->mTimer) engine()->mTimer->inBeginFrame();
  }
  enToolkitHooks* toolkit() override { return engine() ? enEngine::toolkit() : nullptr; }
  // The qualifier is needed: the bare name would find this method and recurse without end.
  void restoreStrings() override { Windows::restoreStrings(); }
  void drawStatistics() override {
    if (engine()) engine()->drawStats();
  }
  bool softwareCursor(LONG* x, LONG* y) const override {
    enEngine* e = engine();
    if (!e || e->mParams.SoftwareCursor != 1 || !e->mInput) return false;
    *x = e->mInput->mMouse.mX;
    *y = e->mInput->mMouse.mY;
    return true;
  }
  void drawCursor(LONG x, LONG y) override {
    if (engine() && engine()->mCursor)
      engine()->mCursor->Draw(static_cast<float>(x), static_cast<float>(y));
  }

 private:
  static enEngine* engine() { return enEngine::theEngine; }
};
// Holds no state of its own, so one static object serves whichever engine is current.
EngineFrameState gFrameState;
enEngineHooks gNoServices;
enToolkitHooks gNoToolkit;
}  // namespace

enEngineHooks* enEngine::hooks() {
  return Quarn::findHook(installedEngineHooks().services, &gNoServices);
}

enToolkitHooks* enEngine::toolkit() {
  return Quarn::findHook(installedEngineHooks().toolkit, &gNoToolkit);
}

enEngine::enEngine() {
  theEngine = this;
  setPointerBounds(&pointerBounds);
  setFrameState(&gFrameState);
  mProfiler = new enProfiler;
}

enEngine::~enEngine() {
  // Read before the timer is deleted below, which nulls mTimer; tested later, it would always be
  // false and the camera, view, message and COM clean-up would be skipped.
  const bool started = mTimer != nullptr;
  // The font, strings and cursor go first, while the renderer, resource manager and device still
  // exist.
  SAFE_RELEASE(Font10);
  for (enString*& s : Info) SAFE_RELEASE(s);
  if (mProfiler) mProfiler->releaseStrings();
  SAFE_RELEASE(mCursor);
  SAFE_RELEASE(mComposed);
  setDrawHitpointsSwitch(nullptr);
  safeDelete(mScene);
  // The shared pointer is cleared before the delete so that it never dangles, and only when it is
  // this engine's own timer; the renderer, resources and device below follow the same pattern.
  if (engineTimer() == mTimer) setEngineTimer(nullptr);
  safeDelete(mTimer);
  if (engineRenderer() == mRenderer) setEngineRenderer(nullptr);
  safeDelete(mRenderer);
  if (engineResources() == mResourceManager) setEngineResources(nullptr);
  safeDelete(mResourceManager);
  safeDelete(mFileSystem);
  if (mDevice && engineDevice() == mDevice) setEngineDevice(nullptr);
  safeDelete(mDevice);
  safeDelete(mDeviceHost);
  safeDelete(mInput);
  if (started) {
    hooks()->deleteCameras();
    hooks()->uninitializeView();
  }
  safeDelete(mSoundController);
  safeDelete(mSoundManager);
  safeDelete(mProfiler);
  if (started) {
    cleanupWindowMessages();
    CoUninitialize();
  }
  // If a second engine was constructed meanwhile, theEngine points to it, and its registrations
  // must survive this destructor.
  if (theEngine == this) {
    theEngine = nullptr;
    setPointerBounds(nullptr);
    setFrameState(nullptr);
  }
}

}  // namespace Windows
