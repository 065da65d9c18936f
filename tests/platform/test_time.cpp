// The Win32 clocks and Sleep.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/timestuff.h"

namespace {

int64_t counterNow() {
  Windows::LARGE_INTEGER li;
  li.QuadPart = -1;
  EXPECT_EQ(Windows::QueryPerformanceCounter(&li), 1);
  return li.QuadPart;
}

// Milliseconds since this process started, from the kernel's own records.
double processAgeMs() {
  std::ifstream statFile("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  // Field 22 (start time in clock ticks) counts from after the command name.
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  unsigned long long startTicks = 0;
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) startTicks = std::stoull(field);
  double uptime = 0;
  std::ifstream("/proc/uptime") >> uptime;
  return uptime * 1000.0 - static_cast<double>(startTicks) * 1000.0 / sysconf(_SC_CLK_TCK);
}

TEST(Time, ClocksCountFromStartUpNotBoot) {
  // Before the shell resets the origin, the clocks count from static
  // initialisation of this process.
  double age = processAgeMs();
  Windows::DWORD ticks = Windows::GetTickCount();
  EXPECT_LE(static_cast<double>(ticks), age + 20.0);

  Windows::Sleep(150);
  EXPECT_GE(Windows::GetTickCount(), 150u);
  // The shell takes the origin again when launching has finished.
  Windows::initPerformanceCounter();
  EXPECT_LT(Windows::GetTickCount(), 100u);
  EXPECT_LT(counterNow(), 100000);
  EXPECT_LT(Windows::currentTime(), 0.1f);
}

TEST(Time, PerformanceCounterRunsAtOneMegahertz) {
  Windows::LARGE_INTEGER f;
  f.QuadPart = 0;
  EXPECT_EQ(Windows::QueryPerformanceFrequency(&f), 1);
  EXPECT_EQ(f.QuadPart, 1000000);

  int64_t a = counterNow();
  Windows::Sleep(250);
  int64_t b = counterNow();
  EXPECT_GE(b - a, 250000);
  EXPECT_LT(b - a, 400000);  // generous for loaded machines
}

TEST(Time, ClocksAgree) {
  Windows::Sleep(5);
  Windows::DWORD t1 = Windows::GetTickCount();
  Windows::DWORD t2 = Windows::timeGetTime();
  float secs = Windows::currentTime();
  Windows::DWORD t3 = Windows::GetTickCount();
  EXPECT_LE(t2 - t1, 1u);
  EXPECT_GE(secs * 1000.0f, static_cast<float>(t1) - 1.0f);
  EXPECT_LE(secs * 1000.0f, static_cast<float>(t3) + 1.0f);
  int64_t us = counterNow();
  EXPECT_GE(us / 1000, static_cast<int64_t>(t3));
}

long gSleptFor = -1;
void recordSleep(long ms) {
  gSleptFor = ms;
}

TEST(Time, SleepGoesThroughInstalledHandler) {
  Quarn::setSleepHandler(recordSleep);
  Windows::Sleep(7);
  EXPECT_EQ(gSleptFor, 7);
  EXPECT_EQ(Windows::SleepEx(3, 1), 0u);
  EXPECT_EQ(gSleptFor, 3);
  Quarn::setSleepHandler(nullptr);

  gSleptFor = -1;
  Windows::DWORD before = Windows::GetTickCount();
  Windows::Sleep(20);
  EXPECT_GE(Windows::GetTickCount() - before, 20u);
  EXPECT_EQ(gSleptFor, -1);
}

}  // namespace
