// What the toolkit reads of the engine's state: the millisecond clock, the
// timer, the keyboard and mouse of this pass. Each read is inert while the
// engine or its service does not exist.
#pragma once

#include "engine/base/effecttype.h"
#include "platform/win32/wintypes.h"
#include "ui/core/geometry.h"

namespace Windows {

// Milliseconds of timeGetTime, or of the clock set for tests (null restores
// timeGetTime).
DWORD uiNow();
void setUiClock(DWORD (*clock)());

// The engine timer's application time in seconds.
float uiAppTime();
// The time at the start of the current frame.
float uiFrameTime();
// The DirectInput key is held in this pass.
bool uiKeyDown(int key);
// Forgets the keys held and the key changes still waiting in the keyboard's
// buffer (it yields one change a pass): keys typed for one window reach no
// window that opens later.
void uiForgetKeys();
// The left mouse button was down in the previous pass and is up now.
bool uiLeftReleased();
// The left mouse button is held in this pass.
bool uiLeftHeld();
// The mouse pointer's screen position and wheel movement of this pass.
XPoint uiMousePosition();
int uiMouseWheel();
// What moving things advance by this frame: the frame's time step times the
// time scale, at most the timer's largest step (seconds).
float uiFrameStep();
// Asks the timer to forget the frame durations (after a long frame).
void uiSkipFrame();
// One whole frame at once.
void uiRender();
// Queues the effect's sound on the engine's sound controller.
void uiPlaySound(EN_EFFECT_TYPE type);

}  // namespace Windows
