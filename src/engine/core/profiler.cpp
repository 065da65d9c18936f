// The profiler's sections, their lines and their log.
#include "engine/core/profiler.h"

#include <cstdio>
#include <cstring>

#include "engine/base/timer.h"
#include "engine/resource/resourcemanager.h"
#include "engine/text/font.h"
#include "engine/text/textstring.h"
#include "platform/base/logging.h"

namespace Windows {

namespace {

constexpr const char* kSectionFont = "systemfont10.fnt";
constexpr EN_MATERIAL_TYPE kSectionMaterial = 28;
constexpr DWORD kSectionColour = 0x5000FF00;
constexpr float kLineDepth = 10.0f;
constexpr unsigned long kLineStep = 10;

float timerClock() {
  return enTimer::TimerCommand(TIMER_GETAPPTIME);
}

// A line string in the system font, or null without the cache or the font.
enString* sectionString() {
  enResourceManager* cache = engineResources();
  if (!cache) return nullptr;
  enResource* r = nullptr;
  cache->GetResource(kSectionFont, &r, 0, true);
  auto* font = dynamic_cast<enFont*>(r);
  enString* s = nullptr;
  if (font) {
    s = new enString;
    if (s->Initialize(font, 1, kSectionMaterial, EN_CENTERING_BEGIN) < 0) {
      delete s;
      s = nullptr;
    } else {
      s->setColor(kSectionColour);
    }
  }
  SAFE_RELEASE(r);
  return s;
}

}  // namespace

enProfiler* enProfiler::Profiler = nullptr;
float (*enProfiler::Clock)() = &timerClock;

enProfiler::enProfiler() {
  Profiler = this;
}

// The statistics come first because OutPutStatistics works through Profiler and prints the section
// names, which the loop then frees.
enProfiler::~enProfiler() {
  OutPutStatistics();
  for (int i = 0; i < mCount; ++i) {
    delete[] mSections[i].name;
    SAFE_RELEASE(mSections[i].text);
  }
  if (Profiler == this) Profiler = nullptr;
}

void enProfiler::releaseStrings() {
  for (int i = 0; i < mCount; ++i) SAFE_RELEASE(mSections[i].text);
}

// Searches by text, not by pointer, and copies a new name, so callers may pass a temporary buffer.
// An index stays valid for the profiler's life, since sections are only appended.
int enProfiler::FindPoint(const char* name) {
  for (int i = 0; i < mCount; ++i)
    if (std::strcmp(mSections[i].name, name) == 0) return i;
  if (mCount == kProfilerSections) return -1;
  enProfilerSection& s = mSections[mCount];
  s = enProfilerSection{};
  const size_t length = std::strlen(name);
  s.name = new char[length + 1];
  std::memcpy(s.name, name, length + 1);
  s.text = sectionString();
  return mCount++;
}

void enProfiler::Start(const char* name) {
  enProfiler* p = Profiler;
  if (!p || !p->mEnabled || !name) return;
  const int i = p->FindPoint(name);
  if (i < 0) return;
  // A section has one start time, so a second Start of the same name before its End measures from
  // the later call.
  p->mSections[i].open += 1;
  p->mSections[i].startTime = Clock();
}

// Closes the section and adds its time to the children of every other section still open. If A
// starts at 1.0 and B runs from 1.2 to 1.5, B's total and A's children both grow by 0.3. B itself
// is excluded by the index test.
void enProfiler::End(const char* name) {
  enProfiler* p = Profiler;
  if (!p || !p->mEnabled || !name) return;
  const int i = p->FindPoint(name);
  if (i < 0) return;
  enProfilerSection& s = p->mSections[i];
  s.open -= 1;
  s.ends += 1;
  const float d = Clock() - s.startTime;
  s.total += d;
  if (d >= s.maximum) s.maximum = d;
  // minimum starts at 1.0e10, so the first realistic duration replaces it.
  if (d < s.minimum) s.minimum = d;
  s.current = d;
  for (int k = 0; k < p->mCount; ++k)
    if (k != i && p->mSections[k].open != 0) p->mSections[k].children += d;
}

void enProfiler::formatLine(const enProfilerSection& s, char* out, unsigned size) {
  std::snprintf(out, size, "%2.3f(max); %2.3f(curr) - %s%s", static_cast<double>(s.maximum),
                static_cast<double>(s.current), s.name, s.open != 0 ? " warning" : "");
}

void enProfiler::DrawStaticstics(unsigned long x, unsigned long y) {
  enProfiler* p = Profiler;
  if (!p || !p->mEnabled) return;
  // y moves on for a section without a text too, so each section keeps its row. The line is
  // formatted before open is reset, otherwise the warning would never show.
  for (int i = 0; i < p->mCount; ++i, y += kLineStep) {
    enProfilerSection& s = p->mSections[i];
    char line[512];
    formatLine(s, line, sizeof line);
    s.open = 0;
    if (!s.text) continue;
    s.text->SetText(line);
    s.text->SetPosition(static_cast<int>(x), static_cast<int>(y), kLineDepth);
    s.text->Draw();
  }
}

void enProfiler::OutPutStatistics() {
  enProfiler* p = Profiler;
  if (!p) return;
  for (int i = 0; i < p->mCount; ++i) {
    const enProfilerSection& s = p->mSections[i];
    // A section that was started but never ended has no ends; dividing by 1 then logs an average
    // of 0 instead of dividing by zero.
    const double ends = s.ends ? static_cast<double>(s.ends) : 1.0;
    XSmartLog::WriteInfo("%s", s.name);
    XSmartLog::WriteInfo("Maximum time:%2.2f", static_cast<double>(s.maximum));
    XSmartLog::WriteInfo("Minimum time:%2.2f", static_cast<double>(s.minimum));
    XSmartLog::WriteInfo("Average time:%2.2f", static_cast<double>(s.total) / ends);
    XSmartLog::WriteInfo("Average childrens time:%2.2f", static_cast<double>(s.children) / ends);
    XSmartLog::WriteInfo("%s", "");
  }
}

// With 61 frames counted over 1016 ms, the rate is 61000 / 1016 = 60, the fraction dropped. The
// frame at now is counted after the reset and so belongs to the next interval. Until a second has
// passed, the previous rate is returned. The unsigned difference stays right when the millisecond
// counter wraps.
int enFrameRate::frame(unsigned long now) {
  const unsigned long elapsed = now - btime;
  if (elapsed >= 1000) {
    FPS = static_cast<int>(static_cast<unsigned long>(frames) * 1000ul / elapsed);
    btime = now;
    frames = 0;
  }
  ++frames;
  return FPS;
}

}  // namespace Windows
