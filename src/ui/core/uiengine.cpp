// The engine's clock, timer, keyboard and mouse as the toolkit reads them.
#include "ui/core/uiengine.h"

#include "engine/base/timer.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/sound/soundcontroller.h"
#include "platform/base/timestuff.h"
#include "ui/core/hooks.h"
#include "ui/core/uigraphics.h"

namespace Windows {

namespace {
// Answers the toolkit's questions about time, input and drawing from global state. Functions that
// go through the engine pointer look it up and check it on each call, so they can be called before
// the engine is created or after it is gone. The clock can be swapped through this pointer.
DWORD (*gClock)() = nullptr;
}  // namespace

XUiGraphics* uiGraphics() {
  // Calling an empty std::function would throw, so a hook that is not set is answered with null
  // here.
  const auto& graphics = installedUiHooks().graphics;
  return graphics ? graphics() : nullptr;
}

DWORD uiNow() {
  return gClock ? gClock() : timeGetTime();
}
void setUiClock(DWORD (*clock)()) {
  gClock = clock;
}

float uiAppTime() {
  return enTimer::TimerCommand(TIMER_GETAPPTIME);
}
float uiFrameTime() {
  return enTimer::m_lastFrameTime;
}

bool uiKeyDown(int key) {
  const enEngine* e = enEngine::theEngine;
  // Codes outside 0 to 255 count as not held and never reach the keyboard.
  if (!e || !e->mInput || key < 0 || key > 255) return false;
  return e->mInput->mKeyboard.down(key);
}

void uiForgetKeys() {
  enEngine* e = enEngine::theEngine;
  if (e && e->mInput) e->mInput->mKeyboard.flushInput();
}

bool uiLeftReleased() {
  const enEngine* e = enEngine::theEngine;
  if (!e || !e->mInput) return false;
  const enMouse& m = e->mInput->mMouse;
  // Needs both passes: testing only the current state would report a release for as long as the
  // button stays up.
  return m.mPrevButtons[0] != 0 && m.mButtons[0] == 0;
}

bool uiLeftHeld() {
  const enEngine* e = enEngine::theEngine;
  return e && e->mInput && e->mInput->mMouse.mButtons[0] != 0;
}

XPoint uiMousePosition() {
  const enEngine* e = enEngine::theEngine;
  if (!e || !e->mInput) return XPoint{};
  return XPoint{e->mInput->mMouse.mX, e->mInput->mMouse.mY};
}

int uiMouseWheel() {
  const enEngine* e = enEngine::theEngine;
  return e && e->mInput ? e->mInput->mMouse.mWheel : 0;
}

float uiFrameStep() {
  // The limit applies after scaling: 0.15 s at time scale 2 is 0.3 s, cut to 0.2 s when no timer
  // exists.
  const float step = enTimer::m_lastFrameDelta * enTimer::TimeScale;
  const enEngine* e = enEngine::theEngine;
  const float limit = e && e->mTimer ? e->mTimer->mStepLimit : 0.2f;
  return step < limit ? step : limit;
}

void uiSkipFrame() {
  if (enEngine::theEngine && enEngine::theEngine->mTimer)
    enEngine::theEngine->mTimer->resetHistory();
}

void uiRender() {
  if (enEngine::theEngine) enEngine::theEngine->Render();
}

void uiPlaySound(EN_EFFECT_TYPE type) {
  if (enEngine::theEngine && enEngine::theEngine->mSoundController)
    enEngine::theEngine->mSoundController->PlaySoundA(type);
}

}  // namespace Windows
