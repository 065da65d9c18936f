// The engine's clock and frame-step smoothing.
#include "engine/base/timer.h"

#include "platform/base/timestuff.h"

namespace Windows {

// Keeps one clock for the whole program in static values, read from the performance counter or,
// without one, the millisecond timer. TimerCommand picks the clock and its reading, and runCommand
// applies the command to that clock's base, stop and last values. Once per frame inBeginFrame
// takes the application time and averages recent steps into m_lastFrameDelta.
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
  m_bUsingQPF = useCounter;
  // The frequency is queried only once; a later call changes nothing but the m_bUsingQPF flag set
  // above.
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

namespace {

// One command on one clock's three values; T is the counter's or the
// millisecond clock's unit, toSeconds turns a difference into seconds.
template <class T, class ToSeconds>
float runCommand(EN_TIMER_COMMAND command, T now, T& base, T& stop, T& last, T tenth,
                 ToSeconds toSeconds) {
  switch (command) {
    case TIMER_RESET:
      base = last = now;
      stop = 0;
      enTimer::m_bTimerStopped = 0;
      return 0.0f;
    case TIMER_START:
      // Moves the base forward by the length of the pause, so application time resumes where it
      // stopped: base 100, stop 150 and now 180 give base 130, and now - base is still 50.
      if (enTimer::m_bTimerStopped) base += now - stop;
      last = now;
      stop = 0;
      enTimer::m_bTimerStopped = 0;
      return 0.0f;
    case TIMER_STOP:
      enTimer::m_bTimerStopped = 1;
      last = stop = now;
      return 0.0f;
    case TIMER_ADVANCE:
      // Pushes a stopped clock on by a tenth of a second; application time, read from the stop
      // value, grows by the same amount.
      stop += tenth;
      return 0.0f;
    case TIMER_GETABSOLUTETIME:
      return static_cast<float>(toSeconds(now));
    case TIMER_GETAPPTIME:
      return static_cast<float>(toSeconds(now - base));
    case TIMER_GETELAPSEDTIME: {
      const double elapsed = toSeconds(now - last);
      last = now;
      return static_cast<float>(elapsed);
    }
  }
  return -1.0f;
}

}  // namespace

float enTimer::TimerCommand(EN_TIMER_COMMAND command) {
  if (command < TIMER_RESET || command > TIMER_GETELAPSEDTIME) return -1.0f;
  // START needs the live clock to measure the pause, and absolute time ignores pauses. The other
  // commands read the stop value while it is non-zero, so a second STOP keeps the first stop time.
  const bool readStop = command != TIMER_START && command != TIMER_GETABSOLUTETIME;
  if (m_bUsingQPF && m_llQPFTicksPerSec > 0) {
    int64_t now = m_llStopTime;
    if (m_llStopTime == 0 || !readStop) {
      LARGE_INTEGER counter{};
      gClock->queryCounter(&counter);
      now = counter.QuadPart;
    }
    const double perSec = static_cast<double>(m_llQPFTicksPerSec);
    return runCommand(command, now, m_llBaseTime, m_llStopTime, m_llLastElapsedTime,
                      m_llQPFTicksPerSec / 10,
                      [perSec](int64_t ticks) { return static_cast<double>(ticks) / perSec; });
  }
  double now = m_fStopTime;
  if (m_fStopTime == 0.0 || !readStop) now = gClock->milliseconds() * 0.001;
  return runCommand(command, now, m_fBaseTime, m_fStopTime, m_fLastElapsedTime, 0.1,
                    [](double seconds) { return seconds; });
}

void enTimer::inBeginFrame() {
  const float t = TimerCommand(TIMER_GETAPPTIME);
  if (mResetHistory) {
    // Keep one typical step; on an empty history (the first frame) keep none,
    // and the step below stays the previous delta.
    if (!mHistory.empty()) {
      // This is the middle entry by position, not by size, as the history is in frame order.
      const float middle = mHistory[mHistory.size() / 2];
      mHistory.assign(1, middle);
    }
    // The time since the previous frame is left out of the history here, so a long gap does not
    // enter the average.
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
  // The floor keeps the step above zero even when application time stands still: steps of 0
  // average to 0 and give 0.001.
  m_lastFrameDelta = mean < kMinFrameDelta ? kMinFrameDelta : mean;
  m_lastFrameTime = t;
}

}  // namespace Windows
