// Clocks of the Win32 subset. Every clock counts from one start time: taken
// during static initialisation and taken again when the shell calls
// initPerformanceCounter() once launching has finished.
#pragma once

#include "platform/win32/wintypes.h"

namespace Windows {

// Records now as the start time of every clock.
void initPerformanceCounter();
// Kept for symmetry with initPerformanceCounter(); the start time stays valid.
void donePerformanceCounter();

// Elapsed seconds since the start time.
float currentTime();

// Elapsed whole microseconds; always returns 1.
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
// Stores 1,000,000; always returns 1.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Elapsed whole milliseconds.
DWORD GetTickCount();
DWORD timeGetTime();

// Give the system ms milliseconds (0 only yields) through the installed sleep
// handler; alertable is ignored.
void Sleep(DWORD ms);
DWORD SleepEx(DWORD ms, BOOL alertable);

}  // namespace Windows

namespace Quarn {

// Elapsed seconds since the start time, at full precision.
double elapsedSeconds();

// The shell installs its giveOSTime here so that Windows::Sleep recycles its
// pools; until then (and when set to null) a plain sleep of the thread is used.
using SleepHandler = void (*)(long ms);
void setSleepHandler(SleepHandler handler);
// The plain sleep: nanosleep for ms > 0, a yield for 0.
void plainSleep(long ms);

}  // namespace Quarn
