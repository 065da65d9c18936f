// The engine's clock: one process-wide application time that can be stopped,
// resumed and stepped, and a smoothed per-frame time step.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/win32/wintypes.h"

namespace Windows {

enum EN_TIMER_COMMAND : int32_t {
  TIMER_RESET = 0,
  TIMER_START = 1,
  TIMER_STOP = 2,
  TIMER_ADVANCE = 3,
  TIMER_GETABSOLUTETIME = 4,
  TIMER_GETAPPTIME = 5,
  TIMER_GETELAPSEDTIME = 6,
};

// Where the clock reads the time. The default reads the platform's counter;
// tests install a fake.
struct enTimerClockSource {
  BOOL (*queryFrequency)(LARGE_INTEGER* frequency) = nullptr;
  BOOL (*queryCounter)(LARGE_INTEGER* counter) = nullptr;
  DWORD (*milliseconds)() = nullptr;
};

class enTimer {
 public:
  virtual ~enTimer() = default;

  // Stores useCounter in m_bUsingQPF; the first call also asks for the counter
  // frequency and falls back to the millisecond clock without a counter.
  static void Initialize(int useCounter);
  // Runs one command (see EN_TIMER_COMMAND); -1.0 for an unknown code.
  static float TimerCommand(EN_TIMER_COMMAND command);
  static void apiStartTimer() { TimerCommand(TIMER_START); }
  static void apiPauseTimer() { TimerCommand(TIMER_STOP); }

  // Updates m_lastFrameTime and m_lastFrameDelta for a new frame.
  void inBeginFrame();
  // Asks the next inBeginFrame to collapse the step history to one typical
  // entry (after a long load).
  void resetHistory() { mResetHistory = 1; }

  // The clock source (null restores the platform's) and a return of every
  // static to its start-up state; for tests.
  static void setClockSource(const enTimerClockSource* source);
  static void resetStatics();

  static int m_bTimerInitialized;
  static int m_bUsingQPF;
  static int m_bTimerStopped;
  static int64_t m_llQPFTicksPerSec;
  static int64_t m_llBaseTime;
  static int64_t m_llStopTime;
  static int64_t m_llLastElapsedTime;
  static double m_fBaseTime;
  static double m_fStopTime;
  static double m_fLastElapsedTime;
  static float m_lastFrameTime;
  static float m_lastFrameDelta;
  static float TimeScale;

  int mResetHistory = 0;
  float mStepLimit = 0.2f;
  std::deque<float> mHistory;  // newest first
  size_t mHistoryLimit = 15;
};

}  // namespace Windows
