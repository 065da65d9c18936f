// The engine's clock and frame-step smoothing.
#include "engine/core/timer.h"

#include "platform/base/timestuff.h"

namespace Windows {

// Keeps one clock in static fields, read and driven through TimerCommand, and smooths frame steps
// in inBeginFrame. Initialize chooses between the performance counter, held as integer ticks, and
// a millisecond clock, held as seconds in doubles. Each has its own base, stop and last-elapsed
// values, so switching between them does not carry the times over. inBeginFrame, meant to run once
// a frame, reads the application time and turns the recent steps into m_lastFrameDelta.
int enTimer::m_bTimerInitialized = 0;
int enTimer::m_bUsingQPF = 0;
int enTimer::m_bTimerStopped = 0;
int64_t enTimer::m_llQPFTicksPerSec = 0;
int64_t enTimer::m_llBaseTime = 0;
int64_t enTimer::m_llStopTime = 0;
int64_t enTimer::m_llLastElapsedTime = 0;
double enTimer::m_fBaseTime = 0.0;
double enTimer::m_fStopTime = 0.0;
double enTimer::m_fLastElapsedTime = 0.0;
float enTimer::m_lastFrameTime = 0.0f;
float enTimer::m_lastFrameDelta = 0.001f;
float enTimer::TimeScale = 1.0f;

namespace {

const enTimerClockSource kPlatformClock{QueryPerformanceFrequency, QueryPerformanceCounter,
                                        timeGetTime};
const enTimerClockSource* gClock = &kPlatformClock;

constexpr float kMinFrameDelta = 0.001f;

}  // namespace

// Keeps the pointer, so the source must outlive its use. The frequency already read stays in force
// until resetStatics and Initialize run again.
void enTimer::setClockSource(const enTimerClockSource* source) {
  gClock = source ? source : &kPlatformClock;
}

void enTimer::resetStatics() {
  m_bTimerInitialized = m_bUsingQPF = m_bTimerStopped = 0;
  m_llQPFTicksPerSec = m_llBaseTime = m_llStopTime = m_llLastElapsedTime = 0;
  m_fBaseTime = m_fStopTime = m_fLastElapsedTime = 0.0;
  m_lastFrameTime = 0.0f;
  m_lastFrameDelta = kMinFrameDelta;
  TimeScale = 1.0f;
}

void enTimer::Initialize(int useCounter) {
  // On the first call the probe below overrides this value. Later calls only set it: 0 then
  // selects the millisecond clock, and 1 works only if a frequency was found.
  m_bUsingQPF = useCounter;
  if (m_bTimerInitialized) return;
  m_bTimerInitialized = 1;
  LARGE_INTEGER frequency{};
  if (gClock->queryFrequency(&frequency) && frequency.QuadPart > 0) {
    m_bUsingQPF = 1;
    m_llQPFTicksPerSec = frequency.QuadPart;
  } else {
    m_bUsingQPF = 0;
  }
}

float enTimer::TimerCommand(EN_TIMER_COMMAND command) {
  if (command < TIMER_RESET || command > TIMER_GETELAPSEDTIME) return -1.0f;
  // While stopped, reads see the frozen stop time. START needs the real time to measure the pause,
  // and the absolute time ignores stops.
  const bool readStop = command != TIMER_START && command != TIMER_GETABSOLUTETIME;
  if (m_bUsingQPF && m_llQPFTicksPerSec > 0) {
    int64_t now = 0;
    // A stop time of 0 means the timer is not stopped.
    if (m_llStopTime != 0 && readStop) {
      now = m_llStopTime;
    } else {
      LARGE_INTEGER counter{};
      gClock->queryCounter(&counter);
      now = counter.QuadPart;
    }
    const double perSec = static_cast<double>(m_llQPFTicksPerSec);
    switch (command) {
      case TIMER_RESET:
        m_llBaseTime = m_llLastElapsedTime = now;
        m_llStopTime = 0;
        m_bTimerStopped = 0;
        return 0.0f;
      case TIMER_START:
        // Moves the base on by the length of the pause. With base 100, stop 400 and restart at
        // 1000 the base becomes 700, so the application time resumes at 300 ticks.
        if (m_bTimerStopped) m_llBaseTime += now - m_llStopTime;
        m_llLastElapsedTime = now;
        m_llStopTime = 0;
        m_bTimerStopped = 0;
        return 0.0f;
      case TIMER_STOP:
        m_bTimerStopped = 1;
        // A second STOP reads the stored stop time as now, so the stop moment does not move.
        m_llLastElapsedTime = m_llStopTime = now;
        return 0.0f;
      case TIMER_ADVANCE:
        // Steps a stopped timer by a tenth of a second: 1,000,000 ticks at 10,000,000 a second.
        m_llStopTime += m_llQPFTicksPerSec / 10;
        return 0.0f;
      case TIMER_GETABSOLUTETIME:
        return static_cast<float>(static_cast<double>(now) / perSec);
      case TIMER_GETAPPTIME:
        // Subtracting as integers before dividing keeps the precision that large tick counts would
        // lose in a float.
        return static_cast<float>(static_cast<double>(now - m_llBaseTime) / perSec);
      case TIMER_GETELAPSEDTIME: {
        const double elapsed = static_cast<double>(now - m_llLastElapsedTime) / perSec;
        // Each read starts a new interval, so two callers would split the elapsed time between
        // them.
        m_llLastElapsedTime = now;
        return static_cast<float>(elapsed);
      }
    }
    return -1.0f;
  }

  // The same commands in seconds, also used when no counter frequency was found.
  double now = 0.0;
  if (m_fStopTime != 0.0 && readStop) {
    now = m_fStopTime;
  } else {
    now = gClock->milliseconds() * 0.001;
  }
  switch (command) {
    case TIMER_RESET:
      m_fBaseTime = m_fLastElapsedTime = now;
      m_fStopTime = 0.0;
      m_bTimerStopped = 0;
      return 0.0f;
    case TIMER_START:
      if (m_bTimerStopped) m_fBaseTime += now - m_fStopTime;
      m_fLastElapsedTime = now;
      m_fStopTime = 0.0;
      m_bTimerStopped = 0;
      return 0.0f;
    case TIMER_STOP:
      m_bTimerStopped = 1;
      m_fLastElapsedTime = m_fStopTime = now;
      return 0.0f;
    case TIMER_ADVANCE:
      m_fStopTime += 0.1;
      return 0.0f;
    case TIMER_GETABSOLUTETIME:
      return static_cast<float>(now);
    case TIMER_GETAPPTIME:
      return static_cast<float>(now - m_fBaseTime);
    case TIMER_GETELAPSEDTIME: {
      const double elapsed = now - m_fLastElapsedTime;
      m_fLastElapsedTime = now;
      return static_cast<float>(elapsed);
    }
  }
  return -1.0f;
}

void enTimer::inBeginFrame() {
  const float t = TimerCommand(TIMER_GETAPPTIME);
  if (mResetHistory) {
    // Keep one typical step; on an empty history (the first frame) keep none,
    // and the step below stays the previous delta.
    if (!mHistory.empty()) {
      // The middle by position, not by size: of five steps, the third newest.
      const float middle = mHistory[mHistory.size() / 2];
      mHistory.assign(1, middle);
    }
    mResetHistory = 0;
  } else {
    mHistory.push_front(t - m_lastFrameTime);
  }
  while (mHistory.size() > mHistoryLimit) mHistory.pop_back();

  float mean = m_lastFrameDelta;
  if (!mHistory.empty()) {
    double sum = 0.0;
    for (float step : mHistory) sum += step;
    mean = static_cast<float>(sum / static_cast<double>(mHistory.size()));
  }
  // The floor keeps the delta above zero even when a stopped clock yields steps of 0.
  m_lastFrameDelta = mean < kMinFrameDelta ? kMinFrameDelta : mean;
  // Updated on the reset path too, so the gap before this frame never enters the history.
  m_lastFrameTime = t;
}

}  // namespace Windows
