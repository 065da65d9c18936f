// Machine facts from the platform, and the processor and video memory
// queries of the engine's settings.
#include "engine/core/machine.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/base/hardwareinfo.h"
#include "platform/base/logging.h"
#include "platform/base/videomemory.h"

namespace Windows {

char CPUstring[51] = {};

namespace {

std::optional<enMachineFacts> gInstalled;

enMachineFacts readPlatform() {
  enMachineFacts f;
  f.processors = Quarn::getNumProcessors();
  Quarn::getProcessorName(f.processorName, sizeof f.processorName);
  f.processorMHz = static_cast<float>(Quarn::getProcessorSpeed());
  f.memoryMegs = Quarn::getPhysicalMemoryMegs();
  const Quarn::VideoMemory video = Quarn::queryVideoMemory();
  f.videoMegs = video.megs;
  std::snprintf(f.videoSource, sizeof f.videoSource, "%s", video.source.c_str());
  Quarn::getOSVersionString(f.osVersion, sizeof f.osVersion);
  return f;
}

}  // namespace

// The platform is read only while gInstalled is empty. The reference points into gInstalled, so a
// later setMachineFacts changes the facts under it or, with null, ends their lifetime; don't hold
// it across that call.
const enMachineFacts& machineFacts() {
  if (!gInstalled) gInstalled = readPlatform();
  return *gInstalled;
}

void setMachineFacts(const enMachineFacts* facts) {
  if (facts) {
    gInstalled = *facts;
  } else {
    gInstalled.reset();
  }
}

float getCPUInfo() {
  const enMachineFacts& f = machineFacts();
  static_assert(sizeof CPUstring == sizeof f.processorName);
  // The search stops at 50 characters, which leaves room for the terminator in the 51-byte
  // CPUstring even if the source fills its whole array.
  const size_t n = strnlen(f.processorName, sizeof CPUstring - 1);
  std::memcpy(CPUstring, f.processorName, n);
  CPUstring[n] = 0;
  // Four processors at 600 MHz give 2400, the sum that autoDetectPerformanceSettings compares with
  // its limits, so many slow processors count like one fast one.
  float rate = f.processorMHz * static_cast<float>(f.processors);
  XSmartLog::WriteInfo("Processor(s): %d %s at %.2f MHz", f.processors, CPUstring,
                       static_cast<double>(rate));
  return rate;
}

float getVideoMemoryAmount() {
  return static_cast<float>(machineFacts().videoMegs) * 1048576.0f;
}

}  // namespace Windows
