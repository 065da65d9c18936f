// The clocks of the Win32 subset, counted from one start time, and Sleep through its handler.
#include "platform/base/timestuff.h"

#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

int64_t nowNanos() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// 0 means "not yet taken"; the first reading takes it, so clocks read during
// static initialisation of other files are right too.
std::atomic<int64_t> gStartNanos{0};
std::atomic<Quarn::SleepHandler> gSleepHandler{nullptr};

int64_t startNanos() {
  int64_t start = gStartNanos.load(std::memory_order_acquire);
  if (start != 0) return start;
  int64_t now = nowNanos();
  if (now == 0) now = 1;
  if (gStartNanos.compare_exchange_strong(start, now, std::memory_order_acq_rel)) return now;
  return start;
}

int64_t elapsedNanos() {
  int64_t start = startNanos();
  int64_t d = nowNanos() - start;
  return d < 0 ? 0 : d;
}

// Default start time: static initialisation.
const int64_t gStaticStart = startNanos();

}  // namespace

namespace Quarn {

double elapsedSeconds() {
  return static_cast<double>(elapsedNanos()) / 1e9;
}

void setSleepHandler(SleepHandler handler) {
  gSleepHandler.store(handler, std::memory_order_release);
}

void plainSleep(long ms) {
  if (ms <= 0) {
    sched_yield();
    return;
  }
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

}  // namespace Quarn

namespace Windows {

void initPerformanceCounter() {
  (void)gStaticStart;
  int64_t now = nowNanos();
  if (now == 0) now = 1;
  gStartNanos.store(now, std::memory_order_release);
}

void donePerformanceCounter() {}

float currentTime() {
  return static_cast<float>(Quarn::elapsedSeconds());
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
  if (counter) counter->QuadPart = static_cast<LONGLONG>(elapsedNanos() / 1000);
  return 1;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency) frequency->QuadPart = 1000000;
  return 1;
}

DWORD GetTickCount() {
  // Unsigned conversion: the count wraps like the Win32 one after ~49 days.
  return static_cast<DWORD>(static_cast<uint64_t>(elapsedNanos() / 1000000));
}

DWORD timeGetTime() {
  return GetTickCount();
}

void Sleep(DWORD ms) {
  SleepEx(ms, 0);
}

DWORD SleepEx(DWORD ms, BOOL /*alertable*/) {
  Quarn::SleepHandler handler = gSleepHandler.load(std::memory_order_acquire);
  if (handler)
    handler(static_cast<long>(ms));
  else
    Quarn::plainSleep(static_cast<long>(ms));
  return 0;
}

}  // namespace Windows
