// The profiler: named code sections timed on the engine's clock (longest,
// shortest, last and average time, and the time of sections that ended
// inside them), shown one line a section and logged at the end.
#pragma once

#include <cstdint>

namespace Windows {

class enString;

inline constexpr int kProfilerSections = 100;

struct enProfilerSection {
  char* name = nullptr;  // new[]
  float minimum = 1.0e10f;
  float maximum = 0.0f;
  uint32_t ends = 0;
  float total = 0.0f;
  float children = 0.0f;
  int open = 0;
  float startTime = 0.0f;
  float current = 0.0f;
  enString* text = nullptr;  // one reference
};

class enProfiler {
 public:
  // Becomes Profiler.
  enProfiler();
  // Logs every section, frees them and clears Profiler.
  virtual ~enProfiler();
  enProfiler(const enProfiler&) = delete;
  enProfiler& operator=(const enProfiler&) = delete;

  // Open and close a section; nothing while disabled or without a profiler.
  static void Start(const char* name);
  static void End(const char* name);
  // The section's index, made when new (with its line in "systemfont10.fnt"
  // while the engine's cache runs); -1 when all 100 places are taken.
  int FindPoint(const char* name);
  // One line a section from (x, y) down, 10 pixels apart, while enabled; an
  // open section gets " warning" and its open count reset.
  static void DrawStaticstics(unsigned long x, unsigned long y);
  static void OutPutStatistics();

  // Drops the sections' line strings (before the device goes); the
  // sections stay.
  void releaseStrings();
  // The text of a section's line.
  static void formatLine(const enProfilerSection& s, char* out, unsigned size);

  static enProfiler* Profiler;
  // The clock sections are timed by, in seconds: the engine timer's
  // application time unless a test sets another.
  static float (*Clock)();

  int mEnabled = 0;
  enProfilerSection mSections[kProfilerSections];
  int mCount = 0;
};

// The overlay's frame rate: counts frames and, once 1000 ms have passed
// since the last measurement, takes frames x 1000 / elapsed (whole number).
struct enFrameRate {
  unsigned long btime = 0;
  int frames = 0;
  int FPS = 0;
  // One frame at now (milliseconds); returns the rate.
  int frame(unsigned long now);
};

}  // namespace Windows
